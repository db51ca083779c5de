#!/usr/bin/env python3
"""scrtool's manual page and bash completion say what its help says: every
subcommand of `scrtool --help`, and every option line of `scrtool SUB
--help` with its help text, appear in the rendered page; and the
completion offers the subcommands, the options and the words an option's
value takes, one case a line.

usage: check_scrtool_docs.py SCRTOOL PAGE COMPLETION
"""
import re
import subprocess
import sys
import unittest

SCRTOOL, PAGE, COMPLETION = sys.argv[1:4]
del sys.argv[1:4]


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def subcommands():
    text = run(SCRTOOL, "--help")
    block = text.split("Subcommands:\n", 1)[1].split("\n\n", 1)[0]
    return [line.split()[0] for line in block.splitlines()]


def option_lines(subcommand):
    """(option text, help text) of each option line of the subcommand's help."""
    text = run(SCRTOOL, subcommand, "--help")
    block = text.split("Options:\n", 1)[1].split("\n\n", 1)[0]
    lines = []
    for line in block.splitlines():
        option, help_text = re.match(r"^\s+(\S.*?)\s{2,}(\S.*)$", line).groups()
        if option != "-h, --help":
            lines.append((option, help_text))
    return lines


def completions(*words):
    """What the completion offers for the command line `words`, the last
    being the word under the cursor."""
    script = (f"source {COMPLETION}; COMP_WORDS=({' '.join(repr(w) for w in words)}); "
              f"COMP_CWORD={len(words) - 1}; _scrtool; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
    return sorted(w for w in run("bash", "-c", script).split("\n") if w)


# words on the line, what is offered
# clang-format off
COMPLETION_CASES = [
    (("scrtool", "re"),                         ["render"]),
    (("scrtool", "--v"),                        ["--version"]),
    (("scrtool", "render", "--ra"),             ["--rate"]),
    (("scrtool", "render", "--type", ""),       ["flac", "vgm", "wav"]),
    (("scrtool", "render", "--rate", "n"),      ["native"]),
    (("scrtool", "render", "--seconds", ""),    []),
    (("scrtool", "draw", "-f", "s"),            ["svg"]),
    (("scrtool", "info", "--"),                 ["--bank", "--help", "--json"]),
    (("scrtool", "nosuch", "--"),               []),
]
# clang-format on


class ScrtoolDocs(unittest.TestCase):
    def test_page_has_every_subcommand_and_option(self):
        page = run("groff", "-t", "-man", "-Tascii", "-P-cbou", "-rLL=1000n", PAGE)
        page = "\n".join(" ".join(line.split()) for line in page.splitlines())
        names = subcommands()
        self.assertGreater(len(names), 0)
        for name in names:
            self.assertIn(f"scrtool {name}", page)
            for option, help_text in option_lines(name):
                with self.subTest(subcommand=name, option=option):
                    self.assertIn(" ".join(option.split()), page)
                    self.assertIn(" ".join(help_text.split()), page)

    def test_completion_offers_what_the_help_lists(self):
        self.assertEqual(completions("scrtool", ""), sorted(subcommands() + ["--help", "--version"]))
        for words, offered in COMPLETION_CASES:
            with self.subTest(words=words):
                self.assertEqual(completions(*words), offered)


if __name__ == "__main__":
    unittest.main()
