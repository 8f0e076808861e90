#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are not installed yet.
# Packages of another architecture (name:arm64) need that architecture in dpkg;
# it is added first when it is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mapfile -t wanted < <(grep -v '^\s*#' "$here/packages.txt" | sed 's/\s.*//' | grep -v '^$')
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
