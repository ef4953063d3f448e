#!/usr/bin/env bash
# Builds and runs every test (QtTest executables under CTest, without a
# display). Every test program that opens a company runs a second time
# against a throwaway PostgreSQL cluster started here (in a temporary folder,
# Unix socket only, stopped on the way out), in parallel with the others;
# without PostgreSQL installed those runs skip and say why.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The program and the test programs; `cmake --build build` builds the
# benches as well.
cmake --build build --parallel "$(nproc)" --target korvel_tests
export QT_QPA_PLATFORM=offscreen
# The tests run under en_US.UTF-8, de_DE.UTF-8 and fr_FR.UTF-8 as well as C
# (CMakeLists.txt); scripts/locales.sh makes the ones the machine lacks.
. scripts/locales.sh
pgdir=""
shm=""
cleanup() {
  if [ -n "$pgdir" ]; then scripts/pg-cluster.sh stop "$pgdir"; rm -rf "$pgdir"; fi
  if [ -n "$shm" ]; then rm -rf "$shm"; fi
  cleanup_locales
}
trap cleanup EXIT
# The tests' own files (program folders, SQLite companies, the clusters some
# start of their own) and the test cluster in memory where there are 2 GB to
# spare: each SQLite commit waits for the disk to write it through, and the
# server's dropping of a copied company for the disk to have written its
# pages, neither of which a test needs; on a busy disk that was two thirds of
# a SQLite test program's time and a third of a server run's
# (bench/README.md). Open to every account, as /tmp is: some tests run a
# program as another account.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] \
   && [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -ge 2097152 ] 2>/dev/null \
   && shm=$(mktemp -d /dev/shm/korvel-tests.XXXXXX 2>/dev/null); then
  chmod 1777 "$shm"
  export TMPDIR="$shm"
fi
if [ -z "${KORVEL_TEST_PG:-}" ] && ls -d /usr/lib/postgresql/*/bin >/dev/null 2>&1; then
  pgdir=$(mktemp -d "${shm:-/tmp}/korvel-pg.XXXXXX")
  # The clusters tests start of their own copy the data folder made for
  # this one (initdb once for the run).
  export KORVEL_PG_DATA_COPY="$pgdir/data-copy"
  KORVEL_TEST_PG=$(scripts/pg-cluster.sh start "$pgdir")
  export KORVEL_TEST_PG
fi
# CTest starts the tests that took longest first, by the times it kept in
# the build folder; a new folder starts from the times of an earlier run
# kept with the sources (tests/ctest-costs.txt), so that no long test is
# left to start last while the other cores idle.
costs=build/Testing/Temporary/CTestCostData.txt
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp tests/ctest-costs.txt "$costs"
fi
# CTest's own time for each test, kept in sight: the ten slowest and the
# sum of all, after the run (a failed run too).
log=$(mktemp "${TMPDIR:-/tmp}/korvel-ctest.XXXXXX")
set +e
# Two tests more than cores: a test waits much of its time for the test
# server, a child program or a timer, and on 2 cores 4 at a time ended a
# sixth sooner than 2 (bench/README.md).
env "${testenv[@]}" ctest --test-dir build --output-on-failure --parallel "$(( $(nproc) + 2 ))" | tee "$log"
status=${PIPESTATUS[0]}
set -e
times=$(sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9]+\.[0-9]+) sec$/\2 \1/p' "$log")
rm -f "$log"
if [ -n "$times" ]; then
  echo
  echo "The ten slowest tests (seconds):"
  sort -rn <<<"$times" | head -n 10 | awk '{ printf "%9.2f  %s\n", $1, $2 }'
  awk '{ s += $1 } END { printf "%9.2f  all %d tests together\n", s, NR }' <<<"$times"
fi
exit "$status"
