#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes screenshots of the window connected to the virtual meter; run by screenshots.sh on a
virtual X display, from a copy of the application directory."""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "package"))
from window_driver import extents, find_application, nodes, press, translation, wait_for, window_id

TITLE = "DV215340"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--ts", required=True, help="translation file, for the texts to press")
    parser.add_argument("--chinese", action="store_true", help="the window speaks Chinese")
    parser.add_argument("--seconds", type=float, default=20, help="time to collect readings")
    parser.add_argument("--window", required=True, help="PNG of the whole window")
    parser.add_argument("--zoomed", help="PNG of the chart after a drag-to-zoom")
    args = parser.parse_args()

    def text(source, context="Widget"):
        return translation(args.ts, context, source) if args.chinese else source

    program = subprocess.Popen([args.program])
    try:
        app = find_application(program.pid, TITLE, 30)
        if app is None or not press(app, text("Connect")):
            sys.exit("the window or its Connect button did not show")
        # Several devices on offer: the first is selected in the choice dialog.
        if wait_for(lambda: nodes(app, "dialog"), 3):
            ok = [b for d in nodes(app, "dialog") for b in nodes(d, "push button") if b.name in ("OK", "&OK", "确定")]
            if not ok:
                sys.exit("the device dialog has no OK button")
            ok[0].queryAction().doAction(0)
        time.sleep(args.seconds)
        window = window_id(TITLE)
        subprocess.run(["import", "-window", window, args.window], check=True)

        if args.zoomed:
            dock = next(n for n in nodes(app, "frame") if n.name == text("Chart"))
            chart = next(n for n in nodes(dock, "frame") if n.name == "")
            x, y, w, h = extents(chart)
            subprocess.run(["xdotool", "mousemove", str(x + w * 45 // 100), str(y + h // 20),
                            "mousedown", "1", "mousemove", str(x + w * 70 // 100), str(y + h // 2),
                            "mousemove", str(x + w * 80 // 100), str(y + h * 95 // 100),
                            "mouseup", "1", "mousemove", str(x + w * 60 // 100), str(y + h // 2)],
                           check=True)
            time.sleep(1)
            dx, dy, dw, dh = extents(dock)
            subprocess.run(["import", "-window", "root", "-crop", f"{dw}x{dh}+{dx}+{dy}", "+repage",
                            args.zoomed], check=True)

        press(app, text("Close"))
        wait_for(lambda: program.poll() is not None, 15)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
