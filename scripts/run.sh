#!/usr/bin/env bash
# Builds both plug-ins and runs the main job: our command-line host loads
# each built plug-in, the Linux one natively and the Windows one under wine.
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

echo "== $host dist/linux/Morrowvantage.so $*"
"$host" dist/linux/Morrowvantage.so "$@"
echo "== wine $host_exe dist\\windows\\Morrowvantage.dll $*"
scripts/wine-run.sh "$host_exe" 'dist\windows\Morrowvantage.dll' "$@"
