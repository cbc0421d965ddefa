#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the started window: the texts it shows, that Manual opens the manual, and that Close
ends the program."""
import argparse
import os
import subprocess
import sys
import urllib.parse

from window_driver import find_application, nodes, press, wait_for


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
        app = find_application(program.pid, args.title, 30)
        if app is None:
            print("FAIL: the window did not appear on the accessibility bus")
            return 1
        buttons = {n.name for n in nodes(app, "push button") if n.name}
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
            texts = [n.name for n in nodes(app, "label") if n.name]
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
