#!/usr/bin/env bash
# Configures and builds the given CMake presets (default: linux windows).
#
#   scripts/build.sh [preset...]
#
# Presets: linux, windows, linux-asan, linux-tsan (see CMakePresets.json).
# Build folders are build/<preset>; the plug-ins land in dist/<platform>/.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux windows)

for p in "${presets[@]}"; do
  echo "== configure $p"
  cmake --preset "$p" >/dev/null
  echo "== build $p"
  cmake --build --preset "$p"
done
