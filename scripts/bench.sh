#!/usr/bin/env bash
# Builds the native plug-in for speed and runs the benchmarks, each of which
# reports the plug-in's cost against a baseline measured in the same run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_BUILD_BENCH=ON \
  -DMV_BUILD_TESTS=OFF -DMV_COPY_TO_DIST=OFF
cmake --build build/bench --target process_bench frame_bench
build/bench/bin/process_bench "$@"
bash scripts/xvfb-run.sh build/bench/bin/frame_bench "$@"
