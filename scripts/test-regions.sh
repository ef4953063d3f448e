#!/usr/bin/env bash
# Runs every test program directly under de_DE.UTF-8 and fr_FR.UTF-8, as a
# developer in Germany or France runs one (the SQLite runs; CTest's own runs
# stay as CMakeLists.txt sets them). A program that runs longer than its
# limit counts as failed. Prints the programs that failed and where their
# output is, and exits non-zero when any did.
# Usage: scripts/test-regions.sh [tst_name ...]   (default: every program)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$(nproc)"
. scripts/locales.sh
trap cleanup_locales EXIT
out=$(mktemp -d /tmp/korvel-regions.XXXXXX)
if [ $# -gt 0 ]; then programs=("$@"); else
  mapfile -t programs < <(find build -maxdepth 1 -name 'tst_*' -type f -executable -printf '%f\n' | sort)
fi
for region in de_DE fr_FR; do
  printf '%s\n' "${programs[@]}" | sed "s/^/$region /"
done | xargs -P "$(nproc)" -L 1 sh -c '
  region=$0 program=$1 out='"$out"'
  env '"${testenv[*]:-}"' QT_QPA_PLATFORM=offscreen LANG=$region.UTF-8 LC_ALL=$region.UTF-8 \
    timeout 300 build/$program >"$out/$program.$region.log" 2>&1
  rc=$?
  [ $rc -eq 124 ] && echo "$program under $region: stopped after 300 s" >>"$out/failed"
  [ $rc -ne 0 ] && [ $rc -ne 124 ] && echo "$program under $region: failed" >>"$out/failed"
  true'
if [ -s "$out/failed" ]; then
  sort "$out/failed"
  echo "output: $out" >&2
  exit 1
fi
echo "every program passed under de_DE.UTF-8 and fr_FR.UTF-8"
rm -rf "$out"
