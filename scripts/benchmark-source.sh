#!/usr/bin/env bash
# Unpacks Google Benchmark's Debian source package into build/benchmark-src
# for the Windows benchmarks: Debian ships the library built for this machine
# only, so the cross build compiles it from these sources. apt-get fetches
# the package with a source list of its own under build/apt (the system's
# lists are not touched) and checks it against Debian's signed index.
# Prints the folder of the sources.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

version=$(dpkg-query -W -f='${Version}' libbenchmark-dev)
target=build/benchmark-src
if [ -f "$target/$version/CMakeLists.txt" ]; then
  echo "$PWD/$target/$version"
  exit 0
fi

apt_dir=$PWD/build/apt
mkdir -p "$apt_dir/lists/partial" "$target"
. /etc/os-release
echo "deb-src http://deb.debian.org/debian $VERSION_CODENAME main" >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
  -o "Dir::State::Lists=$apt_dir/lists")
apt-get "${apt_options[@]}" update -qq >&2
work=$(mktemp -d)
(cd "$work" && apt-get "${apt_options[@]}" source -qq "benchmark=$version" >&2)
rm -rf "${target:?}/$version"
mv "$work"/benchmark-*/ "$target/$version"
rm -rf "$work"
echo "$PWD/$target/$version"
