#!/bin/sh
# Sets up and runs every test: the release build and the ASan + UBSan build.
set -e
cd "$(dirname "$0")"
scripts/install-deps
JOBS=$(nproc)
for preset in release sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  ctest --preset "$preset" -j "$JOBS"
done
