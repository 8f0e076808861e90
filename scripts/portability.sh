#!/usr/bin/env bash
# The same results on Windows and ARM64: cross-builds the parts without the
# toolkit (simulation, platform layer, services, tool modes) for Windows
# x86-64 (mingw-w64, run under Wine) and ARM64 Linux (cross g++, run under
# qemu-user), runs on each the tests that pin results, bench/hash_check and
# `quorvanth --balance --neu --minutes 60`, and compares them with the native
# build. Prints one line per target with the three hash_check hashes and
# "same" or the first difference; exits non-zero when anything differs or
# fails. The packages it needs are in packages.txt (scripts/setup.sh).
#
#   bash scripts/portability.sh            both targets
#   bash scripts/portability.sh windows    one of: windows arm64
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
jobs="${QV_JOBS:-6}"
out="$here/build/port"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(windows arm64)
# Wine maps file names through the locale's character set: without a UTF-8
# locale (a bare CI shell has none) names outside ASCII cannot be created.
case "$(locale charmap 2>/dev/null)" in
  UTF-8 | utf8) ;;
  *) export LC_ALL=C.UTF-8 ;;
esac

# ---- packages ------------------------------------------------------------------------
# The cross compilers, Wine, qemu-user and the target libraries are in
# packages.txt; the set-up installs what is missing (and adds the arm64
# architecture to dpkg for the multiarch packages).
for t in "${targets[@]}"; do
  case "$t" in
    windows | arm64) ;;
    *) echo "portability: unknown target $t (windows, arm64)" >&2; exit 2 ;;
  esac
done
bash "$here/scripts/setup.sh" game portability || exit 1

# ---- what runs on every target ---------------------------------------------------------
# The simulation tests that pin results: the golden hash, the segment re-runs,
# the determinism kit's known answers (generator, list hash, canonical JSON,
# SHA-256, the maths' committed bits, the 128-bit product), the save and
# checkpoint round trips. Not the comparisons with the C library's own maths,
# which is less accurate on other systems (that is why the kit exists).
pinned='GoldenFight.*:ReplaySegments.*:Rerun.*:RngReference.*:Rng.*:StableHash.*:Sha256.*:CanonicalJson.*'
pinned+=':Product128.*:SafeInt.*:CheckedConversions.*:RoundHalfAway.*:DetPow.KnownAnswers:DetPow.ExactResultsComeOutExact'
pinned+=':DetSinCos.KnownAnswersIncludingHugeArguments:DetSinCos.SignsZerosAndNonFinite'
pinned+=':DetSinCos.ReductionMatchesTheLimbByLimbProductBitForBit:DetSinCos.FastPathGivesTheExactBits:DetExpLog.KnownAnswers:DetExpLog.EdgesAsTheLibraryDefinesThem'
pinned+=':SaveImage.*:SimJsonRoundTrip.*:SimCoreCheckpoint.*:SimCoreHash.*'
balance_args=(--balance --neu --minutes 60)
status=0
declare -A lines

# Runs one program of a target: natively, under Wine or under qemu-user. The
# output's line endings are normalised.
run_on() {
  local target="$1"
  shift
  case "$target" in
    native) "$@" ;;
    windows) WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$@" ;;
    arm64) qemu-aarch64 "$@" ;;
  esac 2>&1 | tr -d '\r'
  return "${PIPESTATUS[0]}"
}

# The game's tool runs read the save of the user data folder: give every run
# an empty one, so no save of this machine's user is read.
home_dir="$out/home"
rm -rf "$home_dir" && mkdir -p "$home_dir"
export XDG_DATA_HOME="$home_dir"

# ---- native reference --------------------------------------------------------------------
echo "=== portability: native reference ==="
# The Release build of the test command (built again only where it is stale).
mkdir -p "$out/native"
cmake --preset release-gcc >/dev/null && cmake --build --preset release-gcc -j"$jobs" -t hash_check quorvanth >"$out/native/build.log" 2>&1 || {
  echo "portability: native build failed (see $out/native/build.log)"
  tail -20 "$out/native/build.log"
  exit 1
}
run_on native build/release-gcc/bench/hash_check --times "$here" >"$out/native/hash_check.txt"
run_on native build/release-gcc/src/app/quorvanth "${balance_args[@]}" >"$out/native/balance.txt"
grep -v '^speed:' "$out/native/hash_check.txt"

toolchain_of() {
  case "$1" in
    windows) echo "$here/cmake/toolchains/mingw-w64-x86_64.cmake" ;;
    arm64) echo "$here/cmake/toolchains/aarch64-linux-gnu.cmake" ;;
  esac
}
exe_of() { [ "$1" = windows ] && echo ".exe" || echo ""; }

