#!/usr/bin/env bash
# Installs the packages, configures and builds everything into build/ (or $QV_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
# Debug information makes the build folder over ten times larger; CI builds without it.
BUILD_TYPE="${QV_BUILD_TYPE:-RelWithDebInfo}"
if [ -n "${CI:-}" ] && [ -z "${QV_BUILD_TYPE:-}" ]; then
  BUILD_TYPE=Release
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
