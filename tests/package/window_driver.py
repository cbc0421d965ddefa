# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives a window of this machine's X display through the desktop's accessibility bus, as a
screen reader would: finds it, reads its controls and presses its buttons."""
import re
import subprocess
import time


def wait_for(predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return predicate()


def window_id(title):
    """The largest X window whose title starts with title, or None: the toolkit also names
    small helper windows after the program."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    found, largest = None, 0
    for line in tree.splitlines():
        fields = line.split(None, 1)
        size = re.search(r"\s(\d+)x(\d+)\+", line)
        if len(fields) == 2 and fields[1].startswith(f'"{title}') and size:
            area = int(size.group(1)) * int(size.group(2))
            if area > largest:
                found, largest = fields[0], area
    return found


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_application(pid, title, timeout):
    """The accessible application of process pid, once its window titled title is shown."""
    # A program that joins the accessibility bus after this process has touched it stays
    # unseen: touch the bus only once the window is on the screen.
    if not wait_for(lambda: window_id(title) is not None, timeout):
        return None
    import pyatspi

    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        time.sleep(0.3)
    return None


def nodes(app, role, name=None):
    return [n for n in walk(app) if n.getRoleName() == role and (name is None or n.name == name)]


def press(app, name):
    """Presses the first enabled push button named name; False when there is none."""
    import pyatspi

    for node in nodes(app, "push button", name):
        if node.getState().contains(pyatspi.STATE_ENABLED):
            node.queryAction().doAction(0)
            return True
    return False


def extents(node):
    """The node's rectangle on the screen: x, y, width, height."""
    import pyatspi

    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def translation(ts_file, context, source, comment=""):
    """The translation of a source text (with its disambiguating comment) in a .ts file."""
    import xml.etree.ElementTree as ET

    for node in ET.parse(ts_file).getroot().iter("context"):
        if node.findtext("name") == context:
            for message in node.iter("message"):
                if message.findtext("source") == source and (message.findtext("comment") or "") == comment:
                    return message.findtext("translation")
    raise KeyError(f"{context}: {source!r} has no translation in {ts_file}")
