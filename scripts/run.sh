#!/usr/bin/env bash
# Builds both plug-ins and runs them in mvhost, our command-line host: the
# Linux one natively and the Windows one under wine (when wine is installed).
#
#   scripts/run.sh AUDIO_FILE [mvhost options...]
#       runs the file through each plug-in at its own sample rate, prints the
#       meter's summary, writes the output to build/run/ and the meter's
#       picture after the last block to build/pictures/ (the Windows host
#       reads WAV only)
#   scripts/run.sh [mvhost options...]
#       shows what a host sees of each plug-in and paints its editor after a
#       few seconds of a musical test signal into
#       build/pictures/<platform>-editor.png
#
# Needs only the build set of scripts/setup.sh.
set -euo pipefail
# The audio file is named from the caller's folder; the rest runs from the
# repository's root.
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  audio_file=$(realpath -m -- "$1")
  shift
  set -- "$audio_file" "$@"
fi
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh build
bash scripts/build.sh --no-tests linux windows

host=build/linux/bin/mvhost
host_exe=build/windows/bin/mvhost.exe
for f in "$host" "$host_exe"; do
  if [ ! -x "$f" ]; then
    echo "run.sh: $f was not built (the mvhost target of tools/host/ is missing)" >&2
    exit 1
  fi
done
have_wine=0
command -v wine >/dev/null && have_wine=1

# A path as the Windows host takes it: wine's drive Z: is the root.
windows_path() {
  local path=${1//\//\\}
  [[ $1 == /* ]] && path=Z:$path
  printf '%s' "$path"
}

run_file() {
  local input=$1 name
  shift
  name=$(basename "${input%.*}")
  local extension=${input##*.}
  mkdir -p build/run build/pictures
  local output=build/run/$name-linux.$extension picture=build/pictures/$name-linux.png
  echo "== $host dist/linux/Morrowvantage.so --input $input --output $output --render $picture $*"
  "$host" dist/linux/Morrowvantage.so --input "$input" --output "$output" --render "$picture" "$@"
  if [ $have_wine = 0 ]; then
    echo "== the Windows plug-in was not run: wine is not installed (scripts/setup.sh test)"
  elif [ "${extension,,}" != wav ]; then
    echo "== the Windows plug-in was not run: its host reads WAV files only"
  else
    output=build/run/$name-windows.wav picture=build/pictures/$name-windows.png
    echo "== wine $host_exe dist\\windows\\Morrowvantage.dll --input $input --output $output --render $picture $*"
    MV_RUN_TIMEOUT=${MV_RUN_TIMEOUT:-3600} scripts/wine-run.sh "$host_exe" 'dist\windows\Morrowvantage.dll' --input "$(windows_path "$input")" \
      --output "$(windows_path "$output")" --render "$(windows_path "$picture")" "$@"
  fi
}

run_demonstration() {
  mkdir -p build/pictures
  echo "== $host dist/linux/Morrowvantage.so --render build/pictures/linux-editor.png $*"
  "$host" dist/linux/Morrowvantage.so --render build/pictures/linux-editor.png "$@"
  if [ $have_wine = 0 ]; then
    echo "== the Windows plug-in was not run: wine is not installed (scripts/setup.sh test)"
    return
  fi
  echo "== wine $host_exe dist\\windows\\Morrowvantage.dll --render build\\pictures\\windows-editor.png $*"
  scripts/wine-run.sh "$host_exe" 'dist\windows\Morrowvantage.dll' --render 'build\pictures\windows-editor.png' "$@"
}

if [ $# -gt 0 ] && [[ $1 != -* ]]; then
  run_file "$@"
else
  run_demonstration "$@"
fi
