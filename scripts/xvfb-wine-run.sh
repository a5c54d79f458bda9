#!/usr/bin/env bash
# Runs a Windows program under wine with a private Xvfb display, for tests
# that open windows. Same arguments and environment as wine-run.sh.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export MV_WINE_DISPLAY=1
exec "$here/xvfb-run.sh" "$here/wine-run.sh" "$@"
