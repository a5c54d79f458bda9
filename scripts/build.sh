#!/usr/bin/env bash
# Configures and builds the given CMake presets (default: linux windows).
#
#   scripts/build.sh [--no-tests] [preset...]
#
# Presets: linux, windows, linux-asan, linux-tsan (see CMakePresets.json).
# Build folders are build/<preset>; the plug-ins land in dist/<platform>/.
# --no-tests builds the plug-in and mvhost only, which needs only the build
# set of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

configure=()
if [ "${1:-}" = --no-tests ]; then
  configure=(-DMV_BUILD_TESTS=OFF)
  shift
fi
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux windows)

for p in "${presets[@]}"; do
  echo "== configure $p"
  cmake --preset "$p" "${configure[@]}" >/dev/null
  echo "== build $p"
  cmake --build --preset "$p"
done
