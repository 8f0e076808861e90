#!/usr/bin/env bash
# Set-up, Release build with g++, then start the game: its companion window
# (480 × 220 in the bottom-right corner of the screen). Arguments given here
# go to the program, for example `bash scripts/run.sh --balance --neu`.
# Without a display (no DISPLAY or WAYLAND_DISPLAY) and without arguments the
# window cannot be shown: the script says so and runs the headless balance
# run of a fresh game instead (`quorvanth --balance --neu`).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake --preset release-gcc >/dev/null
cmake --build --preset release-gcc
if [ "$#" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: the game window cannot be shown here. Running the headless balance run instead." >&2
  set -- --balance --neu
fi
exec ./build/release-gcc/src/app/quorvanth "$@"
