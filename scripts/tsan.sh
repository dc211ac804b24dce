#!/usr/bin/env bash
# Builds the banded report's tests with ThreadSanitizer (the QX_TSAN option) into
# build-tsan/ (or $QX_TSAN_BUILD_DIR) and runs the tests of background preparation
# under it: any data race reported fails the run (exit code 66). QX_TSAN_FILTER picks
# other tests; QX_TEST_DRIVER and the QX_PG_* variables choose the engine as for ctest.
# Qt's libraries are not built for the sanitizer; scripts/tsan.supp says how what Qt
# does under its own locks is kept out of the reports (the test programs leave out
# Qt's pooled worker threads, tests/support/test_main.cpp). Everything Qt's code
# allocates, copies and frees stays in view: one of the tests runs a race planted on a
# text shared by a run and its window in a program of its own, with these settings,
# and fails unless the sanitizer reports it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QX_TSAN_BUILD_DIR:-build-tsan}
LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER="
if [ "${QX_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null 2>&1; then LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQX_TSAN=ON $LAUNCHER >/dev/null
cmake --build "$BUILD_DIR" --target visualreport_tests
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
"$BUILD_DIR/tests/visualreport_tests" --gtest_filter="${QX_TSAN_FILTER:-VisualReportBackground.*}"
