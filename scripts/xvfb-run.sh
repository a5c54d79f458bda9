#!/usr/bin/env bash
# Runs a command under a private Xvfb server and passes its exit code through.
#
#   xvfb-run.sh [--depth 16|24] <command> [args...]   (24 bits a pixel unless told)
#
# xvfb-run -a picks the first display number without a lock file, so two of
# them starting at once can pick the same one. A machine-wide lock is held
# until the server is up (the command itself releases it), which makes the
# starts take turns while the runs still overlap.
set -uo pipefail

command -v xvfb-run >/dev/null || { echo "xvfb-run.sh: xvfb-run is not installed (run scripts/setup.sh)" >&2; exit 125; }
depth=24
if [ "${1:-}" = --depth ]; then
  depth=${2:-}
  shift 2 || true
fi
case $depth in 16|24) ;; *) echo "xvfb-run.sh: --depth takes 16 or 24" >&2; exit 125 ;; esac
[ $# -ge 1 ] || { echo "usage: xvfb-run.sh [--depth 16|24] <command> [args...]" >&2; exit 125; }

lock=${TMPDIR:-/tmp}/mv-xvfb-$(id -u).lock
exec 9>"$lock"
flock -x 9
exec xvfb-run -a -s "-screen 0 1280x1024x$depth -noreset" \
  bash -c 'flock -u 9; exec 9>&-; exec "$@"' xvfb-run.sh "$@"