# The first line where two files differ, as "line N: <a> | <b>".
first_difference() {
  diff <(cat "$1") <(cat "$2") >/dev/null && return 0
  awk 'NR==FNR { a[FNR] = $0; n = FNR; next }
       { if (!(FNR in a) || a[FNR] != $0) { printf "line %d: %s | %s\n", FNR, (FNR in a ? a[FNR] : "(none)"), $0; found = 1; exit } }
       END { if (!found && FNR < n) printf "line %d: %s | (none)\n", FNR + 1, a[FNR + 1] }' "$1" "$2"
  return 1
}

hashes_of() { grep -v '^speed:' "$1" | sed -E 's/^[^:]+: +([0-9a-f]{64}).*/\1/' | tr '\n' ' ' | sed 's/ $//'; }

# ---- each target ---------------------------------------------------------------------------
for t in "${targets[@]}"; do
  echo "=== portability: $t ==="
  dir="$out/$t"
  x="$(exe_of "$t")"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$(toolchain_of "$t")" -DCMAKE_BUILD_TYPE=Release \
      -DQV_WERROR=ON -DQV_WITH_TOOLKIT=OFF -DQV_GTEST_SOURCE=/usr/src/googletest >"$dir/configure.log" 2>&1 ||
     ! cmake --build "$dir/build" -j"$jobs" -t sim_tests platform_tests hash_check quorvanth >"$dir/build.log" 2>&1; then
    echo "portability: $t build failed (see $dir/build.log)"
    tail -20 "$dir/configure.log" "$dir/build.log" 2>/dev/null
    lines[$t]="$t: build failed"
    status=1
    continue
  fi
  b="$dir/build"
  problems=()
  if [ "$t" = windows ]; then
    # A private Wine prefix in the build folder, made before the first run so
    # that its messages stay out of the compared output.
    mkdir -p "$out/wineprefix"
    WINEPREFIX="$out/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
    WINEPREFIX="$out/wineprefix" wineserver --wait >/dev/null 2>&1
  fi
  # The tests read their fixtures by the source tree's absolute path (Wine's
  # drive Z: is the root of this file system).
  if ! (cd "$here/tests" && run_on "$t" "$b/tests/sim_tests$x" --gtest_filter="$pinned") >"$dir/sim_tests.txt"; then
    problems+=("pinned tests failed: $(grep -E '^\[  FAILED  \] [A-Za-z]' "$dir/sim_tests.txt" | head -3 | sed 's/\[  FAILED  \] //' | tr '\n' ' ')")
  fi
  grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]' "$dir/sim_tests.txt" | sed "s/^/  $t sim_tests: /"
  if ! (cd "$here/tests" && run_on "$t" "$b/tests/platform_tests$x") >"$dir/platform_tests.txt"; then
    problems+=("platform tests failed: $(grep -E '^\[  FAILED  \] [A-Za-z]' "$dir/platform_tests.txt" | head -3 | sed 's/\[  FAILED  \] //' | tr '\n' ' ')")
  fi
  grep -E '^\[  PASSED  \]|^\[  FAILED  \] [0-9]' "$dir/platform_tests.txt" | sed "s/^/  $t platform_tests: /"
  run_on "$t" "$b/bench/hash_check$x" --times "$here" >"$dir/hash_check.txt" || problems+=("hash_check failed")
  (cd "$here" && run_on "$t" "$b/src/app/quorvanth$x" "${balance_args[@]}") >"$dir/balance.txt" ||
    problems+=("balance run failed")

  grep -v '^speed:' "$out/native/hash_check.txt" >"$dir/hash_native.txt"
  grep -v '^speed:' "$dir/hash_check.txt" >"$dir/hash_target.txt"
  if ! d="$(first_difference "$dir/hash_native.txt" "$dir/hash_target.txt")"; then
    problems+=("hash_check $d")
  fi
  if ! d="$(first_difference "$out/native/balance.txt" "$dir/balance.txt")"; then
    problems+=("balance table $d")
  fi
  verdict="same"
  if [ ${#problems[@]} -gt 0 ]; then
    verdict="DIFFERS: ${problems[0]}"
    status=1
  fi
  lines[$t]="$t: $(hashes_of "$dir/hash_check.txt") $verdict"
  for p in "${problems[@]:1}"; do lines[$t]+=$'\n'"  also: $p"; done
done

# ---- summary -------------------------------------------------------------------------------
echo "=== portability: speed (emulated figures are a sanity line, not a speed) ==="
echo "native: $(grep '^speed:' "$out/native/hash_check.txt" | sed 's/^speed: //')"
for t in "${targets[@]}"; do
  [ -f "$out/$t/hash_check.txt" ] && echo "$t: $(grep '^speed:' "$out/$t/hash_check.txt" | sed 's/^speed: //')"
done
echo "=== portability: hashes against native ($(hashes_of "$out/native/hash_check.txt")) ==="
for t in "${targets[@]}"; do
  echo "${lines[$t]}"
done
exit $status
