#!/usr/bin/env bash
# The list of the screens' core files takes each name's .cpp and .h, and a
# name with neither file stops the configuration, naming it.
#   core_screen_files.sh <core_screen_files.cmake>
set -u
module="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/screens/S"
touch "$root/screens/S/Both.cpp" "$root/screens/S/Both.h" "$root/screens/S/OnlyHeader.h"
run() {
  cat >"$root/run.cmake" <<END
include("$module")
set(files modules/Kept.cpp)
zyv_core_screen_files(files "$root" $*)
message(STATUS "files=\${files}")
END
  cmake -P "$root/run.cmake" 2>&1
}
status=0
out="$(run S/Both S/OnlyHeader)" || { echo "a list of existing names failed: $out"; status=1; }
grep -qF "files=modules/Kept.cpp;screens/S/Both.cpp;screens/S/Both.h;screens/S/OnlyHeader.h" <<<"$out" ||
  { echo "wrong files: $out"; status=1; }
for name in S/Bothe S/both s/Both S/Both.cpp; do
  out="$(run S/Both "$name")" && { echo "the misspelt name $name passed: $out"; status=1; }
  grep -qF "screens/$name.cpp" <<<"$out" || { echo "the misspelt name $name is not named: $out"; status=1; }
done
[ "$status" -eq 0 ] && echo "core screen files: ok"
exit "$status"
