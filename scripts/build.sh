#!/usr/bin/env bash
# Installs the packages, configures (scripts/configure.sh) and builds everything into build/ (or
# $QV_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/configure.sh
cmake --build "${QV_BUILD_DIR:-build}" -j "$(nproc)"
