#!/usr/bin/env bash
# Builds the plug-in for speed and runs the benchmarks, each of which reports
# the plug-in's cost against a baseline measured in the same run.
#
#   scripts/bench.sh [benchmark options]             the native plug-in
#   scripts/bench.sh --windows [benchmark options]   the Windows DLL, under wine
#                                                    (window frames under Xvfb)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DMV_BUILD_BENCH=ON -DMV_BUILD_TESTS=OFF
  -DMV_COPY_TO_DIST=OFF)

if [ "${1:-}" = --windows ]; then
  shift
  source_dir=$(bash scripts/benchmark-source.sh)
  cmake -S . -B build/bench-windows "${options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DMV_BENCHMARK_SOURCE_DIR="$source_dir"
  cmake --build build/bench-windows --target process_bench frame_bench analysis_bench editor_cpu_bench
  MV_RUN_TIMEOUT=600 scripts/wine-run.sh build/bench-windows/bin/process_bench.exe "$@"
  MV_RUN_TIMEOUT=600 scripts/wine-run.sh build/bench-windows/bin/analysis_bench.exe "$@"
  MV_RUN_TIMEOUT=600 scripts/xvfb-wine-run.sh build/bench-windows/bin/frame_bench.exe "$@"
  MV_RUN_TIMEOUT=600 scripts/xvfb-wine-run.sh build/bench-windows/bin/editor_cpu_bench.exe "$@"
  exit
fi

cmake -S . -B build/bench "${options[@]}"
cmake --build build/bench --target process_bench frame_bench thin_line_bench analysis_bench \
  editor_cpu_bench
build/bench/bin/process_bench "$@"
build/bench/bin/thin_line_bench "$@"
build/bench/bin/analysis_bench "$@"
bash scripts/xvfb-run.sh build/bench/bin/frame_bench "$@"
bash scripts/xvfb-run.sh build/bench/bin/editor_cpu_bench "$@"
