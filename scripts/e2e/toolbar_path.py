"""The toolbar's document commands, driven as a person would: New, then Open of a file saved earlier.

The demo school is made of two secondary years, whose many subjects must still fit its week: Check
finds no error, so Solve becomes available.

Chosen with KT_E2E_PATH=toolbar scripts/e2e/run.sh; it shares the start, the quick setup and the
Save As steps with the main path in driver.py.
"""

import os
import re

from atspi_x import StepFailed
from driver import APP_TITLE, open_demo_school, save_as

FIRST_NAME = "toolbar-first.ktt"
SECOND_NAME = "toolbar-second.ktt"
UNTITLED = re.compile(r"^untitled_\d+\.ktt$")


def two_secondary_years(years):
    """The first two secondary years offered: years of many subjects, the fullest demo week."""
    return [y for y in years if y.name.endswith(" ESO")][:2]


def window_title(path):
    frame = path.main_frame()
    return frame.name if frame else None


def document_of_title(title):
    """The file name the main window's title names ("Kestrune Timetable - name.ktt"), or None."""
    prefix = f"{APP_TITLE} - "
    if not title or not title.startswith(prefix):
        return None
    return title[len(prefix):].removeprefix("* ")


def toolbar_button(path, label):
    return path.wait_for(f"the toolbar's {label} button", name=label, role="push button",
                         match=lambda n: n.enabled())


def file_dialog(path):
    """The open dialog: a dialog holding a file name field."""
    for dialog in path.dialogs():
        if path.find(name="File name:", role="text", root=dialog):
            return dialog
    return None


def walk_the_toolbar_path(path):
    run = path.run
    first = os.path.join(path.documents, FIRST_NAME)
    second = os.path.join(path.documents, SECOND_NAME)

    open_demo_school(path, choose=two_secondary_years)

    with run.step("checked"):
        path.click(toolbar_button(path, "Check"))
        path.wait_for("Solve enabled after the check (the demo school must check without errors)",
                      name="Solve", role="push button", match=lambda n: n.enabled())

    # The demo school is saved twice: the first file is then on disk but no longer open, so that
    # Open has a document of this run to bring back.
    path.document = first
    save_as(path, lambda: path.keys_to_main_window("ctrl+s"))
    path.document = second
    save_as(path, lambda: path.click(toolbar_button(path, "Save as")), step="save as again")
    run.wait(f"the main window titled with {SECOND_NAME}", lambda: document_of_title(window_title(path)) == SECOND_NAME)

    with run.step("new document"):
        path.click(toolbar_button(path, "New"))
        toast = path.wait_for("the Created new document toast",
                              match=lambda n: n.name.startswith("Created new document: untitled_"))
        created = toast.name.removeprefix("Created new document: ")
        if not UNTITLED.match(created):
            raise StepFailed(f"New created '{created}' instead of an untitled document")
        run.wait(f"the main window titled with the new document {created}",
                 lambda: document_of_title(window_title(path)) == created)
        path.wait_for("the new, empty school in its own tree", name="New School", role="table cell")
        print(f"  new document: {created}")

    with run.step("open dialog"):
        path.click(toolbar_button(path, "Open"))
        dialog = run.wait("the open dialog", lambda: file_dialog(path))
        field = path.wait_for("the file name field", name="File name:", role="text", root=dialog)
        path.click(field)
        path.desk.key("ctrl+a")
        path.desk.type_text(first)
        run.wait("the typed path", lambda: (lambda d: d and path.find(name="File name:", role="text", root=d)
                                             .text() == first)(file_dialog(path)))

    with run.step("opened document"):
        path.desk.key("Return")
        path.wait_gone("the open dialog", lambda: file_dialog(path))
        path.wait_for("the Opened toast", name=f"Opened: {FIRST_NAME}")
        run.wait(f"the main window titled with {FIRST_NAME}", lambda: document_of_title(window_title(path)) == FIRST_NAME)
        path.wait_for("the opened school's tree", name="Professors", role="table cell")

    with run.step("program ends"):
        path.close_main_window()
        run.program.wait_exit(30)
