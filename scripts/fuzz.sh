#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, AddressSanitizer and
# UBSan, stopping on the first report) and runs each from its seed corpus
# in fuzz/corpus/<target> for a while, on one or more workers. The inputs it
# finds stay in build/fuzz/corpus/<target>; an input that breaks something
# is written to build/fuzz/findings/ and fails the run.
#
#   scripts/fuzz.sh [seconds] [workers]     (default: 60 s, 1 worker)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}
workers=${2:-1}
bash scripts/setup.sh test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
parallel=()
[ "$workers" -gt 1 ] && parallel=(-fork="$workers")
mkdir -p build/fuzz/findings
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  found=build/fuzz/corpus/$target
  mkdir -p "$found"
  echo "=== $target: $seconds s on $workers worker(s)"
  build/fuzz/bin/"$target" "${parallel[@]}" -max_total_time="$seconds" -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$target-" "$found" "$seeds"
done
