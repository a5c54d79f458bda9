#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of
# it with the repository's .clang-format, and names the files that do.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# One version of clang-format, so that every machine formats alike.
format=clang-format-14

unformatted=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')

if [ ${#unformatted[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (run $format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "all C++ files formatted"
