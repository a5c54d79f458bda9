#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 / Ubuntu.
# As root it installs the missing packages with apt-get; otherwise it names them.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config clang-format-14 python3
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 xvfb xauth fonts-liberation
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcairo2-dev libx11-dev libxtst-dev libfontconfig-dev libpng-dev libstb-dev
  ardour
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
