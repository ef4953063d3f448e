#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of their own (build-asan) and runs
# the whole suite there: a use after free, a read past a buffer or undefined
# arithmetic stops the test that met it with the sanitizer's report.
# Usage: scripts/test-asan.sh [ctest arguments, e.g. -R menuform]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${KORVEL_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" "${launcher[@]}" >/dev/null
cmake --build build-asan --parallel "$jobs"
export QT_QPA_PLATFORM=offscreen
# Qt keeps some allocations until exit on purpose: leaks are not what this run looks for.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 900 "$@"
