#!/usr/bin/env bash
# Installs and builds, then starts the engine in a private session with its own HOME (the
# engine copies the sample macro file there on its first start), runs the sample macro with the
# command-line program (`quavrel -p 42 Hello`) and shows what it printed and its exit status,
# asks the engine to quit and shows what it logged.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
ENGINE="$PWD/$BUILD_DIR/bin/quavrel-engine"
QUAVREL="$PWD/$BUILD_DIR/bin/quavrel"
ROOT="$(mktemp -d /tmp/quavrel-run-XXXXXX)"
trap 'rm -rf "$ROOT"' EXIT
export HOME="$ROOT/home" XDG_CONFIG_HOME="$ROOT/config" XDG_DATA_HOME="$ROOT/data" \
       XDG_STATE_HOME="$ROOT/state" XDG_CACHE_HOME="$ROOT/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/com.tollmere.quavrel"
# Log the engine's start and stop steps and each macro it runs, not only its own summary lines.
cat > "$XDG_CONFIG_HOME/com.tollmere.quavrel/com.tollmere.quavrel.engine.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Debug</key>
  <string>EngineServices engine HExecuteActionListEntry</string>
</dict>
</plist>
PLIST
dbus-run-session -- bash -c '
  engine="$0" quavrel="$1"
  "$engine" --desktop=simulated &
  pid=$!
  # The engine hears requests once it has finished launching; one sent before that goes unanswered.
  for _ in $(seq 300); do
    grep -qF "Quavrel Engine started (pid $pid)" "$XDG_STATE_HOME/Quavrel/Engine.log" 2>/dev/null && break
    sleep 0.1
  done
  output=$("$quavrel" -p 42 Hello)
  status=$?
  echo "quavrel -p 42 Hello exited with status $status and printed: \"$output\""
  # Quit once nothing runs any more.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=com.tollmere.quavrel.engine /com/tollmere/quavrel/engine \
      com.tollmere.quavrel.engine.Executing 2>/dev/null | grep -q "boolean true" || break
    sleep 0.1
  done
  kill -TERM "$pid"
  wait "$pid"
  echo "quavrel-engine exited with status $?"
' "$ENGINE" "$QUAVREL"
echo "--- Engine.log ---"
cat "$XDG_STATE_HOME/Quavrel/Engine.log"
