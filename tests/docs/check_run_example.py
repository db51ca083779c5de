#!/usr/bin/env python3
"""./run-example.sh writes only under build/: in a copy of it beside
stand-ins for the set-up, the build and a player without a sound device,
it converts the example into build/example/canon2.scr, starts the player
in that folder, renders canon2.wav there when the player cannot play, and
says where; the folder it runs from gains nothing else.

usage: check_run_example.py SOURCE_DIR BIN_DIR EXAMPLES_DIR
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from report import report  # noqa: E402


def script(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("#!/bin/sh\n" + text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


def main():
    source, bin_dir, examples = (Path(p).resolve() for p in sys.argv[1:4])
    problems = []
    with tempfile.TemporaryDirectory(prefix="scr-run-example-") as tmp:
        root = Path(tmp)
        shutil.copy(source / "run-example.sh", root / "run-example.sh")
        script(root / "scripts" / "install-deps", "exit 0\n")
        script(root / "stand-ins" / "cmake", "exit 0\n")
        programs = root / "build" / "programs"
        (programs / "bin").mkdir(parents=True)
        for tool in ["rolconv", "scrtool"]:
            (programs / "bin" / tool).symlink_to(bin_dir / tool)
        # A player that finds no sound device; it notes where it was started.
        script(programs / "bin" / "scrplay", 'pwd > "$0.started-in"\nexit 1\n')
        (programs / "examples").symlink_to(examples)
        before = sorted(p.name for p in root.iterdir())
        env = dict(os.environ, PATH=f"{root / 'stand-ins'}:{os.environ['PATH']}")
        ran = subprocess.run(["sh", str(root / "run-example.sh")], cwd="/", env=env,
                             capture_output=True, text=True, timeout=120)
        played = root / "build" / "example"
        if ran.returncode != 0:
            problems.append(f"status {ran.returncode}: {ran.stderr}")
        after = sorted(p.name for p in root.iterdir())
        if after != before:
            problems.append(f"the folder gains {sorted(set(after) - set(before))}")
        started = programs / "bin" / "scrplay.started-in"
        if not started.exists() or started.read_text().strip() != str(played):
            problems.append("the player is not started in build/example/")
        song = played / "canon2.scr"
        if not song.is_file() or song.read_bytes() != (examples / "canon2.scr").read_bytes():
            problems.append("build/example/canon2.scr is not the example song")
        if not (played / "canon2.wav").is_file():
            problems.append("no build/example/canon2.wav")
        said = f"No audio device: rendered one pass of canon2.scr to {played}/canon2.wav"
        if said not in ran.stdout:
            problems.append(f"it says {ran.stdout!r}, not {said!r}")
    return report("check_run_example", problems)


if __name__ == "__main__":
    sys.exit(main())
