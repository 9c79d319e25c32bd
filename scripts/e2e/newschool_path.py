"""A new school from the first click to a printed timetable, driven as a person would, once in
English and once in German: the welcome screen's New Document, the school named on its first tab,
a teacher, a room, a course with a student group and a lecture added from their lists, Check,
Solve, then the teachers' timetables as one PDF file through Reports. The PDF's title must be the
school's name (read with pdfinfo, and pdftotext finds it on the pages).

Every name the path looks for is taken from the message catalogue of the run's language, so the
German run finds the German words. The language and the export folder are set in the private
preferences before the program starts, as a user who chose them before would have them.

Chosen with KT_E2E_PATH=newschool scripts/e2e/run.sh; it shares the start with the main path in
driver.py.
"""

import json
import os
import re
import shutil
import subprocess

from atspi_x import Node, StepFailed
from driver import poll_for
from language_path import catalogue
from lists_path import tree_children
from relations_path import tree_right
from toolbar_path import toolbar_button

# (language, the school's name typed on its first tab)
RUNS = (("en", "Kestrune High School"), ("de", "Schule am Südpark"))
TEACHER = "Ada Lovelace"
ROOM = "Room 101"
COURSE = "Year 7"
GROUP = "7A"
LECTURE = "Maths"
# Times a field is typed into before the path gives up on it.
TYPING_ATTEMPTS = 3


def preferences_file():
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "Kestrune", "Kestrune Timetable.json")


def set_preferences(**values):
    """Adds the values to the private preferences the program reads at its start."""
    with open(preferences_file(), encoding="utf-8") as file:
        stored = json.load(file)
    stored.update(values)
    with open(preferences_file(), "w", encoding="utf-8") as file:
        json.dump(stored, file, ensure_ascii=False)


def plain(texts, key):
    """A catalogue text without its placeholders' values (a plain message)."""
    value = texts[key]
    if not isinstance(value, str):
        raise StepFailed(f"the catalogue's {key} is not a plain text")
    return value


