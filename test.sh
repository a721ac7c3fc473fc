#!/usr/bin/env bash
# Builds the program and runs every test offscreen. Installs what is missing.
#   ./test.sh [ctest arguments]          debug build in ./build
#   ./test.sh --asan [ctest arguments]   AddressSanitizer + UBSan build in ./build-asan
#   ./test.sh --sqlite-only [...]        without the tests on the PostgreSQL server
# The tests of logic run twice: on a SQLite file and, as <name>_pg, on a
# throwaway PostgreSQL server started here and stopped at the end.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
server=1
if [ "${1:-}" = "--sqlite-only" ]; then
  server=0
  shift
fi

scripts/ensure-packages.sh cmake g++ clang mold make qt6-base-dev qt6-charts-dev libqt6sql6-sqlite libpq-dev postgresql postgresql-contrib libgl-dev fonts-wqy-microhei \
  qt6-translations-l10n libfreexl-dev pkg-config poppler-utils sqlite3 libsqlite3-dev xvfb xdotool x11-utils \
  python3-xlrd libreoffice-calc-nogui

build=${BUILD_DIR:-build}
# The tests build with clang, whose precompiled headers load in a fraction of
# g++'s time, and link with mold: about three times faster than g++ and ld.
compiler=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold)
# The benchmark is built too, so that a change of the program's interfaces
# cannot leave ./bench.sh broken.
options=(-DCMAKE_BUILD_TYPE=Debug -DMEMBERPOS_SANITIZE=OFF -DMEMBERPOS_BENCH=ON)
if [ "${1:-}" = "--asan" ]; then
  shift
  build=${BUILD_DIR:-build-asan}
  options=(-DCMAKE_BUILD_TYPE=Debug -DMEMBERPOS_SANITIZE=ON -DMEMBERPOS_BENCH=OFF)
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer-leaks.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fi
cmake -S . -B "$build" "${compiler[@]}" "${options[@]}" >/dev/null
cmake --build "$build" -j2
export QT_QPA_PLATFORM=offscreen
if [ "$server" = 1 ]; then
  pgdir=$(mktemp -d /tmp/memberpos-test-pg.XXXXXX)
  # Stopped from wherever the script is by then (it ends in the build folder).
  trap '"$root"/scripts/test-server.sh stop "$pgdir"' EXIT
  MEMBERPOS_TEST_PG_SERVER=$(scripts/test-server.sh start "$pgdir")
  export MEMBERPOS_TEST_PG_SERVER
  cd "$build"
  ctest --output-on-failure -j2 "$@"
else
  cd "$build"
  ctest --output-on-failure -j2 -E '_pg$' "$@"
fi
