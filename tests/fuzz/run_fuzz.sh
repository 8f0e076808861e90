#!/usr/bin/env bash
# Fuzzes one target from its committed seeds and regression inputs:
#   run_fuzz.sh [--fresh] BINARY NAME [libFuzzer options...]
# New inputs go to a scratch corpus beside the binary (never into the
# committed folders), which later runs go on from; --fresh empties it first,
# so a bounded run always does the same work. A finding is written to the
# findings folder there as crash-*, timeout-*, leak-* or oom-*.
set -euo pipefail
fresh=0
if [ "${1:-}" = "--fresh" ]; then
  fresh=1
  shift
fi
bin="$1"
name="$2"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(dirname "$bin")/fuzz-work/$name"
[ "$fresh" -eq 1 ] && rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
exec "$bin" -artifact_prefix="$work/findings/" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 "$@" \
  "$work/corpus" "$here/corpus/$name" "$here/regressions/$name"
