#!/usr/bin/env python3
"""Checks the build's shape: the CMake target graph has no cycle, no
library appears twice on any link line, and the chip core includes
nothing but its own headers and the standard library.

usage: check_layers.py BUILD_DIR SOURCE_DIR
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path


def target_graph(build):
    with tempfile.TemporaryDirectory() as tmp:
        dot = Path(tmp) / "targets.dot"
        subprocess.run(["cmake", f"--graphviz={dot}", str(build)], check=True,
                       stdout=subprocess.DEVNULL)
        text = dot.read_text()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
    edges = {}
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
        edges.setdefault(names[a], set()).add(names[b])
    return names.values(), edges


def cycles(nodes, edges):
    found, state = [], {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                found.append(path[path.index(nxt):] + [nxt])
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = "done"

    for node in sorted(nodes):
        if node not in state:
            visit(node, [node])
    return found


def repeated_libraries(build):
    text = (Path(build) / "build.ninja").read_text()
    problems = []
    for target, libs in re.findall(r"^build (\S+): CXX_EXECUTABLE_LINKER\S*[^\n]*\n"
                                   r"(?:  (?!LINK_LIBRARIES)[^\n]*\n)*  LINK_LIBRARIES = ([^\n]*)",
                                   text, re.M):
        archives = [w for w in libs.split() if w.endswith(".a")]
        twice = sorted({a for a in archives if archives.count(a) > 1})
        if twice:
            problems.append(f"{target}: {' '.join(twice)}")
    return problems


def foreign_includes(folder):
    """Quoted includes in `folder` that name no file of the folder itself."""
    own = {f"{folder.name}/{p.name}" for p in folder.iterdir()}
    found = []
    for source in sorted(folder.glob("*.[ch]*")):
        for name in re.findall(r'^\s*#\s*include\s+"([^"]+)"', source.read_text(), re.M):
            if name not in own:
                found.append(f"{source.name} includes {name}")
    return found


def main():
    build, source = Path(sys.argv[1]), Path(sys.argv[2])
    nodes, edges = target_graph(build)
    failures = [" -> ".join(c) for c in cycles(nodes, edges)]
    failures += [f"library repeated on the link line of {p}" for p in repeated_libraries(build)]
    failures += [f"chip/: {f}" for f in foreign_includes(source / "chip")]
    for f in failures:
        print(f"check_layers: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
