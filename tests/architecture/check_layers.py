#!/usr/bin/env python3
"""Holds the tree to its layer table (layers.txt at the source root):

- every folder of code is in the table, and uses only folders listed above
  it in the table (so the layers have no cycle);
- every quoted include is written from the source root, names a file that
  exists, and lies in the including file's folder or in one it may use;
- every target of the build is listed under the folder that defines it, and
  links only targets of its own folder or of folders it may use, and only
  the outside libraries its folder lists;
- every target includes a header of each library of another folder that it
  links (a library linked but not used is a dependency on the wrong thing);
- the named namespaces a folder's code opens are the folder's own name,
  and every header of a host folder declares its names in that namespace;
  the folders whose code the DOS build compiles (its own folder, the
  source lists FOLDER/sources.cmake it includes, the files it names, and
  the headers all of these include) stay in the global namespace, their
  names prefixed instead;
- no library appears twice on a link line;
- README.md shows the table as it is (between its layer-table markers).

usage: check_layers.py BUILD_DIR SOURCE_DIR
       check_layers.py --readme-table SOURCE_DIR   (prints README's table)
"""
import os
import re
import subprocess
import sys
from pathlib import Path

CODE = re.compile(r"\.(h|cpp|S|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
NAMESPACE_OPEN = re.compile(r"^namespace\s*([\w:]*)\s*\{")
NAMESPACE_CLOSE = re.compile(r"^\}\s*//\s*namespace")
# The freestanding 16-bit build, and how its CMakeLists names the code it
# compiles from other folders.
DOS_BUILD = "platform/dos"
SOURCE_LIST = re.compile(r"include\(\$\{PROJECT_SOURCE_DIR\}/([\w/]+/sources\.cmake)\)")
LISTED_SOURCE = re.compile(r"\$\{CMAKE_CURRENT_LIST_DIR\}/([\w.]+)")
NAMED_SOURCE = re.compile(r"\$\{PROJECT_SOURCE_DIR\}/([\w/]+\.(?:cpp|S))")


class Layer:
    def __init__(self, fields, rank):
        self.folder, self.holds, targets, uses, outside = fields
        self.targets = targets.split()
        self.uses = uses.split()
        self.outside = outside.split()
        self.rank = rank
        self.any = self.uses == ["*"]


def read_table(source):
    layers = {}
    for line in (source / "layers.txt").read_text().splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        fields = [f.strip() for f in line.split("|")]
        if len(fields) != 5:
            raise SystemExit(f"layers.txt: not five fields: {line}")
        layers[fields[0]] = Layer(fields, len(layers))
    return layers


def folder_of(path, layers):
    """The longest folder of the table that holds `path`."""
    best = None
    for folder in layers:
        if (path == folder or path.startswith(folder + "/")) and (
            best is None or len(folder) > len(best)
        ):
            best = folder
    return best


def table_order(layers):
    problems = []
    for layer in layers.values():
        for used in layer.uses:
            if layer.any:
                break
            if used not in layers:
                problems.append(f"layers.txt: {layer.folder} uses {used}, which is not in the table")
            elif layers[used].rank >= layer.rank:
                problems.append(f"layers.txt: {layer.folder} uses {used}, listed below it")
    return problems


def may_use(layers, user, used):
    return used == user or layers[user].any or used in layers[user].uses


def tracked_code(source):
    """The code files git knows of (build folders left out), or, outside a
    checkout, every code file below `source`."""
    listed = subprocess.run(
        ["git", "-C", str(source), "ls-files", "--cached", "--others", "--exclude-standard"],
        capture_output=True, text=True)
    if listed.returncode == 0:
        names = listed.stdout.split()
    else:
        names = [str(p.relative_to(source)) for p in source.rglob("*")]
    return sorted(n for n in names if CODE.search(n) and (source / n).is_file())


def outer_namespaces(text):
    """The named namespaces opened at file level (clang-format closes every
    namespace with a `}  // namespace` comment, which marks the nesting)."""
    depth, names = 0, []
    for line in text.splitlines():
        opened = NAMESPACE_OPEN.match(line)
        if opened:
            if depth == 0 and opened.group(1):
                names.append(opened.group(1))
            depth += 1
        elif NAMESPACE_CLOSE.match(line):
            depth -= 1
    return names


def freestanding_folders(source, layers, files):
    """The folders any of whose code the DOS build compiles."""
    build = source / DOS_BUILD / "CMakeLists.txt"
    compiled = {f for f in files if f.startswith(DOS_BUILD + "/")}
    if build.is_file():
        text = build.read_text()
        compiled.update(NAMED_SOURCE.findall(text))
        for listed in SOURCE_LIST.findall(text):
            if (source / listed).is_file():
                folder = os.path.dirname(listed)
                compiled.update(f"{folder}/{name}"
                                for name in LISTED_SOURCE.findall((source / listed).read_text()))
    todo = sorted(compiled)
    while todo:
        path = source / todo.pop()
        if path.is_file():
            for included in INCLUDE.findall(path.read_text(errors="replace")):
                if included not in compiled:
                    compiled.add(included)
                    todo.append(included)
    return {folder_of(f, layers) for f in compiled} - {None}


def include_problems(source, layers, files):
    problems = []
    freestanding = freestanding_folders(source, layers, files)
    for name in files:
        folder = folder_of(name, layers)
        text = (source / name).read_text(errors="replace")
        if folder is None:
            problems.append(f"{name}: its folder is not in layers.txt")
            continue
        for included in INCLUDE.findall(text):
            if not (source / included).is_file():
                problems.append(f"{name} includes {included}: not a path from the source root")
                continue
            target = folder_of(included, layers)
            if target is None or not may_use(layers, folder, target):
                problems.append(f"{name} includes {included}: {folder} may not use {target}")
        own = folder.split("/")[-1]
        if not layers[folder].any:
            spaces = outer_namespaces(text)
            for space in spaces:
                if space.split("::")[0] != own:
                    problems.append(f"{name} opens namespace {space}, not {own}")
            if name.endswith(".h") and folder not in freestanding and own not in {s.split("::")[0] for s in spaces}:
                problems.append(f"{name} declares its names outside namespace {own}")
    return problems


def read_targets(build):
    """name -> (kind, folder, direct links, sources from the source root)."""
    targets = {}
    for line in (build / "architecture" / "targets.txt").read_text().splitlines():
        name, kind, folder, links, sources = line.split("|")
        paths = [os.path.normpath(os.path.join(folder, s)) for s in sources.split(",") if s]
        targets[name] = (kind, folder, [l for l in links.split(",") if l], paths)
    return targets


def headers_of(source, targets, name):
    """The headers that belong to a target: those beside its sources with
    their stems, and those of its folder that no target's source matches
    (shared declarations and constants); for a header-only library or the
    one target of a folder, every header of the folder."""
    kind, folder, _, sources = targets[name]
    headers = {str(p.relative_to(source)) for p in (source / folder).glob("*.h")}
    neighbours = [t for t, (_, f, _, _) in targets.items() if f == folder]
    if kind == "INTERFACE_LIBRARY" or neighbours == [name]:
        return headers
    def stems(target):
        return {os.path.splitext(s)[0] for s in targets[target][3]}
    everyone = set().union(*(stems(t) for t in neighbours))
    return {h for h in headers
            if os.path.splitext(h)[0] in stems(name) or os.path.splitext(h)[0] not in everyone}


def unused_links(source, layers, targets):
    problems = []
    for name, (kind, folder, links, sources) in sorted(targets.items()):
        layer = folder_of(folder, layers)
        if layer is None or layers[layer].any:
            continue
        own = set(sources)
        if kind != "INTERFACE_LIBRARY":
            own |= headers_of(source, targets, name)
        included = set()
        for path in own:
            if (source / path).is_file():
                included.update(INCLUDE.findall((source / path).read_text(errors="replace")))
        for link in links:
            if link in targets and targets[link][1] != folder:
                if not included & headers_of(source, targets, link):
                    problems.append(f"target {name} links {link} but includes none of its headers")
    return problems


def outside_name(link):
    """PkgConfig::SNDFILE or PkgConfig::CHIP_SNDFILE -> sndfile."""
    return link.split("::")[-1].split("_")[-1].lower()


def link_problems(layers, targets):
    problems = []
    listed = {t: f for f, layer in layers.items() for t in layer.targets}
    for name, (kind, folder, links, _) in sorted(targets.items()):
        layer = folder_of(folder, layers)
        if layer is None:
            problems.append(f"target {name}: folder {folder} is not in layers.txt")
            continue
        if not layers[layer].any and listed.get(name) != layer:
            problems.append(f"target {name} of {layer} is not listed under {layer} in layers.txt")
        for link in links:
            if link in targets:
                used = folder_of(targets[link][1], layers)
                if not may_use(layers, layer, used):
                    problems.append(f"target {name} ({layer}) links {link} of {used}")
            elif not layers[layer].any and outside_name(link) not in layers[layer].outside:
                problems.append(f"target {name} ({layer}) links {link}, not listed for {layer}")
    built = {folder_of(folder, layers) for _, folder, _, _ in targets.values()}
    for name, layer in sorted(listed.items()):
        # A folder none of whose targets this build has belongs to another
        # build (platform/dos: the DOS build).
        if name not in targets and name != "*" and layer in built:
            problems.append(f"layers.txt lists {name} under {layer}, but the build has no such target")
    return problems


def repeated_libraries(build):
    text = (build / "build.ninja").read_text()
    problems = []
    for target, libs in re.findall(r"^build (\S+): CXX_EXECUTABLE_LINKER\S*[^\n]*\n"
                                   r"(?:  (?!LINK_LIBRARIES)[^\n]*\n)*  LINK_LIBRARIES = ([^\n]*)",
                                   text, re.M):
        archives = [w for w in libs.split() if w.endswith(".a")]
        twice = sorted({a for a in archives if archives.count(a) > 1})
        if twice:
            problems.append(f"library repeated on the link line of {target}: {' '.join(twice)}")
    return problems


def check(build, source):
    """Every way the tree departs from its table, one line each."""
    layers = read_table(source)
    failures = table_order(layers)
    failures += include_problems(source, layers, tracked_code(source))
    targets = read_targets(build)
    failures += link_problems(layers, targets)
    failures += unused_links(source, layers, targets)
    failures += repeated_libraries(build)
    failures += readme_problems(source, layers)
    return failures


README_START = "<!-- layer table: made from layers.txt by check_layers.py --readme-table -->"
README_END = "<!-- end of the layer table -->"


def readme_table(layers):
    rows = ["| folder | what it holds | may use |", "|---|---|---|"]
    for layer in layers.values():
        uses = "anything" if layer.any else ", ".join(layer.uses) or "nothing"
        rows.append(f"| `{layer.folder}/` | {layer.holds} | {uses} |")
    return "\n".join(rows)


def readme_problems(source, layers):
    text = (source / "README.md").read_text()
    if README_START not in text or README_END not in text:
        return ["README.md: no layer table markers"]
    shown = text.split(README_START, 1)[1].split(README_END, 1)[0].strip()
    if shown != readme_table(layers):
        return ["README.md: the layer table differs from layers.txt "
                "(check_layers.py --readme-table SOURCE_DIR prints it)"]
    return []


def main():
    if sys.argv[1] == "--readme-table":
        print(readme_table(read_table(Path(sys.argv[2]))))
        return 0
    failures = check(Path(sys.argv[1]), Path(sys.argv[2]))
    for f in failures:
        print(f"check_layers: {f}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
