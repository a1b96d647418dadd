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
# The compile filter on the codec's Qt-free encoder alone.
mkdir -p "$root/Scrivlet" "$root/Source/XCAF"
printf '#include "XCAF/XBinaryPlistEncoder.h"\n#include "Filter.h"\n#include <string>\n' >"$root/Scrivlet/Filter.cpp"
printf '#pragma once\n#include <cstdint>\n#include <vector>\n' >"$root/Source/XCAF/XBinaryPlistEncoder.h"
printf 'add_library(S STATIC Filter.cpp ${PROJECT_SOURCE_DIR}/Source/XCAF/XBinaryPlistEncoder.h)\n# not QVFoundation, not Qt6::Core\n' \
  >"$root/Scrivlet/CMakeLists.txt"
bash "$check" "$root" >/dev/null
expect_rejected Scrivlet/Bus.cpp '#include "Platform/NotificationBus.h"' "Platform/NotificationBus.h"
expect_rejected Scrivlet/Codec.cpp '#include "XCAF/XBinaryPropertyList.h"' "XCAF/XBinaryPropertyList.h"
expect_rejected Scrivlet/Text.cpp '#include <QString>' "Text.cpp:1:#include <QString>: the compile filter includes a Qt header"
expect_rejected Scrivlet/Core.h '#include <QtCore/QByteArray>' "Core.h:1:#include <QtCore/QByteArray>: the compile filter includes a Qt header"
cp "$root/Source/XCAF/XBinaryPlistEncoder.h" "$root/encoder.saved"
printf '#include <QByteArray>\n' >>"$root/Source/XCAF/XBinaryPlistEncoder.h"
if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "Source/XCAF/XBinaryPlistEncoder.h:4" <<<"$output"; then
  echo "a Qt header in the compile filter's encoder is not rejected: $output" >&2
  exit 1
fi
cp "$root/encoder.saved" "$root/Source/XCAF/XBinaryPlistEncoder.h"
printf '#include "Platform/QVResult.h"\n' >>"$root/Source/XCAF/XBinaryPlistEncoder.h"
if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "Source/XCAF/XBinaryPlistEncoder.h:4" <<<"$output"; then
  echo "a project header in the compile filter's encoder is not rejected: $output" >&2
  exit 1
fi
cp "$root/encoder.saved" "$root/Source/XCAF/XBinaryPlistEncoder.h"
cp "$root/Scrivlet/CMakeLists.txt" "$root/cmake.saved"
for link in QVFoundation Qt6::Core PkgConfig::PLIST; do
  printf 'target_link_libraries(scrivlet PRIVATE %s)\n' "$link" >>"$root/Scrivlet/CMakeLists.txt"
  if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "Scrivlet/CMakeLists.txt:3" <<<"$output"; then
    echo "$link linked into the compile filter is not rejected: $output" >&2
    exit 1
  fi
  cp "$root/cmake.saved" "$root/Scrivlet/CMakeLists.txt"
done
for source in Source/Utility/Strings.cpp Source/XCAF/XBinaryPropertyList.cpp; do
  printf 'add_library(U STATIC ${PROJECT_SOURCE_DIR}/%s)\n' "$source" >>"$root/Scrivlet/CMakeLists.txt"
  if output=$(bash "$check" "$root" 2>&1) || ! grep -qF "$source" <<<"$output"; then
    echo "$source compiled into the compile filter is not rejected: $output" >&2
    exit 1
  fi
  cp "$root/cmake.saved" "$root/Scrivlet/CMakeLists.txt"
done
bash "$check" "$root" >/dev/null
echo "planted violations are rejected"
