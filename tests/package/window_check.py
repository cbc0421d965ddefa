#!/usr/bin/python3
"""Drives the installed window through the desktop's accessibility bus, as a screen reader would:
checks the texts it shows, presses Manual and then Close, and reports what it saw."""
import argparse
import os
import subprocess
import sys
import time
import urllib.parse



def window_shown(title):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return f'"{title}' in tree


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def find_application(pid, timeout):
    import pyatspi  # joins the bus: only once the window is shown
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid and app.childCount > 0:
                return app
        time.sleep(0.3)
    return None


def press(app, name):
    for node in walk(app):
        if node.getRoleName() == "push button" and node.name == name:
            node.queryAction().doAction(0)
            return True
    return False


def wait_for(predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.2)
    return predicate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--title", required=True, help="start of the window's title")
    parser.add_argument("--expect", nargs="+", required=True, help="button texts that must show")
    parser.add_argument("--absent", nargs="+", default=[], help="button texts that must not show")
    parser.add_argument("--manual-button", required=True)
    parser.add_argument("--close-button", required=True)
    parser.add_argument("--opened-record", required=True, help="file the document opener writes")
    parser.add_argument("--manual", required=True, help="path the manual must be opened from")
    args = parser.parse_args()

    failures = []
    program = subprocess.Popen([args.program])
    try:
        # A program that joins the accessibility bus after this process has touched it stays
        # unseen: touch the bus only once the window is on the screen.
        if not wait_for(lambda: window_shown(args.title), 30):
            print("FAIL: no window appeared")
            return 1
        app = find_application(program.pid, 30)
        if app is None:
            print("FAIL: the window did not appear on the accessibility bus")
            return 1
        buttons = {n.name for n in walk(app) if n.getRoleName() == "push button" and n.name}
        print("buttons shown:", " ".join(sorted(buttons)))
        failures += [f"button text {t!r} missing" for t in args.expect if t not in buttons]
        failures += [f"button text {t!r} shown" for t in args.absent if t in buttons]

        if not press(app, args.manual_button):
            failures.append("no Manual button")
        elif not wait_for(lambda: os.path.exists(args.opened_record), 10):
            failures.append("Manual opened nothing")
        else:
            url = open(args.opened_record, encoding="utf-8").read().strip()
            path = urllib.parse.unquote(urllib.parse.urlparse(url).path)
            print("Manual opened:", url)
            if path != args.manual:
                failures.append(f"Manual opened {path!r}, not {args.manual!r}")
            elif not open(path, "rb").read(5) == b"%PDF-":
                failures.append(f"{path} is not a PDF")

        if not press(app, args.close_button):
            failures.append("no Close button")
        elif not wait_for(lambda: program.poll() is not None, 15):
            texts = [n.name for n in walk(app) if n.getRoleName() == "label" and n.name]
            failures.append("the window did not close; labels shown: " + " | ".join(texts[-5:]))
        elif program.returncode != 0:
            failures.append(f"the program exited with {program.returncode}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
