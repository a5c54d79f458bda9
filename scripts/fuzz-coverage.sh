#!/usr/bin/env bash
# What the fuzz targets reach: builds them with clang's source-based coverage
# (the fuzz-coverage preset, without sanitizers), runs every input of their
# seeds (fuzz/corpus/<target>) and of what the fuzzer found
# (build/fuzz/corpus/<target>) once, and prints the product's coverage by
# file and every product function that no input reached.
#
#   scripts/fuzz-coverage.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh test
cmake --preset fuzz-coverage >/dev/null
cmake --build --preset fuzz-coverage
out=build/fuzz-coverage
rm -f "$out"/*.profraw
objects=()
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  found=build/fuzz/corpus/$target
  mkdir -p "$found"
  LLVM_PROFILE_FILE="$out/$target.profraw" "$out/bin/$target" -runs=0 -max_len=4096 \
    "$seeds" "$found" >/dev/null 2>&1
  objects+=(-object "$out/bin/$target")
done
llvm-profdata merge -o "$out/fuzz.profdata" "$out"/*.profraw
# Product code only: not the targets, the host, the tests, the benchmarks or
# the system's headers.
not_product="^($PWD/(fuzz|tools|tests|bench)/|/usr/)"
coverage=(-instr-profile="$out/fuzz.profdata" "-ignore-filename-regex=$not_product" "${objects[@]:1}")
llvm-cov report "${coverage[@]}"
# A function counts as reached when any of its copies (inline, template, one
# per target) ran.
llvm-cov export -format=lcov "${coverage[@]}" |
  awk '/^SF:/ { file = substr($0, 4) }
       /^FN:/ { s = substr($0, 4); c = index(s, ","); at[substr(s, c + 1)] = file ":" substr(s, 1, c - 1) }
       /^FNDA:/ { s = substr($0, 6); c = index(s, ","); runs[substr(s, c + 1)] += substr(s, 1, c - 1) }
       END { for (f in at) print runs[f] + 0 "\t" at[f] "\t" f }' |
  c++filt | sed "s|$PWD/||" >"$out/functions.txt"
awk -F'\t' '{ runs[$3] += $1; at[$3] = $2 }
            END { for (f in runs) if (runs[f] == 0) print at[f] "  " f }' "$out/functions.txt" |
  sort >"$out/unreached.txt"
echo
echo "Product functions no input reached ($out/unreached.txt):"
cat "$out/unreached.txt"
echo "$(wc -l <"$out/unreached.txt") of $(cut -f3 "$out/functions.txt" | sort -u | wc -l) product functions unreached"
