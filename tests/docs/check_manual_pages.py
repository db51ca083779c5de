#!/usr/bin/env python3
"""Every manual page of the build renders on an 80-column terminal as man
shows it: groff gives no warning (a table wider than the line, a line it
cannot break, an unknown request) and no rendered line is longer than 80
columns.

usage: check_manual_pages.py MAN_DIR   (the build's man/ folder)
"""
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from report import report  # noqa: E402

WIDTH = 80


def problems(page):
    # What man-db runs for a page at MANWIDTH=80, with every warning on.
    shown = subprocess.run(["groff", "-t", "-man", "-Tutf8", "-P-cbou", "-ww",
                            f"-rLL={WIDTH}n", f"-rLT={WIDTH}n", str(page)],
                           capture_output=True, text=True)
    found = [f"groff: {line}" for line in shown.stderr.splitlines()]
    if shown.returncode != 0:
        found.append(f"groff exits with status {shown.returncode}")
    for number, line in enumerate(shown.stdout.splitlines(), 1):
        if len(line) > WIDTH:
            found.append(f"line {number} is {len(line)} columns wide: {line.strip()[:40]}...")
    return found


def main():
    pages = sorted(Path(sys.argv[1]).glob("*.[1-9]"))
    found = [f"{page.name}: {problem}" for page in pages for problem in problems(page)]
    if not pages:
        found.append(f"no manual pages in {sys.argv[1]}")
    return report("check_manual_pages", found)


if __name__ == "__main__":
    sys.exit(main())
