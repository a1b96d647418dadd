#!/usr/bin/env bash
# Installs the packages and configures build/ (or $QV_BUILD_DIR). A folder configured already
# keeps its settings but for the build type and -Werror: the build configures itself again when
# a CMake file changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
# One build type for developers' builds and CI's, so that CI on a machine that built the same tree
# compiles nothing again: ccache serves it every object. No debug information: it makes the
# build folder ten times larger. QV_BUILD_TYPE=RelWithDebInfo gives a folder with it.
BUILD_TYPE="${QV_BUILD_TYPE:-Release}"
# Any compiler warning fails the build, in CI and, with the same flags so that both share ccache's
# objects, in a developer's build (QV_WERROR=OFF there only prints them).
WERROR="${QV_WERROR:-ON}"
if [ -n "${CI:-}" ]; then
  WERROR=ON
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DQV_WERROR="$WERROR"
elif ! grep -qx "CMAKE_BUILD_TYPE:STRING=$BUILD_TYPE" "$BUILD_DIR/CMakeCache.txt" ||
     ! grep -qx "QV_WERROR:BOOL=$WERROR" "$BUILD_DIR/CMakeCache.txt"; then
  cmake "$BUILD_DIR" -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DQV_WERROR="$WERROR"
fi
