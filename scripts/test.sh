#!/usr/bin/env bash
# Installs, builds and runs every test, on a private session bus, in a fresh HOME.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
SCRIPTS="$(pwd)/scripts"
# The tests' own bus configuration: the session bus starts on demand only the tests' own
# services, never the machine's portals, keyrings or other desktop services.
BUS=(dbus-run-session "--config-file=$(pwd)/Tests/Support/Bus/session.conf" --)
ROOT="$(mktemp -d "${TMPDIR:-/tmp}/quavrel-ci-XXXXXX")"
trap 'rm -rf "$ROOT"' EXIT
mkdir -p "$ROOT/home" "$ROOT/config" "$ROOT/data" "$ROOT/state" "$ROOT/cache" "$ROOT/tmp"
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" XDG_DATA_HOME="$ROOT/data" \
       XDG_STATE_HOME="$ROOT/state" XDG_CACHE_HOME="$ROOT/cache" TMPDIR="$ROOT/tmp" \
       QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
# The tests that are scripts; the test programs' tests (labelled "program", the screenshots'
# "screens") run below.
"${BUS[@]}" ctest -j "$(nproc)" --output-on-failure -LE '^(program|screens)$'
# Each test program whole, all its tests in one process, where state one test leaves behind shows;
# a test that fails there runs again alone, in a process of its own, which tells that state from a
# fault of the test's own.
"${BUS[@]}" bash "$SCRIPTS/run-test-programs.sh" .
