#!/usr/bin/env bash
# Installs and builds, then starts the engine in a private session with its own HOME (the
# engine copies the sample macro file there on its first start), runs the sample macro through
# a qvtrigger link, asks the engine to quit and shows what it logged.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR="${QV_BUILD_DIR:-build}"
ENGINE="$PWD/$BUILD_DIR/bin/quavrel-engine"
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
  engine="$0"
  "$engine" --desktop=simulated &
  pid=$!
  # A link opened before the engine owns its bus name would start a second engine.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:com.tollmere.quavrel.engine 2>/dev/null \
      | grep -q "boolean true" && break
    sleep 0.1
  done
  url="qvtrigger://macro=Hello&value=42"
  if "$engine" --open-url "$url"; then
    echo "quavrel-engine --open-url $url: the engine ran the macro Hello"
  else
    echo "quavrel-engine --open-url $url failed"
  fi
  # Quit once nothing runs any more.
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=com.tollmere.quavrel.engine /com/tollmere/quavrel/engine \
      com.tollmere.quavrel.engine.Executing 2>/dev/null | grep -q "boolean true" || break
    sleep 0.1
  done
  kill -TERM "$pid"
  wait "$pid"
  echo "quavrel-engine exited with status $?"
' "$ENGINE"
echo "--- Engine.log ---"
cat "$XDG_STATE_HOME/Quavrel/Engine.log"
