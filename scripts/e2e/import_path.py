"""The import wizard, driven as a person would: the toolbar's Import, the FET choice, a small real
FET file from Debian's fet-data examples, the new document's name, and its window.

Chosen with KT_E2E_PATH=import scripts/e2e/run.sh; it shares the start with the main path in
driver.py. The file dialogs are the program's own (not the desktop's), answered by typing a path.
"""

import json
import os
import re

from atspi_x import StepFailed
from toolbar_path import document_of_title, file_dialog, toolbar_button, window_title

EXAMPLE = "/usr/share/doc/fet-data/examples/FET-5-official/Denmark/small-school.fet"
WIZARD_TITLE = "Import Data"
FET_LABEL = "FET (.fet)"
IMPORTED_NAME = "imported-school.ktt"


def type_into_file_dialog(path, text):
    dialog = path.run.wait("the file dialog", lambda: file_dialog(path))
    field = path.wait_for("the file name field", name="File name:", role="text", root=dialog)
    path.click(field)
    path.desk.key("ctrl+a")
    path.desk.type_text(text)
    path.run.wait("the typed path", lambda: (lambda d: d and path.find(name="File name:", role="text", root=d)
                                             .text() == text)(file_dialog(path)))


def expected_school_name():
    """The institution's name the file gives, else its base name, as the converter names it."""
    with open(EXAMPLE, encoding="utf-8", errors="replace") as file:
        found = re.search(r"<Institution_Name>([^<]*)</Institution_Name>", file.read(4096))
    name = found.group(1).strip() if found else ""
    return name or os.path.splitext(os.path.basename(EXAMPLE))[0]


def walk_the_import_path(path):
    run = path.run
    if not os.path.exists(EXAMPLE):
        raise StepFailed(f"the fet-data example {EXAMPLE} is not installed (apt-get install fet-data)")
    output = os.path.join(path.documents, IMPORTED_NAME)

    with run.step("welcome"):
        path.start_program()
        path.wait_for("the welcome screen", name="Quick school setup", role="push button")

    with run.step("import wizard"):
        path.click(toolbar_button(path, "Import"))
        wizard = path.wait_dialog(WIZARD_TITLE)
        path.wait_for("the FET choice", name=FET_LABEL, role="radio button", root=wizard,
                      match=lambda n: n.enabled())

    with run.step("fet chosen"):
        path.click(path.find(name=FET_LABEL, role="radio button", root=path.desk.window(WIZARD_TITLE)))
        run.wait("the FET choice checked", lambda: path.find(name=FET_LABEL, role="radio button",
                                                             root=path.desk.window(WIZARD_TITLE)).checked())

    with run.step("input picker"):
        path.click(path.find(name="Next", role="push button", root=path.desk.window(WIZARD_TITLE)))
        type_into_file_dialog(path, EXAMPLE)

    with run.step("save picker"):
        path.desk.key("Return")
        run.wait("the save dialog", lambda: path.desk.window("Save Imported Timetable As"))
        type_into_file_dialog(path, output)

    with run.step("imported window"):
        path.desk.key("Return")
        path.wait_for("the Imported toast", name=f"Imported: {IMPORTED_NAME}", timeout=120)
        path.wait_gone("the wizard", lambda: path.desk.window(WIZARD_TITLE))
        run.wait(f"the main window titled with {IMPORTED_NAME}",
                 lambda: document_of_title(window_title(path)) == IMPORTED_NAME)
        path.wait_for("the imported school's tree", name="Professors", role="table cell")
        with open(output, encoding="utf-8") as file:
            school = json.load(file)["school"]
        expected = expected_school_name()
        if school.get("name") != expected:
            raise StepFailed(f"the imported document is named '{school.get('name')}' instead of '{expected}'")
        print(f"  imported: {expected}, {len(school.get('professors', []))} teachers")

    with run.step("program ends"):
        path.close_discarding_changes()
