#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the Windows build
# under wine, the 64-bit ARM build's unit, GUI-contract and lifecycle tests
# under qemu-user, the native build under AddressSanitizer and UBSan, the thread
# stress test under ThreadSanitizer, the fuzz targets, the check of
# the plug-ins' exports and imports, a scan by Ardour's plug-in scanner and
# the checks that every C++ file is formatted as .clang-format says and
# that no two units of the product include each other.
# Goes on after a failure, prints a summary, and exits non-zero if anything
# failed.
#
#   scripts/test.sh [preset...]     (default: linux windows linux-arm64 linux-asan linux-tsan fuzz;
#                                    linux-arm64 runs the unit, GUI-contract and lifecycle tests only,
#                                    linux-tsan builds and runs the thread stress test only,
#                                    fuzz runs each fuzz target for 30 s from its seeds)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux windows linux-arm64 linux-asan linux-tsan fuzz)

bash scripts/setup.sh test || { echo "scripts/setup.sh failed" >&2; exit 1; }

summary=()
failed=0
built=" "

# step <label> <command...>: runs one step and records its result and time.
step() {
  local label=$1 start=$SECONDS rc=0
  shift
  echo
  echo "=== $label"
  "$@" || rc=$?
  local took=$((SECONDS - start))
  if [ $rc -eq 0 ]; then
    summary+=("$(printf 'PASS  %-30s %4ds' "$label" "$took")")
  else
    summary+=("$(printf 'FAIL  %-30s %4ds  (exit %d)' "$label" "$took" "$rc")")
    failed=1
  fi
  return $rc
}
skip() {
  summary+=("$(printf 'SKIP  %-30s         (%s)' "$1" "$2")")
  failed=1
}

for p in "${presets[@]}"; do
  if step "configure $p" cmake --preset "$p" && step "build $p" cmake --build --preset "$p"; then
    built+="$p "
    if [ "$p" = windows ]; then
      # Make the wine prefixes (one for runs without a display, one for
      # window runs) before the tests start their clocks.
      scripts/wine-run.sh --init &
      MV_WINE_DISPLAY=1 scripts/wine-run.sh --init &
      wait
    fi
    step "test $p" ctest --preset "$p"
  else
    skip "test $p" "not built"
  fi
done

# The checks of the shipped binaries, for the plug-ins built in this run.
for platform in linux windows linux-arm64; do
  if [[ $built == *" $platform "* ]]; then
    step "exports and imports $platform" scripts/check-binaries.sh "$platform"
  elif [[ " ${presets[*]} " == *" $platform "* ]]; then
    skip "exports and imports $platform" "not built"
  fi
done
if [[ $built == *" linux "* ]]; then
  step "Ardour scan" scripts/ardour-scan.sh
elif [[ " ${presets[*]} " == *" linux "* ]]; then
  skip "Ardour scan" "not built"
fi

step "format" scripts/check-format.sh
step "include cycles" scripts/check-includes.py

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ $failed -eq 0 ]; then
  echo "all passed"
else
  echo "SOME STEPS FAILED"
fi
exit $failed
