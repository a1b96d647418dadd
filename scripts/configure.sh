#!/usr/bin/env bash
# Installs the packages and configures build/ (or $QV_BUILD_DIR). A folder configured already is
# left as it is: the build configures itself again when a CMake file changes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
# Debug information makes the build folder over ten times larger; CI builds without it.
BUILD_TYPE="${QV_BUILD_TYPE:-RelWithDebInfo}"
if [ -n "${CI:-}" ] && [ -z "${QV_BUILD_TYPE:-}" ]; then
  BUILD_TYPE=Release
fi
# CI fails on any compiler warning; a developer's build only prints them.
WERROR=OFF
if [ -n "${CI:-}" ]; then
  WERROR=ON
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DQV_WERROR="$WERROR"
fi
