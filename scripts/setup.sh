#!/usr/bin/env bash
# Installs what building and running need, or also what testing adds (the
# arm64 cross build among it), on Debian 12 / Ubuntu.
#
#   scripts/setup.sh [build|test]     (default: test, both sets)
#
# With nothing missing it does nothing and needs no root. As root it installs
# the missing packages with apt-get; otherwise it prints the line that
# installs them and exits 1.
set -euo pipefail

# Building both plug-ins and mvhost, and running them natively.
build_packages=(
  cmake ninja-build g++ make pkg-config
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  libcairo2-dev libxcb1-dev libxcb-shm0-dev libx11-dev libfontconfig-dev libpng-dev fonts-liberation
  libsndfile1-dev libcxxopts-dev zlib1g-dev libz-mingw-w64-dev
)

# What the tests add: the Windows build's tests under wine, window tests
# under Xvfb, GoogleTest, Google Benchmark (and dpkg-dev, which unpacks its
# source package for the Windows benchmarks), stb_image to read mvhost's
# pictures back, the fuzz targets (clang with libFuzzer, and llvm's coverage
# tools for what they reach), a real host's scanner, and the format and
# include checks.
test_packages=(
  wine wine64 xvfb xauth clang-format-14 python3 clang libclang-rt-14-dev llvm
  libgtest-dev libgmock-dev googletest libbenchmark-dev dpkg-dev libxtst-dev libstb-dev
  ardour
)

# The linux-arm64 build and its tests under qemu-user: Debian's cross
# compiler and the arm64 multiarch forms of the Linux build's libraries
# (their versions must match the installed amd64 ones, which apt-get
# upgrades with them where needed).
arm64_packages=(
  g++-aarch64-linux-gnu qemu-user
  libcairo2-dev:arm64 libxcb1-dev:arm64 libxcb-shm0-dev:arm64 libx11-dev:arm64
  libfontconfig-dev:arm64 libpng-dev:arm64 libsndfile1-dev:arm64 zlib1g-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libxtst-dev:arm64
)

set_name=${1:-test}
case $set_name in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}" "${arm64_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [build|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

add_arm64=
if [[ " ${missing[*]}" == *:arm64* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  add_arm64=1
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages for the $set_name set: ${missing[*]}" >&2
  if [ -n "$add_arm64" ]; then
    echo "Install them with: sudo dpkg --add-architecture arm64 && sudo apt-get update &&" \
      "sudo apt-get install -y ${missing[*]}" >&2
  else
    echo "Install them with: sudo apt-get install -y ${missing[*]}" >&2
  fi
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
[ -z "$add_arm64" ] || dpkg --add-architecture arm64
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
