"""The school's objects managed from their list, driven as a person would: the teachers' list of
the school tree, a teacher added through its dialog, and the new teacher in the list.

Chosen with KT_E2E_PATH=lists scripts/e2e/run.sh; it shares the start and the quick setup with
the main path in driver.py.
"""

from driver import open_demo_school

NEW_TEACHER = "Zoe Example"


def walk_the_lists_path(path):
    run = path.run
    open_demo_school(path)

    with run.step("the teachers' list"):
        professors = path.wait_for("the school tree's Professors entry", name="Professors", role="table cell")
        path.click(professors)
        table = path.wait_for("the table of teachers", name="Teachers", role="table")
        rows = path.desk.find_all(role="table cell", root=table)
        print(f"  cells before: {len(rows)}")

    with run.step("the add dialog"):
        path.click(path.wait_for("the add button", name="Add new professor", role="push button"))
        dialog = path.wait_dialog("Add Professor")
        field = path.wait_for("the name field", name="Name *", role="text", root=dialog)
        path.click(field)
        path.desk.type_text(NEW_TEACHER)
        run.wait("the typed name", lambda: path.find(name="Name *", role="text", root=dialog).text() == NEW_TEACHER)

    with run.step("the teacher added"):
        path.click(path.wait_for("the dialog's Add button", name="Add", role="push button", root=dialog))
        path.wait_gone("the Add Professor dialog", lambda: path.desk.window("Add Professor"))
        table = path.wait_for("the table of teachers", name="Teachers", role="table")
        path.wait_for("the new teacher's row", name=NEW_TEACHER, role="table cell", root=table)
