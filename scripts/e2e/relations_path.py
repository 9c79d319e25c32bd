"""A relation between two lectures, driven as a person would: a course's teaching lecture, its
Relationships tab, a kind and a target lecture chosen from the drop-downs and added; the relation
listed under its kind, then the same relation listed on the target lecture, seen from there.

Chosen with KT_E2E_PATH=relations scripts/e2e/run.sh; it shares the start and the quick setup with
the main path in driver.py.
"""

import pyatspi

from atspi_x import StepFailed
from courses_path import open_tab
from driver import open_demo_school
from lists_path import tree_children

KIND = "Never Same Day"
# The kind is its own mirror: the target lists the relation under the same kind.
MIRRORED_KIND = "Never Same Day"
KINDS = ("Always Before", "Always After", "Always Same Day", "Never Before", "Never After", "Never Same Day")


def tree_right(path, cell):
    """The right edge of the tree that holds the cell: a list opened beside the tree shows cells
    below the entry too."""
    x, y, _, _ = cell.extents()
    holders = [t for t in path.desk.find_all(match=lambda n: n.role in ("table", "tree table", "tree"))
               if t.extents()[0] <= x < t.extents()[0] + t.extents()[2]
               and t.extents()[1] <= y < t.extents()[1] + t.extents()[3]]
    if not holders:
        raise StepFailed(f"no tree holds {cell.name}")
    return min(t.extents()[0] + t.extents()[2] for t in holders)


def expand(path, cell):
    """Opens a tree entry and answers the entries one level below it."""
    path.click(cell)
    path.keys_to_main_window("Right")
    right = tree_right(path, cell)
    return path.run.wait(f"the entries under {cell.name}", lambda: tree_children(path, cell, right))


def teaching_lectures(path, course):
    entries = expand(path, course)
    lectures = next((e for e in entries if e.name == "Lectures"), None)
    if lectures is None:
        raise StepFailed(f"no Lectures entry under {course.name}: {[e.name for e in entries]}")
    return [e for e in expand(path, lectures) if e.name not in ("Break", "Lunch")]


def drop_down(path, caption, match=lambda n: True):
    """The drop-down under its caption. On this desktop the bus names a drop-down by the entry it
    shows; the caption above it tells which one it is."""
    label = path.wait_for(f"the {caption} caption", name=caption, role="label")
    lx, ly, _, _ = label.extents()
    return path.wait_for(f"the {caption} drop-down", role="combo box",
                         match=lambda n: abs(n.extents()[0] - lx) < 10 and 0 < n.extents()[1] - ly < 60 and match(n))


def choose(path, caption, *keys):
    """Opens the drop-down by a click, picks an entry in its list with the keys and answers the
    entry it then shows."""
    path.click(drop_down(path, caption))
    drop_down(path, caption, lambda n: n.states().contains(pyatspi.STATE_EXPANDED))
    path.desk.key(*keys)
    return drop_down(path, caption, lambda n: not n.states().contains(pyatspi.STATE_EXPANDED) and n.name).name


def add_button(path, what, match=lambda n: True):
    """The panel's Add button, right of its Target Lecture drop-down."""
    target = drop_down(path, "Target Lecture")
    return path.wait_for(what, name="Add", role="push button",
                         match=lambda n: n.extents()[0] > target.extents()[0] and match(n))


def panel_bounds(path):
    """Below the Add button, between the Type drop-down's left edge and the Add button's right edge:
    where the panel lists its relations."""
    kind = drop_down(path, "Type")
    x, y, w, h = add_button(path, "the Add button").extents()
    return kind.extents()[0] - 20, x + w, y + h


def listed_relations(path, bounds):
    """The relation panel's labels in its bounds, top to bottom, as (kind, text) pairs: each text
    under the nearest kind title above it."""
    left, right, below = bounds
    labels = sorted((n for n in path.desk.find_all(role="label")
                     if n.name and n.extents()[1] > below and left <= n.extents()[0] < right),
                    key=lambda n: n.extents()[1])
    pairs, kind = [], None
    for label in labels:
        if label.name in KINDS:
            kind = label.name
        elif kind is not None:
            pairs.append((kind, label.name))
    return pairs


def walk_the_relations_path(path):
    run = path.run
    open_demo_school(path)

    with run.step("relationships of a lecture"):
        courses = path.wait_for("the school tree's Courses entry", name="Courses", role="table cell")
        course = expand(path, courses)[0]
        teaching = teaching_lectures(path, course)
        if not teaching:
            raise StepFailed(f"no teaching lecture under {course.name}")
        lecture = teaching[0]
        path.click(lecture)
        open_tab(path, lecture.name, "Relationships")
        path.wait_for("the empty list of relations", name="No relationships defined", role="label")
        print(f"  lecture: {course.name} - {lecture.name}")

    with run.step("kind and target chosen"):
        kind = choose(path, "Type", "End", "Return")
        if kind != KIND:
            raise StepFailed(f"the Type drop-down shows {kind}, not {KIND}")
        # The drop-down shows the course's name, then the lecture's.
        target_course, target = choose(path, "Target Lecture", "Down", "Return").split(" - ", 1)
        print(f"  target: {target_course} - {target}")
        add = add_button(path, "the Add button enabled", lambda n: n.enabled())

    with run.step("relation added"):
        bounds = panel_bounds(path)
        path.click(add)
        pairs = run.wait("the relation listed", lambda: listed_relations(path, bounds))
        print(f"  listed: {pairs}")
        if not {(KIND, target), (KIND, target_course)} <= set(pairs):
            raise StepFailed(f"{target_course} - {target} is not listed under {KIND}")
        add_button(path, "the Add button off until the next target", lambda n: not n.enabled())

    with run.step("mirrored on the target"):
        courses = path.wait_for("the school tree's Courses entry", name="Courses", role="table cell")
        other_course = next((c for c in expand(path, courses) if c.name == target_course), None)
        if other_course is None:
            raise StepFailed(f"no course {target_course} in the tree")
        other = next((e for e in teaching_lectures(path, other_course) if e.name == target), None)
        if other is None:
            raise StepFailed(f"no lecture {target} under {target_course} in the tree")
        path.click(other)
        open_tab(path, other.name, "Relationships")
        bounds = panel_bounds(path)
        mirrored = run.wait("the mirrored relation listed", lambda: listed_relations(path, bounds))
        print(f"  listed on {target_course} - {target}: {mirrored}")
        if not {(MIRRORED_KIND, lecture.name), (MIRRORED_KIND, course.name)} <= set(mirrored):
            raise StepFailed(f"the target lists {mirrored}, not {lecture.name} under {MIRRORED_KIND}")
