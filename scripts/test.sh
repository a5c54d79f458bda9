#!/usr/bin/env bash
# Builds everything and runs every test: the native build, the Windows build
# under wine, the native build under AddressSanitizer and UBSan, the check of
# the plug-ins' exports and imports, and a scan by Ardour's plug-in scanner.
# Goes on after a failure, prints a summary, and exits non-zero if anything
# failed.
#
#   scripts/test.sh [preset...]     (default: linux windows linux-asan)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux windows linux-asan)

bash scripts/setup.sh || { echo "scripts/setup.sh failed" >&2; exit 1; }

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
    summary+=("$(printf 'PASS  %-28s %4ds' "$label" "$took")")
  else
    summary+=("$(printf 'FAIL  %-28s %4ds  (exit %d)' "$label" "$took" "$rc")")
    failed=1
  fi
  return $rc
}
skip() {
  summary+=("$(printf 'SKIP  %-28s        (%s)' "$1" "$2")")
  failed=1
}

for p in "${presets[@]}"; do
  if step "configure $p" cmake --preset "$p" && step "build $p" cmake --build --preset "$p"; then
    built+="$p "
    if [ "$p" = windows ]; then
      # Make the wine prefix before the tests start their clocks.
      scripts/wine-run.sh --init || true
    fi
    step "test $p" ctest --preset "$p"
  else
    skip "test $p" "not built"
  fi
done

checked=()
[[ $built == *" linux "* ]] && checked+=(linux)
[[ $built == *" windows "* ]] && checked+=(windows)
if [ ${#checked[@]} -gt 0 ]; then
  step "exports and imports" scripts/check-binaries.sh "${checked[@]}"
fi
if [[ $built == *" linux "* ]]; then
  step "Ardour scan" scripts/ardour-scan.sh
fi

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ $failed -eq 0 ]; then
  echo "all passed"
else
  echo "SOME STEPS FAILED"
fi
exit $failed
