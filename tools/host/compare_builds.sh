#!/usr/bin/env bash
# Runs mvhost of the native build and of the windows build on the plug-in
# beside each and shows where what a host sees differs. Both builds must
# answer alike; only the file name may differ.
#
#   tools/host/compare_builds.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 NATIVE_BUILD_DIR WINDOWS_BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
native=$(cd "$1/bin" && pwd)
windows=$(cd "$2/bin" && pwd)

# Everything but the first line (the file name); wine writes CR LF.
native_out=$(cd "$native" && ./mvhost Morrowvantage.so | tail -n +2)
windows_out=$(cd "$windows" && "$here/../../scripts/wine-run.sh" mvhost.exe Morrowvantage.dll |
  tr -d '\r' | tail -n +2)

if diff -u --label native <(printf '%s\n' "$native_out") \
        --label windows <(printf '%s\n' "$windows_out"); then
  echo "native and windows builds answer alike"
fi
