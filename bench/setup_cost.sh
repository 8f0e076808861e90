#!/usr/bin/env bash
# What the set-up downloads and installs on a fresh Debian 12 machine, per
# section of packages.txt. apt-get resolves the install as scripts/setup.sh
# runs it (dependencies and recommends) against an empty package database,
# and the packages every Debian system has (priority required or important)
# are left out of the sums. An estimate from the package lists, not an
# install: a machine with more already on it needs less.
#   bash bench/setup_cost.sh [section...]   (default: game, then game + tests, then all)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
listed() {
  awk -v want=" $* " '
    /^\[[a-z]+\][ \t]*$/ { name = substr($1, 2, length($1) - 2); on = index(want, " " name " ") > 0; next }
    /^[ \t]*(#|$)/ { next }
    on { print $1 }' "$here/packages.txt"
}
empty="$(mktemp)"
trap 'rm -f "$empty"' EXIT
report() {
  local label="$1"; shift
  mapfile -t pkgs < <(listed "$@")
  # "Inst name [old] (version repo [arch])": the packages the install would unpack.
  apt-get -s -o Dir::State::status="$empty" install "${pkgs[@]}" 2>/dev/null |
    awk '/^Inst /{ a = $NF; gsub(/[\[\])]/, "", a); print $2 ":" a }' |
    sed 's/:\([a-z0-9]*\):\1$/:\1/' |
    xargs -r apt-cache show --no-all-versions 2>/dev/null |
    awk -v label="$label" '
      /^Package:/ { p = $2 } /^Architecture:/ { a = $2 } /^Priority:/ { pr = $2 }
      /^Size:/ { s = $2 } /^Installed-Size:/ { i = $2 }
      /^$/ { if (p != "" && pr != "required" && pr != "important" && !seen[p ":" a]++) { n++; d += s; k += i } p = "" }
      END { printf "%-24s %5d packages %7.0f MB download %7.0f MB installed\n", label, n, d / 1e6, k / 1024 }'
}
if [ $# -gt 0 ]; then
  report "$*" "$@"
else
  report "game" game
  report "game + tests" game tests
  report "all sections" game tests portability
fi
