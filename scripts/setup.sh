#!/usr/bin/env bash
# Installs the Debian packages of packages.txt that are not installed yet,
# from the sections named (game, tests, portability; none named: all).
#   bash scripts/setup.sh game          what building and playing need
#   bash scripts/setup.sh game tests    and the tests'
# Packages of another architecture (name:arm64) need that architecture in dpkg;
# it is added first when it is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
list="$here/packages.txt"
mapfile -t known < <(sed -n 's/^\[\([a-z]*\)\]\s*$/\1/p' "$list")
sections=("$@")
[ ${#sections[@]} -eq 0 ] && sections=("${known[@]}")
for s in "${sections[@]}"; do
  if [[ " ${known[*]} " != *" $s "* ]]; then
    echo "setup.sh: no section \"$s\" in packages.txt (sections: ${known[*]})" >&2
    exit 2
  fi
done
# The package lines of the chosen sections: comments and empty lines dropped.
mapfile -t wanted < <(awk -v want=" ${sections[*]} " '
  /^\[[a-z]+\][ \t]*$/ { name = substr($1, 2, length($1) - 2); on = index(want, " " name " ") > 0; next }
  /^[ \t]*(#|$)/ { next }
  on { print $1 }' "$list")
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
foreign=()
for p in "${missing[@]}"; do
  if [[ "$p" == *:* ]]; then
    arch="${p##*:}"
    if ! dpkg --print-foreign-architectures | grep -qx "$arch" && [[ " ${foreign[*]} " != *" $arch "* ]]; then
      foreign+=("$arch")
    fi
  fi
done
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run this once as root, then try again:" >&2
  for arch in "${foreign[@]}"; do echo "  sudo dpkg --add-architecture $arch" >&2; done
  [ ${#foreign[@]} -gt 0 ] && echo "  sudo apt-get update" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
for arch in "${foreign[@]}"; do dpkg --add-architecture "$arch"; done
if [ ${#foreign[@]} -gt 0 ]; then
  # The new architecture's package lists are needed to install anything of it.
  apt-get update -qq
else
  apt-get update -qq || true
fi
apt-get install -y -qq "${missing[@]}"
