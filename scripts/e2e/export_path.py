"""The export dialog, driven as a person would: the demo school, the toolbar's Reports, the teachers'
timetables as PDF files into a folder typed into the folder dialog, then the same teachers as a web
bundle into that folder; the files on disk are checked afterwards.

Chosen with KT_E2E_PATH=export scripts/e2e/run.sh; it shares the start and the quick setup with the
main path in driver.py. The folder dialog is the program's own (not the desktop's), answered by
typing a path. The PDFs are opened with pdfinfo (poppler-utils) when it is installed.
"""

import os
import re
import shutil
import subprocess

from atspi_x import StepFailed
from driver import open_demo_school
from toolbar_path import toolbar_button

EXPORT_TITLE = "Export Timetable"
FOLDER_TITLE = "Select Export Folder"
PDF_SUCCESS_TITLE = "PDF Export Successful"
WEB_SUCCESS_TITLE = "Export Successful"
OUTPUT_FOLDER = "exports"
BUNDLE_NAME = "Web Bundle"
# The folder dialog names its path field so in folder mode; other modes say "File name:".
FOLDER_FIELD_NAMES = ("Directory:", "File name:")
PDF_COUNT = re.compile(r"^Generated (\d+) PDF files? in:")


def export_dialog(path):
    return path.desk.window(EXPORT_TITLE)


def open_export_dialog(path):
    path.click(toolbar_button(path, "Reports"))
    dialog = path.wait_dialog(EXPORT_TITLE)
    path.wait_for("the Export button", name="Export", role="push button", root=dialog, match=lambda n: n.enabled())
    return dialog


def choose(path, name, role, checked):
    """Clicks the control in the export dialog unless it already is as wanted."""
    node = path.wait_for(f"the {name} choice", name=name, role=role, root=export_dialog(path))
    if node.checked() != checked:
        path.click(node)
    path.run.wait(f"{name} {'chosen' if checked else 'left out'}",
                  lambda: path.find(name=name, role=role, root=export_dialog(path)).checked() == checked)


def folder_field(path):
    window = path.desk.window(FOLDER_TITLE)
    if window is None:
        return None
    for name in FOLDER_FIELD_NAMES:
        field = path.find(name=name, role="text", root=window)
        if field:
            return field
    return None


def type_folder(path, folder):
    run = path.run
    path.click(path.wait_for("the Browse button", name="Browse", role="push button", root=export_dialog(path)))
    field = run.wait("the folder dialog's path field", lambda: folder_field(path))
    path.click(field)
    path.desk.key("ctrl+a")
    path.desk.type_text(folder)
    run.wait("the typed folder", lambda: (lambda f: f and f.text() == folder)(folder_field(path)))


def press_export_and_wait(path, success_title):
    path.click(path.wait_for("the Export button", name="Export", role="push button", root=export_dialog(path)))
    return path.run.wait(f"the dialog '{success_title}'", lambda: path.desk.window(success_title), timeout=180)


def close_success(path, success_title):
    path.click(path.wait_for("its OK button", name="OK", role="push button", root=path.desk.window(success_title)))
    path.wait_gone("the success message", lambda: path.desk.window(success_title))
    path.wait_gone("the export dialog, closed with it", lambda: export_dialog(path))


def reported_pdf_count(path, success):
    message = path.wait_for("the success message's text", role="label", root=success,
                            match=lambda n: PDF_COUNT.match(n.name) is not None)
    return int(PDF_COUNT.match(message.name).group(1))


def check_pdfs(folder, reported):
    pdfs = sorted(name for name in os.listdir(folder) if name.endswith(".pdf"))
    if not pdfs or len(pdfs) != reported:
        raise StepFailed(f"the message reports {reported} PDF files, the folder holds {len(pdfs)}: {pdfs}")
    if shutil.which("pdfinfo") is None:
        print(f"  {len(pdfs)} PDF files; pdfinfo (poppler-utils) is not installed, so they were not opened")
        return
    for name in pdfs:
        info = subprocess.run(["pdfinfo", os.path.join(folder, name)], capture_output=True, text=True, check=False)
        pages = re.search(r"^Pages:\s+(\d+)$", info.stdout, re.MULTILINE)
        if info.returncode != 0 or not pages or int(pages.group(1)) < 1:
            raise StepFailed(f"pdfinfo cannot open {name}: {info.stderr.strip() or info.stdout.strip()}")
    print(f"  {len(pdfs)} PDF files open in pdfinfo: {', '.join(pdfs)}")


def check_bundle(bundle):
    missing = [name for name in ("index.html", "manifest.json") if not os.path.isfile(os.path.join(bundle, name))]
    if missing:
        raise StepFailed(f"the web bundle {bundle} lacks {', '.join(missing)}")
    print(f"  web bundle: {sorted(os.listdir(bundle))}")


def walk_the_export_path(path):
    run = path.run
    folder = os.path.join(path.documents, OUTPUT_FOLDER)
    os.makedirs(folder, exist_ok=True)

    open_demo_school(path)

    with run.step("export dialog"):
        open_export_dialog(path)

    with run.step("pdf of the teachers"):
        path.click(path.wait_for("the PDF format", name="PDF", root=export_dialog(path)))
        path.wait_for("the PDF options", name="Individual Timetables", role="combo box", root=export_dialog(path))
        choose(path, "Professors", "check box", True)
        choose(path, "Student Groups", "check box", False)

    with run.step("folder typed"):
        type_folder(path, folder)

    with run.step("folder chosen"):
        path.desk.key("Return")
        path.wait_gone("the folder dialog", lambda: path.desk.window(FOLDER_TITLE))
        path.wait_for("the chosen folder shown", name=folder, role="label", root=export_dialog(path))

    with run.step("pdf exported"):
        success = press_export_and_wait(path, PDF_SUCCESS_TITLE)
        reported = reported_pdf_count(path, success)
        check_pdfs(folder, reported)

    with run.step("pdf done"):
        close_success(path, PDF_SUCCESS_TITLE)

    with run.step("web bundle named"):
        dialog = open_export_dialog(path)
        path.wait_for("the remembered folder", name=folder, role="label", root=dialog)
        choose(path, "Professors", "check box", True)
        field = path.wait_for("the folder name field", role="text", root=dialog)
        path.click(field)
        path.desk.key("ctrl+a")
        path.desk.type_text(BUNDLE_NAME)
        run.wait("the typed folder name", lambda: path.find(role="text", root=export_dialog(path)).text()
                 == BUNDLE_NAME)

    with run.step("web bundle exported"):
        press_export_and_wait(path, WEB_SUCCESS_TITLE)
        check_bundle(os.path.join(folder, BUNDLE_NAME))

    with run.step("web done"):
        close_success(path, WEB_SUCCESS_TITLE)

    with run.step("program ends"):
        path.close_discarding_changes()
