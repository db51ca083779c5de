#!/bin/sh
# Sets up, builds, and converts the bundled example score into canon2.scr.
set -e
cd "$(dirname "$0")"
scripts/install-deps
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
build/release/converter/rolconv build/release/examples/canon.rol canon2.scr build/release/examples/example.bnk
echo "Wrote canon2.scr"
