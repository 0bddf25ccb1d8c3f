#!/usr/bin/env bash
# Checks C++ sources against .clang-format: the files given, or every tracked
# .cpp/.h of the project. Prints the files that drift and exits 1 if any do.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
drift=()
for f in "${files[@]}"; do
  clang-format --style=file:"$root/.clang-format" --dry-run --Werror "$f" >/dev/null 2>&1 || drift+=("$f")
done
if ((${#drift[@]})); then
  echo "Mise en forme à revoir (clang-format -i) :"
  printf '  %s\n' "${drift[@]}"
  exit 1
fi
echo "Mise en forme : ${#files[@]} fichiers conformes"
