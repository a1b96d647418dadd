#!/usr/bin/env bash
# Installs, builds, starts the engine in a private session with its own HOME, runs the sample
# macro through a qvtrigger link, asks the engine to quit and shows what it logged.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
ENGINE="$PWD/$BUILD_DIR/Source/Engine/quavrel-engine"
ROOT="$(mktemp -d /tmp/quavrel-run-XXXXXX)"
trap 'rm -rf "$ROOT"' EXIT
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" XDG_DATA_HOME="$ROOT/data" \
       XDG_STATE_HOME="$ROOT/state" XDG_CACHE_HOME="$ROOT/cache"
mkdir -p "$HOME"
dbus-run-session -- bash -c '
  "$0" --desktop=simulated &
  pid=$!
  sleep 2
  url="qvtrigger://macro=Hello&value=42"
  if "$0" --open-url "$url"; then
    echo "quavrel-engine --open-url $url: the engine ran the macro Hello"
  else
    echo "quavrel-engine --open-url $url failed"
  fi
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
  echo "quavrel-engine exited with status $?"
' "$ENGINE"
echo "--- Engine.log ---"
cat "$XDG_STATE_HOME/Quavrel/Engine.log"
