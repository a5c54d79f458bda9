#!/usr/bin/env bash
# Runs a Windows program under wine 64-bit, headless, in the project's own
# wine prefix, and passes its exit code through. CMake uses it as the
# emulator of the windows build, so ctest runs the .exe tests with it.
#
#   wine-run.sh <program.exe> [args...]
#   wine-run.sh --init          only make sure the prefix exists
#
# Environment:
#   MV_RUN_TIMEOUT   seconds before the run is killed (default 120)
#   MV_WINE_DISPLAY  1: keep $DISPLAY and use the window prefix (see
#                    xvfb-wine-run.sh); otherwise no X server is touched
#   MV_WINEPREFIX    the prefix to use (default build/wineprefix, or
#                    build/wineprefix-x11 with MV_WINE_DISPLAY=1)
#   MV_WINE_TERMINAL 1: the program runs in the terminal's foreground, so
#                    that wine's console reads the terminal and hands a
#                    Ctrl-C typed there to the program
#
# Runs with and without a display never share a prefix: wine's desktop
# process takes its graphics driver from whoever starts it first, and a
# desktop left over from a dead Xvfb would break the next window run. Window
# runs therefore take their prefix one at a time and stop its wineserver
# when they end.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
display_mode=${MV_WINE_DISPLAY:-0}

if [ "$display_mode" = 1 ]; then
  default_prefix=$root/build/wineprefix-x11
else
  default_prefix=$root/build/wineprefix
  unset DISPLAY WAYLAND_DISPLAY
fi
export WINEPREFIX=${MV_WINEPREFIX:-$default_prefix}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

die() { echo "wine-run: $*" >&2; exit 125; }

command -v wine >/dev/null || die "wine is not installed (run scripts/setup.sh)"

ready=$WINEPREFIX/.mv-ready
lock=$WINEPREFIX.lock

# Makes the prefix on first use. Concurrent first runs wait on the lock and
# find it made. The caller holds fd 8 locked.
make_prefix() {
  [ -f "$ready" ] && return 0
  local log=$WINEPREFIX.init.log
  # Only a half-made prefix of our own is replaced, never someone's other one.
  if [ -d "$WINEPREFIX" ] && [ -n "$(ls -A "$WINEPREFIX")" ] && [ ! -f "$WINEPREFIX/.mv-prefix" ]; then
    die "$WINEPREFIX exists and was not made by this script; remove it or set MV_WINEPREFIX"
  fi
  echo "wine-run: creating wine prefix $WINEPREFIX (once, about 10 s)" >&2
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX" && touch "$WINEPREFIX/.mv-prefix"
  {
    timeout 300 wineboot -i &&
      timeout 120 wineserver -w &&
      timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
        /v 'Courier New' /t REG_SZ /d 'Liberation Mono' /f &&
      timeout 60 wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
        /v 'Arial' /t REG_SZ /d 'Liberation Sans' /f &&
      timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' \
        /v Managed /t REG_SZ /d N /f &&
      timeout 120 wineserver -w
  } >"$log" 2>&1 8>&-
  local rc=$?
  if [ $rc -ne 0 ]; then
    cat "$log" >&2
    WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
    die "creating the prefix failed (exit $rc)"
  fi
  touch "$ready"
}

mkdir -p "$(dirname "$WINEPREFIX")"
exec 8>"$lock"
if [ "$display_mode" = 1 ]; then
  # One window run at a time: fd 8 stays locked until this script ends.
  flock -x 8 || die "cannot lock $lock"
  make_prefix
  # A wineserver left by a killed run would hold a desktop of a dead display.
  wineserver -k 2>/dev/null 8>&-
else
  if [ ! -f "$ready" ]; then
    flock -x 8 || die "cannot lock $lock"
    make_prefix
  fi
  exec 8>&-
fi

if [ "${1:-}" = --init ]; then
  exit 0
fi
[ $# -ge 1 ] || die "usage: wine-run.sh <program.exe> [args...]"

limit=${MV_RUN_TIMEOUT:-120}
# timeout puts wine in a process group of its own, which a terminal's
# input does not reach, unless asked to stay in the foreground.
foreground=()
if [ "${MV_WINE_TERMINAL:-0}" = 1 ]; then
  foreground=(--foreground)
fi
# Wine's processes must not inherit the lock (fd 8).
timeout "${foreground[@]}" -k 10 "$limit" wine "$@" 8>&-
rc=$?
if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
  echo "wine-run: $1 did not finish within ${limit} s; stopping wine" >&2
  wineserver -k 2>/dev/null 8>&-
elif [ "$display_mode" = 1 ]; then
  wineserver -k 2>/dev/null 8>&-
fi
exit $rc
