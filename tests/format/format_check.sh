#!/usr/bin/env bash
# The format check names a file that drifts from .clang-format and fails,
# and passes a file that follows it.
set -u
check="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
printf 'int  main( ){return 0;}\n' >"$dir/drift.cpp"
printf 'int main()\n{\n    return 0;\n}\n' >"$dir/tidy.cpp"
out="$("$check" "$dir/drift.cpp" "$dir/tidy.cpp")"
rc=$?
[ "$rc" -eq 1 ] || { echo "expected exit 1 on a drifting file, got $rc"; exit 1; }
grep -q "drift.cpp" <<<"$out" || { echo "drifting file not named: $out"; exit 1; }
! grep -q "tidy.cpp" <<<"$out" || { echo "tidy file named: $out"; exit 1; }
"$check" "$dir/tidy.cpp" >/dev/null || { echo "a tidy file failed the check"; exit 1; }
echo "format check: ok"
