#!/usr/bin/env python3
"""The bash completion of scrtool and rolconv, as bash runs it in a folder
of songs, VGM files, scores, banks, sound files and pictures: names with
spaces stay whole, an option's value completes after '=' however the shell
splits the word, and each operand offers the files of its kind and the
folders, one case a line.

usage: check_completion.py COMPLETION
"""
import os
import subprocess
import sys
import tempfile
import unittest

COMPLETION = os.path.abspath(sys.argv[1])
del sys.argv[1:2]

FILES = ["my song.scr", "b.vgm", "c.VGZ", "d.wav", "e.flac", "f.mid", "g.svg", "h.png",
         "score.rol", "bank.bnk", "notes.txt", "-dash.scr"]
FOLDERS = ["sub dir", "x.scr"]


def completions(folder, *words):
    """What the completion offers for the command line `words`, the last
    being the word under the cursor."""
    function = "_rolconv" if words[0] == "rolconv" else "_scrtool"
    script = (f"source {COMPLETION}; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); {function}; "
              "printf '%s\\n' \"${COMPREPLY[@]}\"")
    out = subprocess.run(["bash", "-c", script, "bash", *words], cwd=folder, check=True,
                         capture_output=True, text=True).stdout
    return sorted(w for w in out.split("\n") if w)


DIRS = sorted(FOLDERS)
SONGS = ["-dash.scr", "my song.scr"]
SONGS_AND_VGM = SONGS + ["b.vgm", "c.VGZ"]

# words on the line, what is offered
# clang-format off
CASES = [
    (("scrtool", "info", "my"),                   ["my song.scr"]),
    (("scrtool", "info", "my\\ s"),               ["my song.scr"]),
    (("scrtool", "info", "'my s"),                ["my song.scr"]),
    (("scrtool", "info", ""),                     sorted(DIRS + SONGS_AND_VGM + ["bank.bnk", "score.rol"])),
    (("scrtool", "render", "my song.scr", ""),    sorted(DIRS + ["b.vgm", "d.wav", "e.flac"])),
    (("scrtool", "render", "--type", "wav", ""),  sorted(DIRS + SONGS_AND_VGM)),
    (("scrtool", "render", "--rate", "=", "", ""), sorted(DIRS + SONGS_AND_VGM)),
    (("scrtool", "render", "--rate", "="),        ["native"]),
    (("scrtool", "render", "--rate", "=", "n"),   ["native"]),
    (("scrtool", "render", "--rate=n"),           ["--rate=native"]),
    (("scrtool", "render", "--type=f"),           ["--type=flac"]),
    (("scrtool", "draw", "-f", "=", "p"),         ["png"]),
    (("scrtool", "play", ""),                     sorted(DIRS + SONGS)),
    (("scrtool", "trace", "--calls", "9", "m"),   ["my song.scr"]),
    (("scrtool", "draw", "a.scr", ""),            sorted(DIRS + ["g.svg", "h.png"])),
    (("scrtool", "export", "a.scr", ""),          sorted(DIRS + ["f.mid"])),
    (("scrtool", "export", "a.scr", "b.mid", ""), []),
    (("scrtool", "info", "-"),                    ["--bank", "--help", "--json", "-h"]),
    (("scrtool", "info", "--", "-"),              ["-dash.scr"]),
    (("scrtool", "stop", ""),                     []),
    (("rolconv", ""),                             sorted(DIRS + ["score.rol"])),
    (("rolconv", "a.rol", ""),                    sorted(DIRS + SONGS)),
    (("rolconv", "a.rol", "b.scr", ""),           sorted(DIRS + ["bank.bnk"])),
    (("rolconv", "a.rol", "b.scr", "c.bnk", ""),  []),
]
# clang-format on


class Completion(unittest.TestCase):
    def test_offers_whole_names_values_and_files_by_kind(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in FILES:
                open(os.path.join(folder, name), "w").close()
            for name in FOLDERS:
                os.mkdir(os.path.join(folder, name))
            for words, offered in CASES:
                with self.subTest(words=words):
                    self.assertEqual(completions(folder, *words), offered)


if __name__ == "__main__":
    unittest.main()
