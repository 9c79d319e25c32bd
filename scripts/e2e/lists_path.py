"""The school's objects managed from their lists, driven as a person would: for teachers, rooms
and courses, the list of the school tree's entry, a new object added through its dialog, the new
row in the list and the new entry in the tree; then the new course, which has no student group,
gets one from the list of its Groups entry.

Chosen with KT_E2E_PATH=lists scripts/e2e/run.sh; it shares the start and the quick setup with
the main path in driver.py.
"""

from driver import open_demo_school

# The tree's entry, the list's table, the kind as the add button names it, the dialog's title and
# the name typed.
KINDS = (
    ("Professors", "Teachers", "professor", "Add Professor", "Zoe Example"),
    ("Rooms", "Rooms", "room", "Add Room", "Room Z9"),
    ("Courses", "Courses", "course", "Add Course", "Year Z"),
)


def tree_children(path, entry, left_of_list):
    """The tree's entries one level below the entry: cells under it, indented, left of the list."""
    ex, ey, _, _ = entry.extents()
    below = sorted(
        (c for c in path.desk.find_all(role="table cell") if c.extents()[1] > ey and c.extents()[0] < left_of_list),
        key=lambda c: c.extents()[1],
    )
    children = []
    for cell in below:
        if cell.extents()[0] <= ex:
            break
        children.append(cell)
    return children


def open_list(path, entry, table_name):
    path.click(entry)
    return path.wait_for(f"the table of {table_name.lower()}", name=table_name, role="table")


def fill_add_dialog(path, kind, title, new_name, field_name="Name *"):
    run = path.run
    with run.step(f"the {kind} dialog"):
        path.click(path.wait_for("the add button", name=f"Add new {kind}", role="push button"))
        dialog = path.wait_dialog(title)
        field = path.wait_for("the name field", name=field_name, role="text", root=dialog)
        path.click(field)
        path.desk.type_text(new_name)
        run.wait("the typed name", lambda: path.find(name=field_name, role="text", root=dialog).text() == new_name)
    return dialog


def add_from_list(path, entry_name, table_name, kind, title, new_name):
    run = path.run
    with run.step(f"the {table_name.lower()} list"):
        entry = path.wait_for(f"the school tree's {entry_name} entry", name=entry_name, role="table cell")
        open_list(path, entry, table_name)

    dialog = fill_add_dialog(path, kind, title, new_name)

    with run.step(f"the {kind} added"):
        path.click(path.wait_for("the dialog's Add button", name="Add", role="push button", root=dialog))
        path.wait_gone(f"the {title} dialog", lambda: path.desk.window(title))
        table = path.wait_for(f"the table of {table_name.lower()}", name=table_name, role="table")
        path.wait_for(f"the row of {new_name}", name=new_name, role="table cell", root=table)

    with run.step(f"the {kind} in the tree"):
        entry = path.wait_for(f"the school tree's {entry_name} entry", name=entry_name, role="table cell")
        path.click(entry)
        path.keys_to_main_window("Right")
        run.wait(f"{new_name} under {entry_name}",
                 lambda: new_name in [c.name for c in tree_children(path, entry, table.extents()[0])])


def add_group_to_new_course(path, course_name, group_name):
    run = path.run
    with run.step("the new course's groups"):
        courses = path.wait_for("the school tree's Courses entry", name="Courses", role="table cell")
        # The tree keeps its width: the list's left edge bounds it.
        left_of_list = path.wait_for("the table of courses", name="Courses", role="table").extents()[0]
        course = next(c for c in tree_children(path, courses, left_of_list) if c.name == course_name)
        path.click(course)
        path.keys_to_main_window("Right")
        entries = run.wait(f"the entries under {course_name}",
                           lambda: [c for c in tree_children(path, course, left_of_list) if c.name == "Student Groups"])
        path.click(entries[0])
        path.wait_for("the empty list's text", name='No groups yet. Click "Add Group" to get started.')

    dialog = fill_add_dialog(path, "student group", "Add Student Group", group_name, "Group Name *")

    with run.step("the group added"):
        path.click(path.wait_for("the dialog's Add button", name="Add", role="push button", root=dialog))
        path.wait_gone("the Add Student Group dialog", lambda: path.desk.window("Add Student Group"))
        table = path.wait_for("the table of student groups", name="Student Groups", role="table")
        path.wait_for(f"the row of {group_name}", name=group_name, role="table cell", root=table)


def walk_the_lists_path(path):
    open_demo_school(path)
    for kind in KINDS:
        add_from_list(path, *kind)
    add_group_to_new_course(path, KINDS[-1][-1], "Z1")
