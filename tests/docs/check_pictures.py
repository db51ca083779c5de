#!/usr/bin/env python3
"""The pictures that README.md and docs/ show are files of the repository,
so they show in a fresh checkout and on the repository's web page: each
relative image path names a file git tracks (outside a checkout: a file
that is there), never a build output.

usage: check_pictures.py SOURCE_DIR
"""
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from report import report  # noqa: E402

IMAGE = re.compile(r"!\[[^\]]*\]\(([^)\s]+)\)")


def tracked(source):
    listed = subprocess.run(["git", "-C", str(source), "ls-files"], capture_output=True, text=True)
    return set(listed.stdout.split()) if listed.returncode == 0 else None


def main():
    source = Path(sys.argv[1]).resolve()
    files = tracked(source)
    pages = [source / "README.md", *sorted((source / "docs").rglob("*.md"))]
    problems, shown = [], 0
    for page in pages:
        for link in IMAGE.findall(page.read_text()):
            if "://" in link:
                continue
            shown += page.name == "README.md"
            path = (page.parent / link).resolve()
            name = str(path.relative_to(source)) if path.is_relative_to(source) else str(path)
            kept = path.is_file() if files is None else name in files
            if not kept or name.startswith("build"):
                problems.append(f"{page.relative_to(source)} shows {link}, not a file of the repository")
    if shown == 0:
        problems.append("README.md shows no picture")
    return report("check_pictures", problems)


if __name__ == "__main__":
    sys.exit(main())
