#!/bin/sh
# Sets up and runs every test: the release build (DOSBox sessions and the
# web page in a browser included; the browser tests build the web preset
# first), each fuzz target for a minute, then the whole suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -e
cd "$(dirname "$0")"
scripts/install-deps --test
JOBS=$(nproc)

cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
ctest --preset release -j "$JOBS"

scripts/fuzz-ci

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$JOBS"
# The DOSBox sessions test the DOS program, which the sanitizers do not
# reach; they ran above. So did the sound-server sessions, which measure a
# recording made in real time: the instrumented player can fall behind a
# real-time stream, which would measure the sanitizers, not the player. The
# player's own code still runs here, on SDL's disk driver. The browser
# tests ran above too: they test the web build, which has no sanitizers.
ctest --preset sanitize -j "$JOBS" -LE "dosbox|pulseaudio|browser"
