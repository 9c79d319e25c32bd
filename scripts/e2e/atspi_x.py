"""Finding widgets through the accessibility bus and acting on them with real X input.

Widgets are found by their accessible names; every action is an event sent through the X server
(xdotool for the pointer and the keyboard, a WM_DELETE_WINDOW message where a window manager's
close button would send one). Nothing here reaches into the program any other way.
"""

import subprocess
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402
from Xlib import X, display as xdisplay, protocol  # noqa: E402


class StepFailed(Exception):
    """The expected state did not come; the message says what was awaited."""


def wait_until(what, probe, timeout, guard=None, interval=0.1):
    """Polls probe() until it returns something truthy and returns that; raises after timeout.

    guard() runs before every poll so that a crash or an error line stops the wait at once."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        if guard:
            guard()
        try:
            value = probe()
            if value:
                return value
        except (GLib.GError, RuntimeError, LookupError) as error:
            # The accessible vanished between two calls (a dialog closing, a list rebuilding).
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True)


class Node:
    """A snapshot of one accessible: its object, name, role and the path by which it was found."""

    def __init__(self, acc):
        self.acc = acc
        self.name = (acc.name or "").strip()
        self.role = acc.getRoleName()

    def description(self):
        return (self.acc.description or "").strip()

    def states(self):
        return self.acc.getState()

    def showing(self):
        return self.states().contains(pyatspi.STATE_SHOWING)

    def enabled(self):
        return self.states().contains(pyatspi.STATE_ENABLED)

    def checked(self):
        return self.states().contains(pyatspi.STATE_CHECKED)

    def extents(self):
        box = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def center(self):
        x, y, w, h = self.extents()
        if w <= 0 or h <= 0:
            raise LookupError(f"{self} has no area on screen")
        return x + w // 2, y + h // 2

    def children(self):
        return [Node(child) for child in self.acc if child is not None]

    def text(self):
        try:
            t = self.acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return ""

    def __repr__(self):
        return f"[{self.role} '{self.name}']"


class Desktop:
    """The accessible tree of one running program and the X actions on it."""

    def __init__(self, pid):
        self.pid = pid
        self._x = xdisplay.Display()
        # Qt leaves popup menus out of the application's children; they announce themselves when
        # shown, so the popups are collected from those announcements.
        self._popups = []
        self._listener = self._on_showing
        pyatspi.Registry.registerEventListener(self._listener, "object:state-changed:showing")

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._listener, "object:state-changed:showing")

    def _on_showing(self, event):
        try:
            if event.detail1 and event.source.getRoleName() in ("popup menu", "menu"):
                self._popups.append(Node(event.source))
        except GLib.GError:
            pass

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def popups(self):
        self.pump()
        alive = []
        for popup in self._popups:
            try:
                if popup.showing():
                    alive.append(popup)
            except GLib.GError:
                continue
        self._popups = alive
        return alive

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            try:
                if app.get_process_id() == self.pid:
                    # Qt announces most changes, but a stale cache would make a wait miss a state.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    Atspi.Accessible.clear_cache(app)
                    return Node(app)
            except GLib.GError:
                continue
        return None

    def windows(self):
        app = self.application()
        if app is None:
            return []
        return [w for w in app.children() if w.showing()] + self.popups()

    def walk(self, root=None, max_nodes=20000):
        """Every showing accessible below root (default: all showing windows), breadth first."""
        queue = [root] if root else self.windows()
        seen = 0
        while queue and seen < max_nodes:
            node = queue.pop(0)
            seen += 1
            yield node
            try:
                for child in node.children():
                    if child.showing():
                        queue.append(child)
            except GLib.GError:
                continue

    def matches(self, root=None, name=None, role=None, match=None):
        """The showing accessibles that fit, breadth first, found lazily."""
        for node in self.walk(root):
            if name is not None and node.name != name:
                continue
            if role is not None and node.role != role:
                continue
            if match is not None and not match(node):
                continue
            yield node

    def find_all(self, name=None, role=None, root=None, match=None):
        return list(self.matches(root, name, role, match))

    def find(self, name=None, role=None, root=None, match=None):
        # The first match ends the search: a short-lived toast must be seen while it is there.
        return next(self.matches(root, name, role, match), None)

    def find_in_popups(self, name=None, role=None):
        """A match inside the open popup menus only: cheaper than walking every window."""
        for popup in self.popups():
            found = next(self.matches(popup, name, role), None)
            if found:
                return found
        return None

    def window(self, name):
        for window in self.windows():
            if window.name == name:
                return window
        return None

    def dump(self, root=None, path=None):
        """The showing tree as indented text, for a person reading a failed run."""
        lines = []

        def visit(node, depth):
            try:
                x, y, w, h = node.extents()
                where = f" @{x},{y} {w}x{h}"
            except Exception:  # noqa: BLE001 - a dump must never fail
                where = ""
            desc = node.description()
            lines.append("  " * depth + f"{node.role} '{node.name}'" + (f" ({desc})" if desc else "") + where)
            if depth < 40:
                for child in node.children():
                    if child.showing():
                        visit(child, depth + 1)

        for window in [root] if root else self.windows():
            visit(window, 0)
        text = "\n".join(lines) + "\n"
        if path:
            with open(path, "w", encoding="utf-8") as out:
                out.write(text)
        return text

    # ---- X input -----------------------------------------------------------------------------

    def click(self, node, button=1):
        x, y = node.center()
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", button)

    def double_click(self, node, button=1):
        x, y = node.center()
        xdotool("mousemove", "--sync", x, y)
        xdotool("click", "--repeat", 2, "--delay", 80, button)

    def move_to(self, x, y):
        xdotool("mousemove", "--sync", x, y)

    def press(self, button=1):
        xdotool("mousedown", button)

    def release(self, button=1):
        xdotool("mouseup", button)

    def key(self, *keys):
        xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, text):
        xdotool("type", "--clearmodifiers", "--delay", 20, text)

    def top_level_windows(self):
        """(X id, title) of the program's mapped top-level windows, largest first.

        Raises RuntimeError when the search itself failed: xdotool walks every window of the
        display and gives up on one destroyed meanwhile (a closing menu or tooltip), which says
        nothing about the program's windows; a wait tries again."""
        result = subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(self.pid), "--name", ".*"],
            capture_output=True,
            text=True,
        )
        # Exit status 1 with nothing on stderr is xdotool's "no window matched".
        if result.returncode != 0 and result.stderr.strip():
            raise RuntimeError(f"xdotool search failed: {result.stderr.strip()}")
        sized = []
        for wid in (int(line) for line in result.stdout.split()):
            try:
                window = self._x.create_resource_object("window", wid)
                geometry = window.get_geometry()
                title = subprocess.run(["xdotool", "getwindowname", str(wid)], capture_output=True, text=True)
                sized.append((geometry.width * geometry.height, wid, title.stdout.strip()))
            except Exception:  # noqa: BLE001 - the window went away meanwhile
                continue
        return [(wid, title) for _, wid, title in sorted(sized, reverse=True)]

    def main_window(self, title_prefix):
        """The X id of the program's main window, told by its title. Raises LookupError while it
        is not on screen, which a wait takes as "not yet"."""
        for wid, title in self.top_level_windows():
            if title.startswith(title_prefix):
                return wid
        raise LookupError(f"no window titled '{title_prefix}...' on screen")

    def screen_drawn(self):
        """Whether anything is drawn on the screen: a window mapped but not yet painted, or no
        window at all, leaves the whole screen black."""
        root = self._x.screen().root
        geometry = root.get_geometry()
        data = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF).data
        return data.count(0) != len(data)

    def focus(self, wid):
        """What a window manager does when the user clicks a window: give it the keyboard."""
        xdotool("windowfocus", "--sync", wid)

    def request_close(self, wid):
        """What a window manager's close button does: ask the window to close itself."""
        window = self._x.create_resource_object("window", wid)
        protocols = self._x.intern_atom("WM_PROTOCOLS")
        delete = self._x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])
        )
        window.send_event(event, event_mask=X.NoEventMask)
        self._x.flush()
