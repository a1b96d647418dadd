#!/usr/bin/env bash
# The layer check on a small tree of its own: clean, it passes; a timer planted in the interface
# layer, a Widgets header planted below it, or an include across the engine's and the editor's
# sides makes it fail and name the file.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/Source/HIFramework" "$root/Source/Utility" "$root/Source/Actions/Framework" \
         "$root/Source/App" "$root/Source/Descriptions" "$root/Source/Engine" "$root/Source/Macros"
printf '#include <QWidget>\n// No QTimer here: time goes through the clock.\nclass Fine {};\n' >"$root/Source/HIFramework/Fine.h"
printf '#include <QString>\nclass Plain {};\n' >"$root/Source/Utility/Plain.h"
# The editor's shell uses Widgets and every layer it builds on.
printf '#include <QWidget>\n#include "Descriptions/Told.h"\n#include "HIFramework/Fine.h"\n#include "Macros/Model.h"\n' \
  >"$root/Source/App/Shell.cpp"
# The command-line program on its transport and codec.
mkdir -p "$root/Command"
printf '#include "Platform/NotificationBus.h"\n#include "XCAF/XBinaryPropertyList.h"\n#include <QString>\n' \
  >"$root/Command/Tool.cpp"
printf 'add_library(T STATIC ${PROJECT_SOURCE_DIR}/Source/Platform/NotificationBus.cpp)\n# not QVFoundation\n' \
  >"$root/Command/CMakeLists.txt"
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
expect_rejected Source/Descriptions/Widget.cpp '#include <QWidget>' "Widget.cpp:1"
expect_rejected Source/Descriptions/Engined.cpp '#include "Engine/Delegate.h"' "Engined.cpp:1"
expect_rejected Source/Descriptions/Windowed.cpp '#include "HIFramework/Fine.h"' "Windowed.cpp:1"
expect_rejected Source/Engine/Describes.cpp '#include "Descriptions/Told.h"' "Describes.cpp:1"
expect_rejected Source/Engine/Edits.cpp '#include "App/Shell.h"' "Edits.cpp:1"
expect_rejected Source/App/Engined.cpp '#include "Engine/Delegate.h"' "Engined.cpp:1"
expect_rejected Source/App/Timed.cpp 'void Later() { QTimer::singleShot(10, [] {}); }' "Timed.cpp:1"
expect_rejected Source/Engine/Web.cpp '#include <QWebEngineView>' "Web.cpp:1"
expect_rejected Source/HIFramework/Channel.cpp '#include <QtWebChannel/QWebChannel>' "Channel.cpp:1"
mkdir -p "$root/Source/CustomPrompt"
printf '#include <QWebEngineView>\n#include <QWidget>\n#include "Utility/Network/JSONMessageFramer.h"\n' >"$root/Source/CustomPrompt/Fine.cpp"
bash "$check" "$root" >/dev/null
expect_rejected Source/CustomPrompt/Model.cpp '#include "Macros/Model.h"' "Macros/Model.h"
expect_rejected Command/Macros.cpp '#include "Macros/Model.h"' "Macros/Model.h"
expect_rejected Command/Logs.cpp '#include "XCAF/XErrorHandler.h"' "XCAF/XErrorHandler.h"
cp "$root/Command/CMakeLists.txt" "$root/cmake.saved"
printf 'target_link_libraries(quavrel PRIVATE QVFoundation)\n' >>"$root/Command/CMakeLists.txt"
if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "CMakeLists.txt:3" <<<"$output"; then
  echo "a layer linked into the command-line program is not rejected: $output" >&2
  exit 1
fi
cp "$root/cmake.saved" "$root/Command/CMakeLists.txt"
printf 'add_library(U STATIC ${PROJECT_SOURCE_DIR}/Source/Utility/Strings.cpp)\n' >>"$root/Command/CMakeLists.txt"
if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "Source/Utility/Strings.cpp" <<<"$output"; then
  echo "a layer source compiled into the command-line program is not rejected: $output" >&2
  exit 1
fi
cp "$root/cmake.saved" "$root/Command/CMakeLists.txt"
# The compile filter on its codec alone.
mkdir -p "$root/Scrivlet"
printf '#include "XCAF/XBinaryPropertyList.h"\n#include "Filter.h"\n#include <QString>\n' >"$root/Scrivlet/Filter.cpp"
printf 'add_library(S STATIC Filter.cpp ${PROJECT_SOURCE_DIR}/Source/XCAF/XBinaryPropertyList.cpp)\n# not QVFoundation\n' \
  >"$root/Scrivlet/CMakeLists.txt"
bash "$check" "$root" >/dev/null
expect_rejected Scrivlet/Bus.cpp '#include "Platform/NotificationBus.h"' "Platform/NotificationBus.h"
cp "$root/Scrivlet/CMakeLists.txt" "$root/cmake.saved"
printf 'target_link_libraries(scrivlet PRIVATE QVFoundation)\n' >>"$root/Scrivlet/CMakeLists.txt"
if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "Scrivlet/CMakeLists.txt:3" <<<"$output"; then
  echo "a layer linked into the compile filter is not rejected: $output" >&2
  exit 1
fi
cp "$root/cmake.saved" "$root/Scrivlet/CMakeLists.txt"
printf 'add_library(U STATIC ${PROJECT_SOURCE_DIR}/Source/Utility/Strings.cpp)\n' >>"$root/Scrivlet/CMakeLists.txt"
if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "Source/Utility/Strings.cpp" <<<"$output"; then
  echo "a layer source compiled into the compile filter is not rejected: $output" >&2
  exit 1
fi
cp "$root/cmake.saved" "$root/Scrivlet/CMakeLists.txt"
bash "$check" "$root" >/dev/null
echo "planted violations are rejected"
