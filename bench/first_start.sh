#!/usr/bin/env bash
# From a fresh clone to the game's first frame: clones the current commit of
# this repository into a scratch folder, runs the README's play command there
# with a capture of the first frame (`bash scripts/run.sh --screenshot FILE
# --warten 0`, offscreen, in a scratch user folder) and reports the wall time,
# the build steps, the build folder's size and the package's. The packages of
# the set-up must be installed already (it measures the build, not apt;
# bench/setup_cost.sh estimates the download). Never fails a build.
#   bash bench/first_start.sh [scratch folder]   (default: a new temporary folder)
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-$(mktemp -d)}"
rm -rf "$work/clone" "$work/user"
mkdir -p "$work/user/data" "$work/user/home"
git clone -q --no-hardlinks "$here" "$work/clone" || exit 0
git -C "$work/clone" checkout -q "$(git -C "$here" rev-parse HEAD)" || exit 0
start=$(date +%s.%N)
(cd "$work/clone" &&
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_DATA_HOME="$work/user/data" HOME="$work/user/home" \
    bash scripts/run.sh --screenshot "$work/first_frame.png" --warten 0 >"$work/run.log" 2>&1)
status=$?
end=$(date +%s.%N)
steps=$(grep -oE '^\[[0-9]+/[0-9]+\]' "$work/run.log" | tail -1)
printf 'fresh clone to first frame: %.0f s (status %d, build %s steps, %s cores, load %s)\n' \
  "$(echo "$end - $start" | bc)" "$status" "${steps:-?}" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'build folder: %s, package: %s, first frame: %s\n' "$(du -sh "$work/clone/build/release-gcc" | cut -f1)" \
  "$(du -sh "$work/clone/build/release-gcc/package" | cut -f1)" "$(ls "$work/first_frame.png" 2>/dev/null || echo none)"
