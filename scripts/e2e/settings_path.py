"""The school's settings and figures, driven as a person would: the school's entry in the tree,
its bell schedule (the Time Collections tab with the warning it opens and the week grid), its
Statistics with the counts of the school, then a course's Options.

Chosen with KT_E2E_PATH=settings scripts/e2e/run.sh; it shares the start and the quick setup with
the main path in driver.py.
"""

from atspi_x import StepFailed
from driver import open_demo_school
from lists_path import tree_children

# The statistics rows whose count the tree shows too, by the tree's entry.
COUNTED = ("Courses", "Professors", "Rooms")


def open_tab(path, label):
    """Opens the panel's tab; answers the panel's left edge, where its row of tabs starts."""
    tab = path.wait_for(f"the {label} tab", name=label, role="page tab")
    path.click(tab)
    tabs = path.wait_for("the panel's tabs", role="page tab list", match=lambda n: n.extents()[0] <= tab.extents()[0])
    return tabs.extents()[0]


def tree_entry(path, name):
    """The tree's entry of the name: a list or a panel beside the tree may show the name too, but
    to the right of it."""
    cells = path.run.wait(f"the school tree's {name} entry",
                          lambda: path.desk.find_all(name=name, role="table cell"))
    return min(cells, key=lambda c: c.extents()[0])


def tree_counts(path):
    """The number of entries under each counted entry of the tree, each opened in turn; the list
    an entry opens beside the tree bounds the tree on the right."""
    counts = {}
    for name in COUNTED:
        entry = tree_entry(path, name)
        path.click(entry)
        right = path.wait_for(f"the list of {name.lower()}", role="table",
                              match=lambda n: n.extents()[0] > entry.extents()[0] + 100).extents()[0]
        path.keys_to_main_window("Right")
        counts[name] = len(path.run.wait(f"the entries under {name}",
                                         lambda: tree_children(path, entry, right)))
        path.keys_to_main_window("Left")
    return counts


def school_entry(path):
    """The tree's first row, above Courses: the school itself, under its name."""
    courses = tree_entry(path, "Courses")
    cx, cy, _, _ = courses.extents()
    above = [c for c in path.desk.find_all(role="table cell") if c.extents()[1] < cy and c.extents()[0] <= cx + 40]
    if not above:
        raise StepFailed("no school entry above Courses in the tree")
    return min(above, key=lambda c: c.extents()[1])


def statistics_count(path, table_box, name):
    """The count beside the row's name in the statistics table."""
    def probe():
        cells = [c for c in path.desk.find_all(role="table cell") if c.extents()[0] >= table_box]
        row = next((c for c in cells if c.name == name), None)
        if row is None:
            return None
        y = row.extents()[1]
        beside = [c for c in cells if c.extents()[1] == y and c.extents()[0] > row.extents()[0]]
        return beside[0].name if beside and beside[0].name.isdigit() else None

    return int(path.run.wait(f"the count of {name} in the statistics", probe))


def walk_the_settings_path(path):
    run = path.run
    open_demo_school(path)

    with run.step("counted in the tree"):
        counts = tree_counts(path)
        print(f"  tree: {counts}")

    with run.step("time collections warning"):
        school = school_entry(path)
        print(f"  school: {school.name}")
        path.click(school)
        left = open_tab(path, "Time Collections")
        warning = path.wait_dialog("Warning")
        path.wait_for("the warning's button", name="I Understand", role="push button", root=warning)

    with run.step("time collections week grid"):
        path.click(path.find(name="I Understand", role="push button", root=path.desk.window("Warning")))
        path.wait_gone("the warning", lambda: path.desk.window("Warning"))
        equal = path.wait_for("the All Days Equal switch", name="All Days Equal", role="check box")
        path.wait_for("the Settings button", name="Settings", role="push button")
        # The grid is drawn, not made of widgets: its scrolling area, below the details and left
        # of the problems beside the panel, is what the bus shows of it.
        top, right = equal.extents()[1], equal.center()[0] + 200
        grid = path.wait_for("the week grid below the collection's details",
                             match=lambda n: n.extents()[1] > top and n.extents()[3] > 300
                             and left <= n.extents()[0] < right)
        print(f"  week grid: {grid.role} at {grid.extents()}")

    with run.step("statistics"):
        left = open_tab(path, "Statistics")
        path.wait_for("the statistics subtitle", name="Overall system metrics")
        shown = {name: statistics_count(path, left, name) for name in COUNTED}
        unplaced = statistics_count(path, left, "Unplaced Sessions")
        print(f"  statistics: {shown}, unplaced sessions: {unplaced}")
        if shown != counts:
            raise StepFailed(f"the statistics count {shown}, the tree shows {counts}")
        if unplaced <= 0:
            raise StepFailed("the new demo school has no unplaced session in its statistics")

    with run.step("course options"):
        courses = tree_entry(path, "Courses")
        path.click(courses)
        right = path.wait_for("the list of courses", name="Courses", role="table").extents()[0]
        path.keys_to_main_window("Right")
        course = run.wait("the courses in the tree", lambda: tree_children(path, courses, right))[0]
        path.click(course)
        open_tab(path, "Options")
        path.wait_for("the course's options", name="Course Options")
        print(f"  course: {course.name}")
