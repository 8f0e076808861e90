#!/usr/bin/env bash
# Set-up, then build and test both configurations: Release with g++ (warnings
# as errors) and Debug with clang++ under ASan and UBSan; both replay the fuzz
# regression inputs. Then the fuzz targets under libFuzzer (optimised clang++
# with ASan and UBSan): the regression inputs again and a short bounded fuzzing
# run of each (tests/fuzz/README.md). Exits non-zero when anything fails; ends
# with CTest's summary. The sanitizer build is compiled at -O1 with line
# tables only (CMakePresets.json): its reports still name files and lines,
# and its build folder takes about 3 GB instead of 12.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh game tests || exit 1
status=0
summary=""
for preset in release-gcc debug-clang-asan fuzz-clang; do
  echo "=== $preset: configure and build ==="
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    echo "=== $preset: build FAILED ==="
    status=1
    summary+="$preset: build failed"$'\n'
    continue
  fi
  echo "=== $preset: test ==="
  log="build/$preset/ctest-summary.txt"
  ctest --preset "$preset" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  [ "$rc" -ne 0 ] && status=1
  summary+="$preset: $(grep -E 'tests passed|tests failed' "$log" | tail -1)"$'\n'
done
echo "=== CTest summary ==="
printf '%s' "$summary"
exit $status
