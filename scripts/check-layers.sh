#!/usr/bin/env bash
# Fails when an #include under src/ runs from a lower floor to a higher one.
# The floors, lowest first (docs/ARCHITECTURE.md draws them):
#   platform  app  print  setup  time  billing  views  shell
# A file may include its own floor and the floors below it; main.cpp may
# include anything. Besides:
# - src/platform includes nothing outside src/platform;
# - data modules (everything outside a forms/ folder, src/platform/ui and
#   src/shell) include no screen (forms/, platform/ui, shell) and no Qt
#   widget or print-support header.
#
#   scripts/check-layers.sh [repository] [Qt include folder ...]
# The Qt include folders (CMake passes those of Qt6::Widgets and
# Qt6::PrintSupport, as ;-lists) are where the widget headers are looked up;
# without them a fixed list is used.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
shift || true
cd "$root/src"

widget_headers=$(
  for d in $(printf '%s\n' "$@" | tr ';' '\n'); do
    for m in QtWidgets QtPrintSupport; do
      for w in "$d" "$d/$m"; do
        if [ "$(basename "$w")" = "$m" ] && [ -d "$w" ]; then ls "$w"; fi
      done
    done
  done | { grep -E '^Q[A-Za-z]*$' || true; } | sort -u | tr '\n' ' '
)
if [ -z "$widget_headers" ]; then
  widget_headers="QtWidgets QtPrintSupport QWidget QDialog QMainWindow QApplication QLabel QLineEdit QPushButton
    QComboBox QCheckBox QTableView QTableWidget QHeaderView QMessageBox QStyledItemDelegate QAbstractItemView
    QLayout QBoxLayout QVBoxLayout QHBoxLayout QGridLayout QFormLayout QPrinter QPrintDialog QPrintPreviewWidget"
fi

grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' . \
  | sed 's|^\./||' | awk -v widgets="$widget_headers" '
BEGIN {
  n = split("platform app print setup time billing views shell", order, " ")
  for (i = 1; i <= n; i++) floor[order[i]] = i
  split(widgets, w, /[[:space:]]+/)
  for (k in w) if (w[k] != "") widget[w[k]] = 1
  bad = 0
}
function screen(path) {
  return path ~ /(^|\/)forms\// || path ~ /^platform\/ui\// || path ~ /^shell\//
}
function fail(what) {
  print file ":" line ": " what ": " text
  bad = 1
}
{
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  if (file == "main.cpp") next
  mine = file; sub(/\/.*/, "", mine)
  if (!(mine in floor)) { fail("a folder that is no floor"); next }
  if (match(text, /"[^"]+"/)) {
    target = substr(text, RSTART + 1, RLENGTH - 2)
    theirs = target; sub(/\/.*/, "", theirs)
    if (target !~ /\//) theirs = ""
    if (theirs == "" && target ~ /\.moc$/) next
    if (!(theirs in floor)) { fail("an include that names no floor"); next }
    if (mine == "platform" && theirs != "platform") fail("the platform includes a floor above it")
    else if (floor[theirs] > floor[mine]) fail("includes a higher floor (" theirs " above " mine ")")
    if (!screen(file) && screen(target)) fail("a data module includes a screen")
  } else if (match(text, /<[^>]+>/)) {
    target = substr(text, RSTART + 1, RLENGTH - 2)
    base = target; sub(/^.*\//, "", base)
    if (!screen(file) && (base in widget || target ~ /^Qt(Widgets|PrintSupport)\//))
      fail("a data module includes a widget header")
  }
}
END {
  if (bad) print "The includes above run against the floors (docs/ARCHITECTURE.md)."
  exit bad
}'
