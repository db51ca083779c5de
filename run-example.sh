#!/bin/sh
# Sets up, builds the programs and examples alone (build/programs/),
# converts the bundled example score into build/example/canon2.scr and
# plays it in the background with scrplay, started in that folder (the
# player reads canon2.scr from the folder it starts in). Without an audio
# device it renders the song to build/example/canon2.wav instead.
set -e
cd "$(dirname "$0")"
scripts/install-deps --run
cmake --preset programs >/dev/null
cmake --build --preset programs -j "$(nproc)"
B=$(pwd)/build/programs
mkdir -p build/example
cd build/example
"$B/bin/rolconv" "$B/examples/canon.rol" canon2.scr "$B/examples/example.bnk"
if "$B/bin/scrplay"; then
  echo "canon2.scr is playing in the background; stop it with: build/programs/bin/scrtool stop"
else
  "$B/bin/scrtool" render canon2.scr canon2.wav
  echo "No audio device: rendered one pass of canon2.scr to $(pwd)/canon2.wav"
fi
