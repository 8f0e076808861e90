#!/usr/bin/env bash
# Set-up, Release build with g++, then run the program. Until the game window
# exists this runs the headless balance run of a fresh game
# (`quorvanth --balance --neu`); any arguments given here replace that.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake --preset release-gcc >/dev/null
cmake --build --preset release-gcc
if [ "$#" -eq 0 ]; then
  set -- --balance --neu
fi
exec ./build/release-gcc/src/app/quorvanth "$@"
