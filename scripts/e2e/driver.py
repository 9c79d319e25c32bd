"""Drives Kestrune Timetable through the main user path, as a person would, and checks the result.

Run by scripts/e2e/run.sh inside a virtual X display and a private session bus; see there.
"""

import argparse
import importlib
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402

from atspi_x import Node, StepFailed  # noqa: E402
from session import Program, Run  # noqa: E402

APP_TITLE = "Kestrune Timetable"
DOCUMENT_NAME = "e2e-school.ktt"
UNSAVED_TITLE = "Unsaved Changes"
RECOVERY_TITLE = "Unsaved Work Found"
FOUND_PROBLEMS = re.compile(r"^Found (\d+) problems?\.$")
NO_PROBLEMS = "No problems found."
SESSION_NAME = re.compile(r"^Session (\d+)$")
CELL_NAME = re.compile(r"^(\S+) (\d{1,2}:\d{2})$")
FIXED = "Status: fixed"
# The status indexes a document stores.
STATUS_FIXED = 0
STATUS_AUTOLOCATED = 2


def inside(node, box):
    x, y = node.center()
    bx, by, bw, bh = box
    return bx <= x < bx + bw and by <= y < by + bh


class Path:
    """The steps of the main path, in order; each one leaves its screenshot behind."""

    def __init__(self, run, program_path, documents, document_name=DOCUMENT_NAME, larger_school=None):
        self.run = run
        self.larger_school = larger_school
        self.program_path = program_path
        self.documents = documents
        self.document = os.path.join(documents, document_name)
        self.starts = 0
        self.teacher = None
        self.session_id = None
        self.cell = None  # (name, day index, slot index)

    # ---- helpers -----------------------------------------------------------------------------

    @property
    def desk(self):
        return self.run.program.desktop

    def start_program(self, *documents):
        self.starts += 1
        console = os.path.join(self.run.out_dir, f"console-{self.starts}.log")
        self.run.program = Program(self.program_path, console, documents)

    def find(self, name=None, role=None, root=None, match=None):
        return self.desk.find(name=name, role=role, root=root, match=match)

    def wait_for(self, what, name=None, role=None, root=None, match=None, timeout=None):
        probe = lambda: self.find(name=name, role=role, root=root, match=match)  # noqa: E731
        return self.run.wait(what, probe) if timeout is None else self.run.wait(what, probe, timeout)

    def wait_menu_item(self, name):
        return self.run.wait(f"the menu entry {name}", lambda: self.desk.find_in_popups(name=name, role="menu item"))

    def wait_dialog(self, title):
        return self.run.wait(f"the dialog '{title}'", lambda: self.desk.window(title))

    def wait_gone(self, what, probe):
        self.run.wait(f"{what} to go away", lambda: not probe())

    def click(self, node):
        self.desk.click(node)

    def main_frame(self):
        frames = [w for w in self.desk.windows() if w.role == "frame" and w.name.startswith(APP_TITLE)]
        return frames[0] if frames else None

    def main_window(self):
        """The X id of the main window once it is on screen: a window being mapped, or the search
        racing a window that closes, finds it a moment later."""
        return self.run.wait("the main window on screen", lambda: self.desk.main_window(APP_TITLE))

    def keys_to_main_window(self, *keys):
        """Gives the main window the keyboard, as clicking it would, and types the keys there."""
        self.desk.focus(self.main_window())
        self.run.wait("the main window to be active",
                      lambda: (lambda f: f and f.states().contains(pyatspi.STATE_ACTIVE))(self.main_frame()))
        self.desk.key(*keys)

    def close_main_window(self):
        self.desk.request_close(self.main_window())

    def close_discarding_changes(self):
        """Closes the main window and waits for the program to end, answering Discard when it asks
        about unsaved changes."""
        run = self.run
        self.close_main_window()
        run.program.expect_exit = True
        run.wait("the program to end or ask about the school",
                 lambda: run.program.process.poll() is not None or self.desk.window(UNSAVED_TITLE))
        if run.program.process.poll() is None:
            self.click(self.wait_for("its Discard button", name="Discard", role="push button",
                                     root=self.desk.window(UNSAVED_TITLE)))
        run.program.wait_exit(30)

    def dialogs(self):
        return [w for w in self.desk.windows() if w.role in ("dialog", "alert")]

    # ---- the school tree and the teacher's timetable -----------------------------------------

    def open_teacher_timetable(self, wanted=None):
        """Opens the professors in the tree and then a teacher's timetable tab.

        Without a wanted name it takes the first teacher who has a session left to place."""
        professors = self.wait_for("the school tree's Professors entry", name="Professors", role="table cell")
        self.click(professors)
        self.keys_to_main_window("Right")
        teachers = self.run.wait("the teachers under Professors", lambda: self.teacher_cells(professors))
        for cell in teachers:
            if wanted and cell.name != wanted:
                continue
            self.click(cell)
            tab = self.wait_for(f"the Timetable tab of {cell.name}", name="Timetable", role="page tab")
            self.click(tab)
            self.wait_for("the week grid", match=lambda n: CELL_NAME.match(n.name) is not None)
            if wanted or self.wait_for_chips(cell.name):
                self.teacher = cell.name
                return cell.name
        raise StepFailed(f"no teacher {'named ' + wanted if wanted else 'with an unplaced session'} in the tree")

    def teacher_cells(self, professors):
        """The tree's entries one level below the given one. Only the tree's own cells count: a
        list opened beside the tree has cells of its own to the right of the entry."""
        px, py, _, _ = professors.extents()
        tree = Node(professors.acc.parent)
        below = sorted(
            (c for c in self.desk.find_all(role="table cell", root=tree) if c.extents()[1] > py),
            key=lambda c: c.extents()[1],
        )
        teachers = []
        for cell in below:
            if cell.extents()[0] <= px:
                break
            teachers.append(cell)
        return teachers

    def unplaced_box(self):
        return self.find(name="Unplaced Sessions", role="filler")

    def chips(self):
        box = self.unplaced_box()
        if box is None:
            return []
        return [n for n in self.desk.find_all(root=box) if SESSION_NAME.match(n.name)]

    def wait_for_chips(self, teacher):
        # The band is filled once the panel has settled; an empty band says so in its own words.
        box = self.wait_for(f"the unplaced sessions of {teacher}", name="Unplaced Sessions", role="filler")
        del box
        return self.run.wait(f"the unplaced sessions of {teacher} to be listed", self.chips_or_empty)

    def chips_or_empty(self):
        chips = self.chips()
        if chips:
            return chips
        box = self.unplaced_box()
        labels = [n for n in self.desk.find_all(root=box, role="label") if n.name and n.name != box.name]
        return [] if not labels else None

    def grid_cells(self):
        return [n for n in self.desk.find_all(match=lambda n: CELL_NAME.match(n.name) is not None)]

    def placed_item(self, session_id, cell_box):
        name = f"Session {session_id}"
        box = self.unplaced_box()
        unplaced = box.extents() if box else None
        for node in self.desk.find_all(name=name):
            if inside(node, cell_box) and not (unplaced and inside(node, unplaced)):
                return node
        return None

    def cell_by_name(self, name):
        return self.find(name=name, match=lambda n: CELL_NAME.match(n.name) is not None)

    def choose_target_cell(self):
        """The first slot of the last day: quick setup fills the week from its first day on."""
        cells = self.grid_cells()
        columns = sorted({c.extents()[0] for c in cells})
        last_day = [c for c in cells if c.extents()[0] == columns[-1]]
        rows = sorted(last_day, key=lambda c: c.extents()[1])
        target = rows[0]
        return target, len(columns) - 1, 0

    def drag(self, source, target):
        sx, sy = source.center()
        tx, ty = target.center()
        self.desk.move_to(sx, sy)
        self.desk.press()
        # Small first moves start the drag; the rest carry it over the grid.
        steps = [(sx + 4, sy + 4), (sx + 12, sy + 12)]
        steps += [(sx + (tx - sx) * k // 8, sy + (ty - sy) * k // 8) for k in range(1, 9)]
        steps += [(tx + 1, ty + 1), (tx, ty)]
        for x, y in steps:
            self.desk.move_to(x, y)
        self.desk.release()

    # ---- the document on disk ----------------------------------------------------------------

    def read_document(self):
        with open(self.document, encoding="utf-8") as file:
            return json.load(file)

    def check_document(self, after_apply):
        document = self.read_document()
        sessions = document["school"]["sessions"]
        found = [s for s in sessions if s.get("id") == self.session_id]
        if not found:
            raise StepFailed(f"the saved document has no session {self.session_id}")
        session = found[0]
        name, day, slot = self.cell
        if (session.get("day"), session.get("hour")) != (day, slot):
            raise StepFailed(
                f"the saved document has session {self.session_id} at day {session.get('day')}, slot "
                f"{session.get('hour')} instead of day {day}, slot {slot} (the cell '{name}')"
            )
        if session.get("status") != STATUS_FIXED:
            raise StepFailed(f"the saved document has session {self.session_id} with status {session.get('status')}")
        if after_apply:
            left = [s["id"] for s in sessions if s.get("status") == STATUS_AUTOLOCATED and not s.get("deleted")]
            if left:
                raise StepFailed(f"after Apply the saved document still has autolocated sessions: {left[:10]}")


def first_two(years):
    return years[:2]


def choose_country(path, dialog, country):
    """Chooses the country in the quick setup's country box: its list opens under the box."""
    box = path.wait_for("the country box", role="combo box", root=dialog)
    path.click(box)
    item = path.run.wait(f"{country} in the list of countries",
                         lambda: path.find(name=country, role="list item", root=path.find(role="combo box",
                                                                                          root=dialog)))
    path.click(item)


def open_demo_school(path, choose=first_two, country="Spain"):
    """Start, quick setup with the years choose() takes from the offered ones, and the demo school.

    The quick setup opens on the country of the interface language (the United States in the
    English of the run); the paths build the school from the country's years (Spain's by default),
    whose subjects they know."""
    run = path.run

    with run.step("welcome"):
        path.start_program()
        path.wait_for("the welcome screen", name="Quick school setup", role="push button")

    with run.step("quick setup"):
        path.click(path.find(name="Quick school setup", role="push button"))
        dialog = path.wait_dialog("Quick school creation")
        choose_country(path, dialog, country)
        offered = run.wait("the school years to choose from", lambda: path.desk.find_all(role="check box", root=dialog))
        years = choose(offered)
        if not years:
            raise StepFailed(f"none of the offered years fits: {[y.name for y in offered]}")
        for year in years:
            path.click(year)
        run.wait("the chosen years checked", lambda: [y.name for y in path.desk.find_all(role="check box", root=dialog)
                                                      if y.checked()][:len(years) + 1] == [y.name for y in years])
        path.wait_for("Create my school enabled", name="Create my school", match=lambda n: n.enabled())

    with run.step("school ready"):
        path.click(path.find(name="Create my school"))
        path.wait_dialog("Your school is ready!")
        path.wait_for("the Open my school button", name="Open my school", role="push button")

    with run.step("demo school tree"):
        path.click(path.find(name="Open my school", role="push button"))
        path.wait_for("the school tree", name="Professors", role="table cell")


def closing_asks_and_cancel_keeps_the_window(path, asked_step, cancelled_step, **still_open):
    """Closing the main window asks about the unsaved document; Cancel keeps the window, which is
    found by `still_open` afterwards."""
    run = path.run
    with run.step(asked_step):
        path.close_main_window()
        question = path.wait_dialog(UNSAVED_TITLE)
        path.wait_for("the question naming the document", root=question, role="label",
                      match=lambda n: DOCUMENT_NAME in n.name)
        path.wait_for("its Cancel button", name="Cancel", role="push button", root=question)

    with run.step(cancelled_step):
        path.click(path.find(name="Cancel", role="push button", root=path.desk.window(UNSAVED_TITLE)))
        path.wait_gone("the question", lambda: path.desk.window(UNSAVED_TITLE))
        path.wait_for("the main window still open", **still_open)
        if run.program.process.poll() is not None:
            raise StepFailed("the program ended although the question was cancelled")


def save_as(path, ask_for_dialog, step="save as"):
    """Save As into path.document: ask_for_dialog() brings the dialog up, the path is typed."""
    run = path.run
    name = os.path.basename(path.document)

    with run.step(step):
        ask_for_dialog()
        dialog = path.wait_dialog("Save Timetable As")
        field = path.wait_for("the file name field", name="File name:", role="text", root=dialog)
        path.click(field)
        path.desk.key("ctrl+a")
        path.desk.type_text(path.document)
        run.wait("the typed path", lambda: path.find(name="File name:", role="text", root=dialog).text()
                 == path.document)

    with run.step(step.replace("save as", "saved")):
        path.desk.key("Return")
        path.wait_for("the Saved toast", name=f"Saved as: {name}")
        run.wait("the document on disk", lambda: os.path.exists(path.document))


def walk_the_path(path):
    run = path.run

    open_demo_school(path)

    with run.step("teacher timetable before drop"):
        teacher = path.open_teacher_timetable()
        print(f"  teacher: {teacher}")

    with run.step("teacher timetable after drop"):
        chip = path.chips()[0]
        path.session_id = int(SESSION_NAME.match(chip.name).group(1))
        target, day, slot = path.choose_target_cell()
        path.cell = (target.name, day, slot)
        print(f"  dragging session {path.session_id} onto '{target.name}' (day {day}, slot {slot})")
        cell_box = target.extents()
        path.drag(chip, target)
        run.wait(f"session {path.session_id} in the cell '{target.name}'",
                 lambda: path.placed_item(path.session_id, cell_box))

    with run.step("context menu"):
        item = path.placed_item(path.session_id, cell_box)
        path.desk.click(item, button=3)
        path.wait_menu_item("Fix")

    with run.step("session fixed"):
        path.click(path.wait_menu_item("Fix"))
        run.wait(f"session {path.session_id} shown as fixed",
                 lambda: (lambda n: n and n.description() == FIXED)(path.placed_item(path.session_id, cell_box)))

    save_as(path, lambda: path.keys_to_main_window("ctrl+s"))

    with run.step("window closed"):
        path.close_main_window()
        run.program.expect_exit = True
        run.wait("the program to end without a question",
                 lambda: run.program.process.poll() is not None or raise_if_question(path))
        run.program.wait_exit(10)

    with run.step("recent files"):
        path.start_program()
        path.wait_for("the document among the recent files", match=lambda n: DOCUMENT_NAME in n.name
                      and n.role in ("push button", "list item", "filler", "label"))

    with run.step("reopened document"):
        entry = path.find(match=lambda n: DOCUMENT_NAME in n.name and n.role in ("push button", "list item", "filler"))
        entry = entry or path.find(match=lambda n: DOCUMENT_NAME in n.name)
        path.click(entry)
        path.wait_for("the school tree", name="Professors", role="table cell")
        path.open_teacher_timetable(wanted=path.teacher)
        target = path.wait_for(f"the cell '{path.cell[0]}'", name=path.cell[0])
        cell_box = target.extents()
        run.wait(f"session {path.session_id} in '{path.cell[0]}', fixed",
                 lambda: (lambda n: n and n.description() == FIXED)(path.placed_item(path.session_id, cell_box)))

    with run.step("checked"):
        path.click(path.find(name="Check", role="push button"))
        path.wait_for("Solve enabled after the check (the demo school must check without errors)",
                      name="Solve", role="push button", match=lambda n: n.enabled())

    with run.step("solver dialog"):
        path.click(path.find(name="Solve", role="push button"))
        dialog = path.wait_dialog("Solver")
        run.wait("the solver to finish (the dialog's Close button)",
                 lambda: path.find(name="Close", role="push button", root=path.desk.window("Solver"),
                                   match=lambda n: n.enabled()), timeout=300)
        del dialog

    with run.step("apply dialog"):
        path.click(path.find(name="Close", role="push button", root=path.desk.window("Solver")))
        path.wait_gone("the solver dialog", lambda: path.desk.window("Solver"))
        path.click(path.wait_for("Apply enabled", name="Apply", role="push button", match=lambda n: n.enabled()))
        scope = path.wait_dialog("Fix solver result")
        selected_only = path.wait_for("the choice between the whole school and selected items",
                                      name="Fix selected items only", role="check box", root=scope)
        if selected_only.checked():
            raise StepFailed("the apply dialog does not offer the whole school by default")

    with run.step("applied timetable"):
        path.click(path.find(name="Fix", role="push button", root=path.desk.window("Fix solver result")))
        path.wait_gone("the apply dialog", lambda: path.desk.window("Fix solver result"))
        path.wait_for("Apply disabled once the solution is taken", name="Apply", role="push button",
                      match=lambda n: not n.enabled())

    with run.step("saved after apply"):
        before = os.path.getmtime(path.document)
        path.keys_to_main_window("ctrl+s")
        path.wait_for("the Saved toast", name=f"Saved: {DOCUMENT_NAME}")
        run.wait("the document rewritten", lambda: os.path.getmtime(path.document) != before)
        path.check_document(after_apply=True)

    with run.step("edited"):
        item = path.placed_item(path.session_id, cell_box)
        path.desk.click(item, button=3)
        path.click(path.wait_menu_item("Unfix"))
        run.wait(f"session {path.session_id} no longer fixed",
                 lambda: (lambda n: n and n.description() != FIXED)(path.placed_item(path.session_id, cell_box)))

    closing_asks_and_cancel_keeps_the_window(path, "unsaved changes question", "cancel keeps the window",
                                             name="Check", role="push button")

    with run.step("discard ends the program"):
        path.close_main_window()
        question = path.wait_dialog(UNSAVED_TITLE)
        path.click(path.wait_for("its Discard button", name="Discard", role="push button", root=question))
        run.program.wait_exit(30)

    with run.step("document on disk"):
        path.check_document(after_apply=True)

    if path.larger_school:
        check_a_larger_school(path)


def check_a_larger_school(path):
    """A double click on Check while the first check runs reports what the check finds.

    The check finds problems in the generated school of 1,000 sessions (its groups have fewer
    sessions than their weeks ask for) and takes long enough for the second click to land while the
    first one runs. Neither click may answer "No problems found." (the second one used to count the
    findings the running check had just cleared, and stopped the auto-check)."""
    run = path.run

    with run.step("larger school"):
        path.start_program(path.larger_school)
        path.wait_for("the school tree of the larger school", name="Professors", role="table cell", timeout=120)
        # The question about the backup comes over the opened document, a moment after it.
        answer_recovery_question(path)
        if path.dialogs():
            raise StepFailed(f"'{path.dialogs()[0].name}' stands in the way of the Check button")

    with run.step("double-clicked check"):
        path.desk.double_click(path.wait_for("the Check button", name="Check", role="push button",
                                             match=lambda n: n.enabled()))
        seen = []

        def reports():
            for node in path.desk.find_all(match=lambda n: n.name == NO_PROBLEMS or FOUND_PROBLEMS.match(n.name)):
                if node.name == NO_PROBLEMS:
                    raise StepFailed("a check of a school with problems said \"No problems found.\"")
                if node.name not in seen:
                    seen.append(node.name)
            return seen

        run.wait("the check's report", reports, timeout=120)
        # The second click's report comes once the check has ended: watch the toasts a while more.
        poll_for(run, 6, lambda: reports() and False)
        print(f"  reported: {seen}")

    with run.step("larger school closed"):
        path.close_discarding_changes()


def poll_for(run, seconds, probe, interval=0.2):
    """Calls probe() for a while; its first truthy value, or None when none came. Unlike a wait,
    running out of time is an answer, not a failure."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        run.program.check()
        try:
            value = probe()
        except StepFailed:
            raise
        except Exception:  # noqa: BLE001 - an accessible vanished between two calls
            value = None
        if value:
            return value
        time.sleep(interval)
    return None


def answer_recovery_question(path):
    """A backup left by the path's last program may be offered at start; it is not wanted here."""
    question = poll_for(path.run, 8, lambda: path.desk.window(RECOVERY_TITLE))
    if question:
        path.click(path.wait_for("its Ignore button", name="Ignore", role="push button", root=question))
        path.wait_gone("the recovery question", lambda: path.desk.window(RECOVERY_TITLE))


def raise_if_question(path):
    dialogs = path.dialogs()
    if dialogs:
        raise StepFailed(f"closing asked '{dialogs[0].name}' although nothing was unsaved")
    return False


# The paths besides the main one, each in a module of its own, and what each walks through.
OTHER_PATHS = {
    "toolbar": "New and Open of the toolbar",
    "courses": "a course's optional lectures and a lecture's configuration",
    "import": "a FET file through the import wizard",
    "lists": "a teacher, a room and a course added from their lists",
    "wishes": "a teacher's wish marked, the question on closing, a teacher profile created",
    "export": "the teachers' timetables as PDF files and as a web bundle",
    "settings": "the school's time collections and statistics, a course's options",
    "relations": "a relation between two lectures added and seen from both",
    "signin": "sign-in from the account menu against a local account service, the profile, sign-out",
    "language": "the interface language switched offline from the account menu",
    "newschool": "a new school named, filled, checked, solved and printed as PDF, in English and in German",
}


def main():
    if sys.argv[1:] == ["--list-paths"]:
        # For scripts/e2e/run.sh, which walks them all with KT_E2E_PATH=all.
        print(" ".join(("main", *OTHER_PATHS)))
        return
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--documents", required=True)
    parser.add_argument("--path", choices=("main", *OTHER_PATHS), default="main",
                        help="main: the daily path of a timetable maker; "
                             + "; ".join(f"{name}: {what}" for name, what in OTHER_PATHS.items()))
    parser.add_argument("--larger-school", help="a generated school the main path checks at its end")
    args = parser.parse_args()
    run = Run(args.out)
    path = Path(run, args.program, args.documents, larger_school=args.larger_school)
    try:
        if args.path == "main":
            walk_the_path(path)
        else:
            # Each other path lives in <name>_path.py as walk_the_<name>_path(path).
            module = importlib.import_module(f"{args.path}_path")
            getattr(module, f"walk_the_{args.path}_path")(path)
    finally:
        if run.program:
            run.program.stop()
    print(run.summary())


if __name__ == "__main__":
    main()
