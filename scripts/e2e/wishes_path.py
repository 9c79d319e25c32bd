"""A teacher's wishes and the teachers' profiles, driven as a person would: the school saved, a
teacher's Wishes tab, a cell of its week clicked and marked Impossible through the value menu, the
cell seen in its new colour; the window closed, and the question about the unsaved wish asked
(Cancel keeps the window); then the Profiles tab of the school tree's Professors entry, a profile
created with New and named in its wizard, and its card in the list.

Chosen with KT_E2E_PATH=wishes scripts/e2e/run.sh; it shares the start and the quick setup with
the main path in driver.py.
"""

import subprocess

from atspi_x import StepFailed
from driver import closing_asks_and_cancel_keeps_the_window, open_demo_school, save_as

# The wish grid paints its cells: they have no accessible of their own. Its geometry places them,
# left of the day columns the time column, above the cells the day headers.
TIME_COLUMN_WIDTH = 120
HEADER_HEIGHT = 60
# Inside the first cell, clear of the value's symbol in the cell's middle and of the selection's
# outline on its edge.
INTO_CELL = (30, 20)
PROFILE_NAME = "Part-time mornings"


def pixel(x, y):
    """The colour on the screen at (x, y), as ImageMagick names it."""
    result = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "txt:-"],
                            check=True, capture_output=True, text=True)
    return result.stdout.strip().splitlines()[-1].split()[-1]


def wish_grid(path):
    """The wish grid: the largest of the unnamed parts between the legend and the undo button (its
    scroll areas show as fillers)."""
    legend = path.wait_for("the legend's Impossible", name="Impossible", role="label")
    undo = path.wait_for("the Undo button", name="Undo", role="push button")
    top, bottom = legend.extents()[1], undo.extents()[1]
    panes = [p for p in path.desk.find_all(role="filler")
             if p.extents()[1] > top and p.extents()[1] + p.extents()[3] <= bottom]
    if not panes:
        raise StepFailed("no wish grid between the legend and the toolbar")
    return max(panes, key=lambda p: p.extents()[2] * p.extents()[3])


def first_cell_point(path):
    x, y, _, _ = wish_grid(path).extents()
    return x + TIME_COLUMN_WIDTH + INTO_CELL[0], y + HEADER_HEIGHT + INTO_CELL[1]


def mark_a_wish(path):
    run = path.run
    with run.step("the wishes tab"):
        teacher = path.open_teacher_timetable()
        path.click(path.wait_for(f"the Wishes tab of {teacher}", name="Wishes", role="page tab"))
        point = run.wait("the wish grid", lambda: first_cell_point(path))
        before = pixel(*point)
        print(f"  the first cell of {teacher}'s wishes is {before}")

    with run.step("the value menu"):
        path.desk.move_to(*point)
        path.desk.press()
        path.desk.release()
        path.wait_menu_item("Impossible")

    with run.step("the cell marked impossible"):
        path.click(path.wait_menu_item("Impossible"))
        path.wait_gone("the value menu", lambda: path.desk.find_in_popups(name="Impossible", role="menu item"))
        path.wait_for("Undo enabled", name="Undo", role="push button", match=lambda n: n.enabled())
        after = run.wait("the cell's new colour", lambda: (lambda c: c if c != before else None)(pixel(*point)))
        print(f"  the cell is now {after}")


def closing_asks_about_the_wish(path):
    """The wish is the only change since the school was saved: closing the window asks about it."""
    closing_asks_and_cancel_keeps_the_window(path, "unsaved wish question", "cancel keeps the wish",
                                             name="Undo", role="push button", match=lambda n: n.enabled())


def create_a_profile(path):
    run = path.run
    with run.step("the profiles tab"):
        path.click(path.wait_for("the school tree's Professors entry", name="Professors", role="table cell"))
        path.click(path.wait_for("the Profiles tab", name="Profiles", role="page tab"))
        new = path.wait_for("the New button", name="New Professor Profile", role="push button")

    with run.step("the profile wizard"):
        path.click(new)
        field = path.wait_for("the profile's name field", name="Profile Name", role="text",
                              match=lambda n: n.showing())
        path.click(field)
        path.desk.key("ctrl+a")
        path.desk.type_text(PROFILE_NAME)
        run.wait("the typed name", lambda: path.find(name="Profile Name", role="text").text() == PROFILE_NAME)

    with run.step("the profile in the list"):
        path.click(path.wait_for("the Back to List button", name="Back to List", role="push button"))
        path.wait_for("the New button", name="New Professor Profile", role="push button")
        path.wait_for(f"the card of {PROFILE_NAME}", name=PROFILE_NAME, role="label")


def walk_the_wishes_path(path):
    open_demo_school(path)
    # Saved, so that nothing but the wish is left to ask about.
    save_as(path, lambda: path.keys_to_main_window("ctrl+s"))
    mark_a_wish(path)
    closing_asks_about_the_wish(path)
    create_a_profile(path)
