#!/usr/bin/env bash
# Builds both plug-ins and runs the main job: our command-line host loads
# each built plug-in, the Linux one natively and the Windows one under wine.
#
# Each also paints the editor after a few seconds of a musical test signal
# into build/pictures/<platform>-editor.png.
#
#   scripts/run.sh [mvhost options...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
bash scripts/build.sh linux windows

host=build/linux/bin/mvhost
host_exe=build/windows/bin/mvhost.exe
for f in "$host" "$host_exe"; do
  if [ ! -x "$f" ]; then
    echo "run.sh: $f was not built (the mvhost target of tools/host/ is missing)" >&2
    exit 1
  fi
done

mkdir -p build/pictures
echo "== $host dist/linux/Morrowvantage.so --render build/pictures/linux-editor.png $*"
"$host" dist/linux/Morrowvantage.so --render build/pictures/linux-editor.png "$@"
echo "== wine $host_exe dist\\windows\\Morrowvantage.dll --render build\\pictures\\windows-editor.png $*"
scripts/wine-run.sh "$host_exe" 'dist\windows\Morrowvantage.dll' --render 'build\pictures\windows-editor.png' "$@"