class NewSchool:
    """One walk in one language: the catalogue's words and the steps that use them."""

    def __init__(self, path, code, school):
        self.path = path
        self.run = path.run
        self.code = code
        self.school = school
        self.t = catalogue(code)
        self.tree_box = None  # the school tree's place on the screen, once it shows

    def word(self, key):
        return plain(self.t, key)

    def type_checked(self, read_field, text):
        """Types text into the focused field until read_field() shows it. xdotool types a character
        the keyboard map lacks (the German school's ü) by mapping a spare key to it for a moment, and
        a program that reads that key before the new map drops the character. The field has taken
        every key once it ends in the plain characters typed after the last such one (an earlier
        state cannot end so); a field that then differs is selected and typed again."""
        path = self.path
        ending = re.search(r"[\x00-\x7f]*$", text).group() or text
        for attempt in range(1, TYPING_ATTEMPTS + 1):
            path.desk.type_text(text)
            typed = self.run.wait("the typed text", lambda: (shown := read_field()).endswith(ending) and shown)
            if typed == text:
                return
            if attempt == TYPING_ATTEMPTS:
                raise StepFailed(f"typed {text!r} {TYPING_ATTEMPTS} times, the field shows {typed!r}")
            path.desk.key("ctrl+a")

    def step(self, name):
        return self.run.step(f"{self.code} {name}")

    # ---- the tree and the lists -------------------------------------------------------------

    def tree_entry(self, name):
        return self.path.wait_for(f"the school tree's {name} entry", name=name, role="table cell")

    def expand(self, entry):
        """Opens the tree entry and answers the entries one level below it."""
        path = self.path
        path.click(entry)
        path.keys_to_main_window("Right")
        return self.run.wait(f"the entries under {entry.name}", lambda: self.children(entry))

    def tree_cell(self, name):
        """The school tree's entry of that name; a list beside the tree has cells of its own."""
        def in_tree(node):
            x, y = node.center()
            tx, ty, tw, th = self.tree_box
            return tx <= x < tx + tw and ty <= y < ty + th
        return self.path.find(name=name, role="table cell", match=in_tree)

    def children(self, entry):
        return tree_children(self.path, entry, tree_right(self.path, entry))

    def child(self, entry, name):
        children = self.expand(entry)
        found = [c for c in children if c.name == name]
        if not found:
            raise StepFailed(f"no {name} under {entry.name}: {[c.name for c in children]}")
        return found[0]

    def add_from_list(self, find_entry, add_key, title_key, field_key, name):
        """Opens the list of the entry find_entry() finds, adds the object through its dialog and
        sees it under the entry in the tree."""
        path = self.path
        title = self.word(title_key)
        with self.step(f"{name} typed"):
            path.click(find_entry())
            path.click(path.wait_for("the list's add button", name=self.word(add_key), role="push button"))
            dialog = path.wait_dialog(title)
            field = path.wait_for("the name field", name=self.word(field_key), role="text", root=dialog)
            path.click(field)
            self.type_checked(lambda: path.find(name=self.word(field_key), role="text", root=dialog).text(), name)

        with self.step(f"{name} added"):
            path.click(path.wait_for("the dialog's Add button", name=self.word("add"), role="push button",
                                     root=path.desk.window(title)))
            path.wait_gone(f"the {title} dialog", lambda: path.desk.window(title))
            # The tree keeps an entry open once opened: the new object shows under it.
            path.click(find_entry())
            path.keys_to_main_window("Right")
            self.run.wait(f"{name} in the tree", lambda: self.tree_cell(name))

    # ---- the steps ---------------------------------------------------------------------------

    def new_document(self):
        path = self.path
        with self.step("welcome"):
            path.start_program()
            path.wait_for("the welcome screen's New Document", name=self.word("welcomeScreenNewDocument"),
                          role="push button")
            # The run before this one left the backup of its discarded school; it is not wanted.
            question = self.word("welcomeScreenUnsavedWorkFoundTitle")
            if poll_for(self.run, 8, lambda: path.desk.window(question)):
                path.click(path.wait_for("its Ignore button", name=self.word("welcomeScreenIgnore"),
                                         role="push button", root=path.desk.window(question)))
                path.wait_gone("the recovery question", lambda: path.desk.window(question))

        with self.step("new document"):
            path.click(path.find(name=self.word("welcomeScreenNewDocument"), role="push button"))
            # A new school is named in the interface language until the user names it.
            entry = self.tree_entry(self.word("welcomeScreenNewSchoolName"))
            self.tree_box = Node(entry.acc.parent).extents()

    def name_the_school(self):
        path = self.path
        label = self.word("schoolLevelPanelsSchoolName")
        with self.step("school name typed"):
            path.click(self.tree_entry(self.word("welcomeScreenNewSchoolName")))
            path.click(path.wait_for("the school's first tab", name=self.word("panelTitleComments"), role="page tab"))
            field = path.wait_for("the school's name field", name=label, role="text")
            path.click(field)
            path.desk.key("ctrl+a")
            self.type_checked(lambda: path.find(name=label, role="text").text(), self.school)

        with self.step("school named"):
            path.desk.key("Return")
            self.tree_entry(self.school)
            path.wait_for("the window title marking the change",
                          match=lambda n: n.role == "frame" and n.name.startswith("Kestrune Timetable - * "))

    def add_objects(self):
        words = self.word
        school = lambda key: lambda: self.tree_entry(words(key))  # noqa: E731
        course = lambda: self.child(self.tree_entry(words("courses")), COURSE)  # noqa: E731
        self.add_from_list(school("professors"), "objectGeneratorListProfessorAddNew", "professorDialogAddTitle",
                           "standByDialogNameLabel", TEACHER)
        self.add_from_list(school("rooms"), "objectGeneratorListRoomAddNew", "roomDialogAddRoom",
                           "standByDialogNameLabel", ROOM)
        self.add_from_list(school("courses"), "objectGeneratorListCourseAddNew", "courseDialogAddTitle",
                           "standByDialogNameLabel", COURSE)
        self.add_from_list(lambda: self.child(course(), words("studentGroups")),
                           "objectGeneratorListStudentGroupAddNew", "studentGroupDialogAddTitle",
                           "studentGroupDialogNameLabel", GROUP)
        self.add_from_list(lambda: self.child(course(), words("lectures")), "objectGeneratorListLectureAddNew",
                           "courseLectureDialogAddTitle", "courseLectureDialogNameLabel", LECTURE)

    def room_for_the_lecture(self):
        """The lecture's Rooms tab: the room moved from the available rooms to the assigned ones,
        since a session needs a room to be placed."""
        path = self.path
        with self.step("room assigned"):
            lecture = self.tree_cell(LECTURE)
            path.click(lecture)
            path.click(path.wait_for(f"the Rooms tab of {LECTURE}", name=self.word("rooms"), role="page tab"))
            room = path.wait_for(f"{ROOM} among the available rooms",
                                 match=lambda n: n.name == ROOM and n.role != "table cell")
            path.click(room)
            assign = self.word("roomSelectorAssignSelectedRoom")
            path.click(path.wait_for("the assign button", name=assign, role="push button",
                                     match=lambda n: n.enabled()))
            path.wait_for("the assign button greyed once the room is assigned", name=assign,
                          role="push button", match=lambda n: not n.enabled())

    def check_and_solve(self):
        path = self.path
        solver = self.word("solverProgressDialogSolver")
        with self.step("checked"):
            path.click(path.wait_for("the Check button", name=self.word("canvasToolbarLabelCheck"),
                                     role="push button", match=lambda n: n.enabled()))
            path.wait_for("Solve enabled after the check (the new school must check without errors)",
                          name=self.word("canvasToolbarLabelSolve"), role="push button", match=lambda n: n.enabled())

        with self.step("solved"):
            path.click(path.find(name=self.word("canvasToolbarLabelSolve"), role="push button"))
            path.wait_dialog(solver)
            self.run.wait("the solver to finish (the dialog's Close button)",
                          lambda: path.find(name=self.word("close"), role="push button",
                                            root=path.desk.window(solver), match=lambda n: n.enabled()),
                          timeout=300)

        with self.step("solver closed"):
            path.click(path.find(name=self.word("close"), role="push button", root=path.desk.window(solver)))
            path.wait_gone("the solver dialog", lambda: path.desk.window(solver))

        apply = self.word("canvasToolbarLabelApply")
        scope = self.word("applyScopeTitle")
        with self.step("timetable fixed"):
            path.click(path.wait_for("Apply enabled", name=apply, role="push button", match=lambda n: n.enabled()))
            path.wait_dialog(scope)
            path.click(path.wait_for("its Fix button", name=self.word("applyScopeConfirm"), role="push button",
                                     root=path.desk.window(scope)))
            path.wait_gone("the apply dialog", lambda: path.desk.window(scope))
            path.wait_for("Apply disabled once the timetable is taken", name=apply, role="push button",
                          match=lambda n: not n.enabled())

    def choose(self, dialog_title, name, checked):
        """Clicks the check box in the export dialog unless it already is as wanted."""
        path = self.path
        box = path.wait_for(f"the {name} choice", name=name, role="check box", root=path.desk.window(dialog_title))
        if box.checked() != checked:
            path.click(box)
        self.run.wait(f"{name} {'chosen' if checked else 'left out'}",
                      lambda: path.find(name=name, role="check box",
                                        root=path.desk.window(dialog_title)).checked() == checked)

    def export_pdf(self, folder):
        path = self.path
        title = self.word("exportTitle")
        success = self.word("exportPdfSuccessTitle")
        with self.step("reports"):
            path.click(toolbar_button(path, self.word("reports")))
            dialog = path.wait_dialog(title)
            path.wait_for("the remembered folder", name=folder, role="label", root=dialog)
            path.click(path.wait_for("the PDF format", name="PDF", root=dialog))
            path.wait_for("the PDF options", name=self.word("exportReportTypeIndividual"), role="combo box",
                          root=path.desk.window(title))
            self.choose(title, self.word("professors"), True)
            self.choose(title, self.word("studentGroups"), False)
            self.choose(title, self.word("exportCombinePdf"), True)

        with self.step("pdf written"):
            path.click(path.wait_for("the Export button", name=self.word("export"), role="push button",
                                     root=path.desk.window(title)))
            self.run.wait(f"the dialog '{success}'", lambda: path.desk.window(success), timeout=180)
            check_pdf_title(folder, self.school)

        with self.step("pdf done"):
            path.click(path.wait_for("its OK button", name=self.word("ok"), role="push button",
                                     root=path.desk.window(success)))
            path.wait_gone("the success message", lambda: path.desk.window(success))
            path.wait_gone("the export dialog, closed with it", lambda: path.desk.window(title))

    def close_discarding(self):
        path = self.path
        question = self.word("guiEnvUnsavedChangesTitle")
        with self.step("program ends"):
            path.close_main_window()
            self.run.program.expect_exit = True
            self.run.wait("the question about the unsaved school", lambda: path.desk.window(question))
            path.click(path.wait_for("its Discard button", name=self.word("guiEnvDiscard"), role="push button",
                                     root=path.desk.window(question)))
            self.run.program.wait_exit(30)

    def walk(self):
        folder = os.path.join(self.path.documents, f"pdf-{self.code}")
        os.makedirs(folder, exist_ok=True)
        set_preferences(app_locale=self.code, last_export_path=folder)
        self.new_document()
        self.name_the_school()
        self.add_objects()
        self.room_for_the_lecture()
        self.check_and_solve()
        self.export_pdf(folder)
        self.close_discarding()


def check_pdf_title(folder, school):
    """The one PDF of the folder carries the school's name as its title and on its pages."""
    pdfs = sorted(name for name in os.listdir(folder) if name.endswith(".pdf"))
    if len(pdfs) != 1:
        raise StepFailed(f"one combined PDF was expected in {folder}, found {pdfs}")
    pdf = os.path.join(folder, pdfs[0])
    if shutil.which("pdfinfo") is None or shutil.which("pdftotext") is None:
        raise StepFailed("pdfinfo and pdftotext (poppler-utils, installed by scripts/install-deps.sh) are missing")
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=False)
    title = re.search(r"^Title:\s+(.*)$", info.stdout, re.MULTILINE)
    if info.returncode != 0 or not title or title.group(1).strip() != school:
        raise StepFailed(f"{pdfs[0]} is titled {title.group(1).strip() if title else None!r}, not {school!r}: "
                         f"{info.stderr.strip()}")
    text = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=False).stdout
    if school not in text:
        raise StepFailed(f"the pages of {pdfs[0]} do not name {school!r}")
    print(f"  {pdfs[0]}: title {school!r}")


def walk_the_newschool_path(path):
    for code, school in RUNS:
        NewSchool(path, code, school).walk()
