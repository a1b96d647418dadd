#!/usr/bin/env bash
# The layer check on a small tree of its own: clean, it passes; a timer planted in the interface
# layer, or a Widgets header planted below it, makes it fail and name the file.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/Source/HIFramework" "$root/Source/Utility" "$root/Source/Actions/Framework"
printf '#include <QWidget>\n// No QTimer here: time goes through the clock.\nclass Fine {};\n' >"$root/Source/HIFramework/Fine.h"
printf '#include <QString>\nclass Plain {};\n' >"$root/Source/Utility/Plain.h"
bash "$check" "$root" >/dev/null

expect_rejected() { # file, text, what the message must name
  printf '%s\n' "$2" >"$root/$1"
  if output=$(bash "$check" "$root" 2>&1); then
    echo "not rejected: $1" >&2
    exit 1
  fi
  grep -qF "$3" <<<"$output" || { echo "the finding does not name $3: $output" >&2; exit 1; }
  rm "$root/$1"
}
expect_rejected Source/HIFramework/Planted.cpp 'void Later() { QTimer::singleShot(10, [] {}); }' "Planted.cpp:1"
expect_rejected Source/HIFramework/Looping.cpp 'void Ask(QMenu* menu) { menu->exec(); }' "Looping.cpp:1"
expect_rejected Source/Utility/Window.cpp '#include <QWidget>' "Window.cpp:1"
expect_rejected Source/Utility/Dialog.cpp '#include <QtWidgets/QDialog>' "Dialog.cpp:1"
echo "planted violations are rejected"
