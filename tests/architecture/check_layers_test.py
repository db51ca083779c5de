#!/usr/bin/env python3
"""The layer check on a small tree of its own: a clean tree passes, and each
kind of departure from the table is reported, one case a line."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import check_layers  # noqa: E402

TABLE = """\
# folder | holds | targets | may use | outside
base  | the bottom | base | | 
platform/dos | the freestanding build | | base | 
mid   | the middle | mid | base | zlib
top   | the top | top toolexe | base mid | 
tests | tests | * | * | *
"""

CLEAN = {
    "layers.txt": TABLE,
    # base is compiled by the DOS build, so its names stay global
    "base/base.h": "int base_value();\n",
    "base/base.cpp": '#include "base/base.h"\nint base_value() { return 1; }\n',
    "base/sources.cmake": "set(BASE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/base.cpp)\n",
    "platform/dos/CMakeLists.txt": "include(${PROJECT_SOURCE_DIR}/base/sources.cmake)\n",
    "mid/mid.cpp": '#include "base/base.h"\nnamespace mid {\nnamespace {\n}  // namespace\n}  // namespace mid\n',
    "top/top.cpp": '#include "mid/mid.h"\n#include "base/base.h"\n',
    "mid/mid.h": "namespace mid {\n}  // namespace mid\n",
    "tests/t.cpp": '#include "top/top.h"\nnamespace anything {\n}  // namespace anything\n',
    "top/top.h": "namespace top::parts {\n}  // namespace top::parts\n",
    "top/tool.cpp": '#include "top/top.h"\n',
}
TARGETS = [
    "base|INTERFACE_LIBRARY|base||",
    "mid|STATIC_LIBRARY|mid|base,PkgConfig::ZLIB|mid.cpp",
    "top|STATIC_LIBRARY|top|mid,base|top.cpp",
    "toolexe|EXECUTABLE|top|top|tool.cpp",
    "t_tests|EXECUTABLE|tests|top,GTest::gtest_main|t.cpp",
]

# name, files changed or added (None removes), target lines replaced by name, expected report
# clang-format off
CASES = [
    ("bare_include",          {"top/top.cpp": '#include "mid.h"\n'},            {}, "not a path from the source root"),
    ("include_upward",        {"base/base.cpp": '#include "mid/mid.h"\n'},      {}, "base may not use mid"),
    ("file_outside_table",    {"other/x.cpp": ""},                              {}, "its folder is not in layers.txt"),
    ("foreign_namespace",     {"mid/m2.h": "namespace helpers {\n}  // namespace helpers\n"}, {}, "opens namespace helpers"),
    ("host_header_global",    {"mid/mid.h": "int mid_value();\n"},             {}, "mid/mid.h declares its names outside namespace mid"),
    ("global_unless_dos_code", {"platform/dos/CMakeLists.txt": None},           {}, "base/base.h declares its names outside namespace base"),
    ("link_upward",           {}, {"base": "base|INTERFACE_LIBRARY|base|mid|"}, "links mid of mid"),
    ("unlisted_target",       {}, {"extra": "extra|STATIC_LIBRARY|mid|base|"},  "extra of mid is not listed"),
    ("unlisted_outside_lib",  {}, {"top": "top|STATIC_LIBRARY|top|mid,PkgConfig::SDL2|top.cpp"}, "not listed for top"),
    ("link_never_included",   {}, {"toolexe": "toolexe|EXECUTABLE|top|top,mid|tool.cpp"}, "links mid but includes none"),
    ("listed_but_not_built",  {}, {"toolexe": None},                            "no such target"),
    ("readme_without_table",  {"README.md": "# x\n"},                           {}, "no layer table markers"),
    ("readme_table_stale",    {"README.md": f"{check_layers.README_START}\n| old |\n{check_layers.README_END}"}, {}, "differs from layers.txt"),
    ("uses_folder_below",     {"layers.txt": TABLE.replace("| base | zlib", "| base top | zlib")}, {}, "mid uses top, listed below it"),
]
# clang-format on


def make_tree(root, files, targets):
    for name, text in files.items():
        path = root / name
        if text is None:
            path.unlink(missing_ok=True)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    if "README.md" not in files:
        table = check_layers.readme_table(check_layers.read_table(root))
        (root / "README.md").write_text(
            f"# x\n{check_layers.README_START}\n{table}\n{check_layers.README_END}\n")
    build = root / "build"
    (build / "architecture").mkdir(parents=True, exist_ok=True)
    (build / "architecture" / "targets.txt").write_text("\n".join(targets) + "\n")
    (build / "build.ninja").write_text("")
    return build


class CheckLayers(unittest.TestCase):
    def run_check(self, changes, target_changes):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            targets = {line.split("|")[0]: line for line in TARGETS}
            targets.update(target_changes)
            build = make_tree(root, {**CLEAN, **changes}, [t for t in targets.values() if t])
            return check_layers.check(build, root)

    def test_clean_tree_passes(self):
        self.assertEqual(self.run_check({}, {}), [])

    def test_each_departure_is_reported(self):
        for name, changes, target_changes, expected in CASES:
            with self.subTest(name):
                problems = self.run_check(changes, target_changes)
                self.assertTrue(any(expected in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
