#!/usr/bin/env bash
# Checks what the built plug-ins show a host's loader:
#  - dist/windows/Morrowvantage.dll exports exactly VSTPluginMain, main, MAIN
#    and imports only Windows system DLLs (no mingw runtime DLLs);
#  - dist/linux/Morrowvantage.so exports exactly the same three names;
#  - dist/linux-arm64/Morrowvantage.so is a 64-bit ARM shared object that
#    exports exactly the same three names.
#
#   scripts/check-binaries.sh [windows] [linux] [linux-arm64]
#                                       (default: windows and linux)
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export LC_ALL=C

want="MAIN VSTPluginMain main"
# DLLs every Windows installation has. Anything else (libgcc_s_seh-1,
# libstdc++-6, libwinpthread-1, ...) would be missing on a user's machine.
system_dlls='^(kernel32|user32|gdi32|gdiplus|ole32|oleaut32|msvcrt|ucrtbase|advapi32|shell32|shlwapi|comctl32|comdlg32|uxtheme|dwmapi|imm32|winmm|version|ws2_32|bcrypt|crypt32|ntdll|api-ms-win-[a-z0-9-]+)\.dll$'

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

check_windows() {
  local dll=dist/windows/Morrowvantage.dll dump
  [ -f "$dll" ] || { fail "$dll does not exist"; return; }
  dump=$(x86_64-w64-mingw32-objdump -p "$dll") || { fail "objdump cannot read $dll"; return; }

  local exports
  exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
                 on && /^[[:space:]]*$/ { exit }
                 on { print $NF }' <<<"$dump" | sort | xargs)
  if [ "$exports" = "$want" ]; then
    pass "$dll exports $exports"
  else
    fail "$dll exports '${exports}', expected '$want'"
  fi

  local imports bad=()
  imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | sort -u)
  [ -n "$imports" ] || { fail "$dll imports nothing (objdump output not understood?)"; return; }
  while read -r name; do
    [[ "${name,,}" =~ $system_dlls ]] || bad+=("$name")
  done <<<"$imports"
  if [ ${#bad[@]} -eq 0 ]; then
    pass "$dll imports only system DLLs: $(xargs <<<"$imports")"
  else
    fail "$dll imports non-system DLLs: ${bad[*]}"
  fi
}

# check_linux <dist folder> <machine as readelf names it>
check_linux() {
  local so=dist/$1/Morrowvantage.so machine exports
  [ -f "$so" ] || { fail "$so does not exist"; return; }
  machine=$(readelf -h "$so" | sed -n 's/^ *Machine: *//p') || { fail "readelf cannot read $so"; return; }
  if [ "$machine" = "$2" ]; then
    pass "$so is built for $machine"
  else
    fail "$so is built for '$machine', expected '$2'"
  fi
  exports=$(nm -D --defined-only "$so") || { fail "nm cannot read $so"; return; }
  exports=$(awk '{ print $NF }' <<<"$exports" | sort | xargs)
  if [ "$exports" = "$want" ]; then
    pass "$so exports $exports"
  else
    fail "$so exports '${exports}', expected '$want'"
  fi
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(windows linux)
for t in "${targets[@]}"; do
  case $t in
    windows) check_windows ;;
    linux) check_linux linux "Advanced Micro Devices X86-64" ;;
    linux-arm64) check_linux linux-arm64 AArch64 ;;
    *) echo "unknown target: $t" >&2; exit 2 ;;
  esac
done
[ $failures -eq 0 ]
