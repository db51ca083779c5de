#!/usr/bin/env python3
"""rolconv(1) says what rolconv prints: every message of
converter/messages.h, and the usage lines, appear in the rendered page.

usage: check_rolconv_page.py SOURCE_DIR PAGE
"""
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from report import report  # noqa: E402


def messages(source):
    text = (source / "converter" / "messages.h").read_text()
    found = {}
    for name, value in re.findall(r'^#define (MSG_\w+) "(.*)"$', text, re.M):
        found[name] = value.encode().decode("unicode_escape").rstrip("\n")
    return found


def rendered(page):
    out = subprocess.run(["groff", "-t", "-man", "-Tascii", "-P-cbou", "-rLL=1000n", str(page)],
                         check=True, capture_output=True, text=True).stdout
    return "\n".join(line.strip() for line in out.splitlines())


def main():
    source, page = Path(sys.argv[1]), Path(sys.argv[2])
    text = rendered(page)
    missing = []
    for name, message in messages(source).items():
        # The usage names the program as called; the page calls it rolconv.
        wanted = message.replace("%s", "rolconv").strip()
        if wanted not in text:
            missing.append(f"{name}: {wanted!r}")
    if "Instrument: NAME not found in bank file." not in text:
        missing.append("the not-found line")
    return report("check_rolconv_page", [f"{page.name} lacks {m}" for m in missing])


if __name__ == "__main__":
    sys.exit(main())
