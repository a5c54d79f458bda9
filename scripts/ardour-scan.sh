#!/usr/bin/env bash
# Lets a real host index the Linux plug-in: Ardour 7's VST2 scanner loads
# dist/linux/Morrowvantage.so in a process of its own, asks it for what a
# DAW shows in its plug-in list, and writes an XML cache file
# (~/.cache/ardour7/vst/<hash>-x64.v2i). This checks the scanner's exit code
# and that file.
#
#   scripts/ardour-scan.sh [plugin.so]
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

plugin=$(realpath -m "${1:-dist/linux/Morrowvantage.so}")
scanner=/usr/lib/ardour7/ardour-vst-scanner
full_name="VARNHOLME - Morrowvantage - 20260721"

[ -x "$scanner" ] || { echo "FAIL: $scanner is missing (install ardour, scripts/setup.sh)"; exit 1; }
[ -f "$plugin" ] || { echo "FAIL: $plugin does not exist (build the linux preset first)"; exit 1; }

home=$(mktemp -d "${TMPDIR:-/tmp}/mv-ardour.XXXXXX")
trap 'rm -rf "$home"' EXIT

status=0
HOME=$home XDG_CACHE_HOME=$home/.cache LD_LIBRARY_PATH=/usr/lib/ardour7 \
  timeout 60 "$scanner" -v -f "$plugin" >"$home/scan.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  cat "$home/scan.log"
  echo "FAIL: the scanner exited with $status"
  exit 1
fi

mapfile -t caches < <(find "$home/.cache" -name '*.v2i' -type f 2>/dev/null)
if [ ${#caches[@]} -ne 1 ]; then
  cat "$home/scan.log"
  echo "FAIL: expected one scanner cache file, found ${#caches[@]}"
  exit 1
fi
info=$(grep -o '<VST2Info [^>]*>' "${caches[0]}")
if [ "$(grep -c . <<<"$info")" -ne 1 ]; then
  cat "${caches[0]}"
  echo "FAIL: expected one plug-in in the scanner's report"
  exit 1
fi

attr() { sed -n "s/.* $1=\"\\([^\"]*\\)\".*/\\1/p" <<<"$info"; }

failures=0
expect() {  # name actual expected
  if [ "$2" = "$3" ]; then
    echo "ok:   $1 = $2"
  else
    echo "FAIL: $1 = '$2', expected '$3'"
    failures=$((failures + 1))
  fi
}

name=$(attr name)
# A host may cut the name to the interface's 32-byte buffer.
if [ "$name" = "$full_name" ] || { [ ${#name} -ge 31 ] && [ "${full_name#"$name"}" != "$full_name" ]; }; then
  echo "ok:   name = $name"
else
  echo "FAIL: name = '$name', expected '$full_name' or its cut form"
  failures=$((failures + 1))
fi
expect creator "$(attr creator)" VARNHOLME
expect "unique ID" "$(attr id)" 6248
expect inputs "$(attr n_inputs)" 2
expect outputs "$(attr n_outputs)" 2
expect "has editor" "$(attr has_editor)" 1
expect "is instrument" "$(attr is_instrument)" 0

if [ $failures -ne 0 ]; then
  cat "$home/scan.log"
  exit 1
fi
