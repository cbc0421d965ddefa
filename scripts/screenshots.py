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
from window_driver import extents, find_application, nodes, press, translation, wait_for, walk, window_id

TITLE = "DV215340"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--ts", required=True, help="translation file, for the texts to press")
    parser.add_argument("--chinese", action="store_true", help="the window speaks Chinese")
    parser.add_argument("--seconds", type=float, default=20, help="time to collect readings")
    parser.add_argument("--window", required=True, help="PNG of the whole window")
    parser.add_argument("--zoomed", help="PNG of the chart after a drag-to-zoom")
    parser.add_argument("--instrument", help="PNG of the window with the statistics, the fitted "
                        "value axis and limits")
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

        if args.instrument:
            dock = next(n for n in nodes(app, "frame") if n.name == text("Chart"))
            chart = next(n for n in nodes(dock, "frame") if n.name == "")
            x, y, w, h = extents(chart)

            def choose(entry):
                """Picks an entry of the chart's context menu by its place, as a keyboard user
                would: a popup menu does not show on the accessibility bus in time."""
                subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2),
                                "click", "3", "sleep", "0.5"]
                               + ["key", "Down"] * (entry + 1) + ["key", "Return"], check=True)
                time.sleep(0.5)

            # The menu: Fit values to the data, Statistics, Limits...
            choose(0)
            choose(1)
            choose(2)
            fields = []
            wait_for(lambda: fields.extend(n for d in nodes(app, "dialog")
                                           for n in nodes(d, "text")) or fields, 5)
            # Upper limit, lower limit, hysteresis: around the virtual meter's 5 V.
            for field, value in zip(fields, ["5.012V", "4.988V", "2mV"]):
                field.queryEditableText().setTextContents(value)
            if not press(app, "OK") and not press(app, "&OK") and not press(app, "确定"):
                sys.exit("the limits dialog has no OK button")
            time.sleep(args.seconds)
            # The statistics in front of the record table, whose marked rows the chart's
            # limits explain.
            for tab in nodes(app, "page tab", text("Statistics", "StatisticsDock")):
                tab.queryAction().doAction(0)
            time.sleep(1)
            subprocess.run(["import", "-window", window_id(TITLE), args.instrument], check=True)

        press(app, text("Close"))
        wait_for(lambda: program.poll() is not None, 15)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


if __name__ == "__main__":
    main()
