#!/usr/bin/env bash
# Configures and builds into build/ (or $QX_BUILD_DIR); `scripts/build.sh TARGET...`
# builds only those targets. QX_CCACHE=1 builds through ccache (for developers' many trees).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QX_BUILD_DIR:-build}
LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER="
if [ "${QX_CCACHE:-0}" = 1 ] && command -v ccache >/dev/null 2>&1; then LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
# QX_WERROR=1 (the test command sets it) makes any compiler warning fail the build.
WERROR=OFF
if [ "${QX_WERROR:-0}" = 1 ]; then WERROR=ON; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $LAUNCHER -DCMAKE_COMPILE_WARNING_AS_ERROR=$WERROR >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$BUILD_DIR" --target "$@"
else
  cmake --build "$BUILD_DIR"
fi
