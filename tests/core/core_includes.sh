#!/usr/bin/env bash
# The core's include scan refuses every spelling of a widget header or of a
# GUI-library file in a core file, names each one, and passes a core file
# that includes only what the core may see.
#   core_includes.sh <check_core_includes.cmake> <Qt Widgets include folder>
set -u
check="$1"
widgets="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

# A small tree: GUI-side files that a core file might reach, and core files.
mkdir -p "$root"/modules/{records,ui,listing,feature/gui} "$root"/screens/S "$root"/ui/S
touch "$root"/modules/ui/Sorry.h "$root"/modules/listing/ExportBox.h "$root"/modules/feature/gui/Helper.h \
  "$root"/screens/S/Window.h "$root"/ui/S/Ui_S.h "$root"/modules/records/Plain.h "$root"/screens/S/Rules.h

# core file | include line that must be refused
refused=(
  "modules/records/A1.cpp|#include <QtWidgets/QMessageBox>"
  "modules/records/A2.cpp|#include \"QtWidgets/QMessageBox\""
  "modules/records/A3.cpp|#include <QtWidgets>"
  "modules/records/A4.cpp|#include <QMessageBox>"
  "modules/records/A5.cpp|  #  include <qwidget.h>"
  "modules/records/A6.h|#include \"QApplication\""
  "modules/records/A7.cpp|#include \"modules/ui/Sorry.h\""
  "modules/records/A8.cpp|#include \"../ui/Sorry.h\""
  "modules/records/A9.cpp|#include <modules/listing/ExportBox.h>"
  "modules/records/B1.cpp|#include \"../listing/ExportBox.h\""
  "modules/feature/B2.cpp|#include \"gui/Helper.h\""
  "modules/records/B3.cpp|#include \"modules/feature/gui/Helper.h\""
  "modules/records/B4.cpp|#include \"modules/platform/gui/Prompter.h\""
  "screens/S/B5.cpp|#include \"Window.h\""
  "screens/S/B6.cpp|#include \"../../ui/S/Ui_S.h\""
)
# What a core file may include.
cat >"$root/modules/records/Clean.cpp" <<'EOF'
#include "modules/records/Plain.h"
#include "Plain.h"
#include "../records/Plain.h"
#include <QImage>
#include <QtGui/QPainter>
#include <QString>
#include <nlohmann/json.hpp>
// #include <QWidget> in a comment is no include
EOF
printf '#include "Rules.h"\n' >"$root/screens/S/Rules.cpp"

list="$root/core_files.txt"
{
  echo modules/records/Clean.cpp
  echo modules/records/Plain.h
  echo screens/S/Rules.cpp
  echo screens/S/Rules.h
} >"$list"
for row in "${refused[@]}"; do
  file="${row%%|*}"
  printf '// a core file\n%s\n' "${row#*|}" >"$root/$file"
  echo "$file" >>"$list"
done

out="$(cmake -DROOT="$root" -DCORE_FILES="$list" -DWIDGETS_DIR="$widgets" -DSTAMP="$root/stamp" -P "$check" 2>&1)"
rc=$?
status=0
[ "$rc" -ne 0 ] || { echo "the scan passed a tree with refused includes"; status=1; }
[ ! -e "$root/stamp" ] || { echo "the scan wrote its stamp on failure"; status=1; }
for row in "${refused[@]}"; do
  file="${row%%|*}"
  grep -qF "$file:2:" <<<"$out" || { echo "not refused: $file (${row#*|})"; status=1; }
done
! grep -qE "Clean.cpp|Rules.cpp" <<<"$out" || { echo "a clean core file was refused:"; echo "$out"; status=1; }

# The clean files alone pass, and leave the stamp the build waits for.
head -4 "$list" >"$root/clean.txt"
cmake -DROOT="$root" -DCORE_FILES="$root/clean.txt" -DWIDGETS_DIR="$widgets" -DSTAMP="$root/stamp" -P "$check" ||
  { echo "the clean core files were refused"; status=1; }
[ -e "$root/stamp" ] || { echo "no stamp after a clean scan"; status=1; }

[ "$status" -ne 0 ] && { echo "--- scan output:"; echo "$out"; exit 1; }
echo "core include scan: ok"
