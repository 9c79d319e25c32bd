"""A course and its lectures, driven as a person would: the course's optional lectures, one of
them made optional, then a teaching lecture's configuration with its name and session count.

Chosen with KT_E2E_PATH=courses scripts/e2e/run.sh; it shares the start and the quick setup with
the main path in driver.py.
"""

from atspi_x import StepFailed
from driver import open_demo_school


def expand(path, cell):
    """Opens a tree entry and answers the entries one level below it."""
    path.click(cell)
    path.keys_to_main_window("Right")
    return path.run.wait(f"the entries under {cell.name}", lambda: path.teacher_cells(cell))


def open_tab(path, owner, label):
    tab = path.wait_for(f"the {label} tab of {owner}", name=label, role="page tab")
    path.click(tab)


def walk_the_courses_path(path):
    run = path.run
    open_demo_school(path)

    with run.step("optional lectures of a course"):
        courses = path.wait_for("the school tree's Courses entry", name="Courses", role="table cell")
        course = expand(path, courses)[0]
        path.click(course)
        open_tab(path, course.name, "Optional Lectures")
        path.wait_for("a card of a lecture all groups take", name="All groups take this lecture")
        print(f"  course: {course.name}")

    with run.step("a lecture made optional"):
        path.click(path.wait_for("a Make optional button", name="Make optional", role="push button"))
        path.wait_for("the Make mandatory button of the optional lecture", name="Make mandatory",
                      role="push button")

    with run.step("configuration of a lecture"):
        entries = expand(path, course)
        lectures = next((e for e in entries if e.name == "Lectures"), None)
        if lectures is None:
            raise StepFailed(f"no Lectures entry under {course.name}: {[e.name for e in entries]}")
        teaching = [e for e in expand(path, lectures) if e.name not in ("Break", "Lunch")]
        if not teaching:
            raise StepFailed(f"no teaching lecture under {course.name}")
        lecture = teaching[0]
        path.click(lecture)
        open_tab(path, lecture.name, "General")
        path.wait_for("the lecture's name field", role="text", match=lambda n: n.text() == lecture.name)
        path.wait_for("the sessions-per-week picker", name="Sessions per Week:")
        # The first card made optional above is this lecture: the change reached the model.
        path.wait_for("the Optional box ticked", name="Optional", role="check box", match=lambda n: n.checked())
        print(f"  lecture: {lecture.name}")
