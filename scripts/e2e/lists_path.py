"""The school's objects managed from their lists, driven as a person would: for teachers, rooms
and courses, the list of the school tree's entry, a new object added through its dialog, the new
row in the list and the new entry in the tree.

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


def tree_children(path, entry, table):
    """The tree's entries one level below the entry: cells under it, indented, left of the list."""
    ex, ey, _, _ = entry.extents()
    left_of_list = table.extents()[0]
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


def add_from_list(path, entry_name, table_name, kind, title, new_name):
    run = path.run
    with run.step(f"the {table_name.lower()} list"):
        entry = path.wait_for(f"the school tree's {entry_name} entry", name=entry_name, role="table cell")
        path.click(entry)
        path.wait_for(f"the table of {table_name.lower()}", name=table_name, role="table")

    with run.step(f"the {kind} dialog"):
        path.click(path.wait_for("the add button", name=f"Add new {kind}", role="push button"))
        dialog = path.wait_dialog(title)
        field = path.wait_for("the name field", name="Name *", role="text", root=dialog)
        path.click(field)
        path.desk.type_text(new_name)
        run.wait("the typed name", lambda: path.find(name="Name *", role="text", root=dialog).text() == new_name)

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
                 lambda: new_name in [c.name for c in tree_children(path, entry, table)])


def walk_the_lists_path(path):
    open_demo_school(path)
    for kind in KINDS:
        add_from_list(path, *kind)
