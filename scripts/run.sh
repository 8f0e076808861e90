#!/usr/bin/env bash
# Set-up, Release build with g++, then start the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
cmake --preset release-gcc >/dev/null
cmake --build --preset release-gcc
exec ./build/release-gcc/src/app/quorvanth "$@"
