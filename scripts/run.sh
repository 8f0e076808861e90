#!/usr/bin/env bash
# Set-up of the game's packages, Release build with g++ of the program and
# its baked package only (no tests), then start the game: its companion
# window (480 × 220 in the bottom-right corner of the screen) with the live
# fight. Arguments given here go to the program, for example
# `bash scripts/run.sh --balance --neu`. Without a display the game runs
# headless on the toolkit's minimal platform (no window) until it is ended.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh game
cmake --preset release-gcc >/dev/null
cmake --build --preset release-gcc --target quorvanth qv_package
exec ./build/release-gcc/src/app/quorvanth "$@"
