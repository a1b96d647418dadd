#!/usr/bin/env bash
# Fails when a file under Source/ includes a header of a higher layer, or, inside a layer, a
# header of a folder that the folder order below puts above its own. Every target has Source/
# as its include root, so the compiler would accept such an include; this check is what keeps
# the layers acyclic. A folder named in an order with its subfolder (Actions/Framework) is
# split: its files belong to their subfolder, and "Actions/*" places every subfolder the order
# does not name (the action families), so a new family needs no edit here. Needs only bash,
# grep and awk.
#
# It also keeps Qt Widgets inside the interface layers (QVInterface, and the editor's QVEditor
# above it): no other folder includes a Widgets header, and inside them nothing runs its own timers, animations or nested event loops
# (time goes through Platform::Clock; menus and dialogs open without exec()), except where
# WIDGET_LOOPS_ALLOWED names the file and the reason.
#
# The floors as they stand, lowest first; a new folder goes on the lowest floor whose folders
# it needs, and what it must call above it it reaches through an owner interface or a hook that
# the floor above installs (Triggers/TTriggerOwner.h, Themed/ThemedPaletteOwner.h,
# EditorKit/EditorShell.h, EditorKit/EditorWindow.h):
#   QVPlatform     Platform
#   QVFoundation   XCAF, Utility, Defines, MFramework
#   QVModel        the actions' framework and sources, recording, triggers, macros, conditions,
#                  collections, the executor, the action families, the stand-in action
#   QVEditorModel  Descriptions
#   QVInterface    HIFramework (the toolkit: views, controls, windows and their kinds, layout
#                  files), Themed (heads-up panels, a palette's content), Views, StatusItem,
#                  Palette, Debugger, the switchers and the launcher, Prompts (the engine windows'
#                  entries, which gather every window folder's Register…LayoutClasses())
#   QVEngineCore   Engine, HTTPServer, ClipboardTransfer, UVCK
#   QVEditor       EditorKit (what several editor folders share: alerts, banners, the editor
#                  window's selector, the command registry, the shell as seen from below), the
#                  fields, the panes of actions, triggers, conditions and collections, the
#                  preferences and tool windows, the Macros window, App (the shell)
#
#   check-layers.sh [ROOT]    ROOT: the tree to check (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
# Exceptions that nothing uses any more are findings only in this checkout's own tree.
check_stale=$([ $# -eq 0 ] && echo 1 || echo 0)

# Folders of Source/ by layer, lowest first.
LAYERS='
QVPlatform    Platform
QVFoundation  XCAF Utility Defines MFramework
QVModel       Macros Actions Conditions Collections Triggers Recording
QVEditorModel Descriptions
QVInterface   HIFramework Views Themed Palette StatusItem Switchers ProgramSwitcher ClipboardSwitcher WindowSwitcher ApplicationLauncher Debugger Prompts
QVEngineCore  Engine HTTPServer ClipboardTransfer UVCK
QVEditor      EditorKit App MacrosWindow EditorFields ActionEditors TriggerEditors ConditionEditors CollectionEditors Preferences ThemeEditor Library IconChooser ValueInspector Tutorial MouseDisplay MacroInspector Feedback
'

# The layers form two sides above the model, the engine's and the editor's: a layer listed
# later does not build on one of these earlier ones, so it may not include it either.
APART='
QVInterface   QVEditorModel
QVEngineCore  QVEditorModel
QVEditor      QVEngineCore
'
# The layers whose folders may use Qt Widgets (and keep time through the clock).
WIDGET_LAYERS='QVInterface QVEditor'

# The command-line program (Command/) links no layer: only the notification transport and the
# property-list codec, compiled for it from these sources, and its files include only these
# headers of Source/.
COMMAND_SOURCES='
Source/Platform/Platform.cpp Source/Platform/SessionBus.cpp Source/Platform/NotificationBus.cpp
Source/Platform/Clock.cpp Source/Platform/XDispatchQueue.cpp Source/Platform/QVFormat.cpp
Source/XCAF/XBinaryPropertyList.cpp Source/XCAF/XPropertyList.cpp
'
COMMAND_HEADERS='
Platform/Platform.h Platform/Clock.h Platform/NotificationBus.h Platform/QVFormat.h Platform/QVResult.h
XCAF/XBinaryPropertyList.h
'

# The compile filter (Scrivlet/) links no layer and no Qt either: its files include, of Source/,
# only the property-list codec's Qt-free encoder (a header that itself includes only the C++
# standard library), no Qt header, and compile no source of Source/.
SCRIVLET_SOURCES='
'
SCRIVLET_HEADERS='
XCAF/XBinaryPlistEncoder.h
'

# Folder order inside a layer, lowest first: a folder may include only folders at or before
# its own place. Folders of a layer that are not listed here are not ordered.
ORDERS='
XCAF Utility Defines MFramework
Actions/Framework Actions/Sources Recording Triggers Macros Conditions Collections Actions/Executor Actions/* Actions/StandIn
HIFramework Themed Views StatusItem Palette Debugger ProgramSwitcher WindowSwitcher ApplicationLauncher ClipboardSwitcher Prompts
EditorKit EditorFields ThemeEditor ActionEditors TriggerEditors ConditionEditors CollectionEditors Preferences IconChooser Tutorial Library ValueInspector MouseDisplay MacroInspector Feedback MacrosWindow App
'

# Includes that break the folder order and stay for a reason: file, folder it includes, reason.
ALLOWED='
Source/Utility/Colors/QVColor.cpp Defines   dynamic colours resolve by the appearance in force
Source/Utility/Colors/NamedColors.cpp Defines   aquaState is the appearance in force
Source/Utility/Images/QVImageExtensions.cpp Defines   template images draw the variant of the appearance in force
Source/Utility/Text/FontTextMeasurer.cpp Defines   font sizes scale by the text-size setting
Source/Utility/Tokens/QVDictionary.cpp Defines   the dictionaries share the variables database folder and UNOCASE collation
Source/Utility/Prompts/UsageSortOrder.cpp Defines   the usage database lives in the application-support folder
Source/Utility/CachedCompiledScripts/CachedCompiledScripts.cpp Defines   the script cache database lives in the application-support folder
Source/Utility/QVShortcuts/QVShortcuts.cpp Defines   the shortcuts tool is a setting
Source/Utility/Tokens/CalculationEngine.h Defines   calculations read variables in the scope of a running macro
Source/Utility/Tokens/CalculationEngine.cpp Defines   calculations read variables from the variable store
Source/Utility/Tokens/Calculate.cpp Defines   the Calculate interface sets and reads variables
Source/Utility/Tokens/QVJSON.cpp Defines   JSON paths read and write variables and list the variables of a scope
Source/Utility/Tokens/TokenText.cpp Defines   unknown token names fall back to the variable store, and tokens read its special values
Source/Utility/Tokens/TokenEntry.cpp Defines   help links read the help-site setting
Source/Utility/Tokens/FunctionEntry.cpp Defines   help links read the help-site setting
Source/Utility/Text/FilterText.cpp Defines   the named-variable filter reads the variable store in the scope of the running macro
Source/Utility/Text/Completions.cpp Defines   variable names complete from the variable store
Source/Recording/QVERecording.cpp Actions/ControlFlow   recorded pauses are pause actions
Source/Recording/QVERecording.cpp Actions/InterfaceControl   recorded input becomes the actions that replay it
Source/Recording/QMRecorderDomain.cpp Actions/ControlFlow   the recording of a quick macro starts with its semaphore action
Source/Recording/QMRecorderDomain.cpp Macros   a stopped recording goes into the hidden macro of its UID
Source/Actions/Framework/HBaseAction.cpp Macros   the editor skips saved action numbers while the macro domain renumbers a file and refuses shared ones while the macro file is first loaded
Source/Actions/Framework/HBaseActionEditor.cpp Macros   action numbers come from the macro domain, and a shared one is looked up in its macros
Source/Actions/Framework/HActionList.cpp Macros   actions appended from a property list come in through one insertion of the macro model
'

# Tokens the interface layer must not use: a file, the token, the reason.
WIDGET_LOOPS_ALLOWED='
Source/Views/QVDragSession.cpp exec( a drag runs the toolkit drag loop until the drop, behind one seam
Source/App/EditorMain.cpp exec( the editor program runs its one main event loop
'

# Folders of Source/ that are programs of their own, not layers, with the headers of Source/ each
# may include (the sources it compiles itself). The HTML prompt helper is the one place that
# includes the web engine (and Widgets, for its windows); no layer may.
PROGRAM_FOLDERS='
CustomPrompt  Utility/Network/JSONMessageFramer.h
'
program_excludes=()
for program in $(awk 'NF { print $1 }' <<<"$PROGRAM_FOLDERS"); do program_excludes+=("--exclude-dir=$program"); done

for folder in Source/*/; do
  name=$(basename "$folder")
  grep -qE "^$name[[:space:]]" <<<"$PROGRAM_FOLDERS" && continue
  if ! grep -qw -- "$name" <<<"$LAYERS"; then
    echo "check-layers: Source/$name is in no layer; add it to LAYERS in scripts/check-layers.sh" >&2
    exit 1
  fi
done
# A split folder keeps its files in its subfolders.
for split in $(grep -oE '[A-Za-z]+/' <<<"$ORDERS" | sort -u); do
  if stray=$(find "Source/$split" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.def' \) | grep .); then
    echo "check-layers: $stray: files of Source/$split belong in one of its subfolders" >&2
    exit 1
  fi
done

{ grep -rnE --include='*.h' --include='*.cpp' --include='*.def' "${program_excludes[@]}" \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' Source || true; } |
awk -v layers="$LAYERS" -v apart="$APART" -v orders="$ORDERS" -v allowed="$ALLOWED" -v checkStale="$check_stale" '
function topOf(folder) { return index(folder, "/") ? substr(folder, 1, index(folder, "/") - 1) : folder }
# The folder of a path below Source/: its first part, or its first two where the first is split.
function folderOf(path,    p, n) {
  n = split(path, p, "/")
  return (p[1] in splitFolder) && n >= 3 ? p[1] "/" p[2] : p[1]
}
# Whether the folder has a place in an order; sets placeOf[folder], and placeName to it.
function placed(folder) {
  placeName = folder
  if (!(placeName in orderPlace) && index(folder, "/")) placeName = topOf(folder) "/*"
  if (!(placeName in orderPlace)) return 0
  placeOf[folder] = placeName
  return 1
}
BEGIN {
  n = split(layers, lines, "\n")
  rank = 0
  for (i = 1; i <= n; i++) {
    m = split(lines[i], f, " ")
    if (m == 0) continue
    for (j = 2; j <= m; j++) { layerRank[f[j]] = rank; layerName[f[j]] = f[1] }
    rank++
  }
  n = split(apart, lines, "\n")
  for (i = 1; i <= n; i++) {
    m = split(lines[i], f, " ")
    if (m == 2) apartPair[f[1] " " f[2]] = 1
  }
  n = split(orders, lines, "\n")
  for (i = 1; i <= n; i++) {
    m = split(lines[i], f, " ")
    for (j = 1; j <= m; j++) {
      orderGroup[f[j]] = i; orderPlace[f[j]] = j
      if (index(f[j], "/")) splitFolder[substr(f[j], 1, index(f[j], "/") - 1)] = 1
    }
  }
  n = split(allowed, lines, "\n")
  for (i = 1; i <= n; i++) {
    m = split(lines[i], f, " ")
    if (m < 2) continue
    key = f[1] " " f[2]
    allow[key] = 1
    used[key] = 0
  }
  bad = 0
}
{
  # file:line:text
  first = index($0, ":")
  file = substr($0, 1, first - 1)
  rest = substr($0, first + 1)
  second = index(rest, ":")
  line = substr(rest, 1, second - 1)
  text = substr(rest, second + 1)
  from = folderOf(substr(file, length("Source/") + 1))
  sub(/^[^"<]*["<]/, "", text)
  sub(/[">].*$/, "", text)
  to = folderOf(text)
  fromTop = topOf(from); toTop = topOf(to)
  if (!(toTop in layerRank)) next       # a system or library header
  if (layerRank[toTop] > layerRank[fromTop]) {
    printf "%s:%s: %s (%s) includes %s of the higher layer %s\n", file, line, from, layerName[fromTop], to, layerName[toTop]
    bad++
  } else if ((layerName[fromTop] " " layerName[toTop]) in apartPair) {
    printf "%s:%s: %s (%s) includes %s of %s, which it does not build on\n", file, line, from, layerName[fromTop], to, layerName[toTop]
    bad++
  } else if (from != to && placed(from) && placed(to) && orderGroup[placeOf[to]] == orderGroup[placeOf[from]] \
             && orderPlace[placeOf[to]] > orderPlace[placeOf[from]]) {
    key = file " " to
    if (key in allow) { used[key] = 1; next }
    printf "%s:%s: %s includes %s, which comes after it in the folder order of %s\n", file, line, from, to, layerName[fromTop]
    bad++
  }
}
END {
  for (key in used)
    if (checkStale && !used[key]) {
      printf "%s: allowed exception no longer needed; remove it from scripts/check-layers.sh\n", key
      bad++
    }
  if (bad) {
    printf "check-layers: %d finding(s) above\n", bad
    exit 1
  }
}' >&2

# Qt Widgets headers: the class headers of the QtWidgets folder (those Qt Gui has too, such as
# QAction, are Gui's). Where Qt's headers are not installed, <QtWidgets/...> includes are caught.
widgets_dir=$(ls -d /usr/include/*/qt6/QtWidgets /usr/include/qt6/QtWidgets 2>/dev/null | head -n 1 || true)
widget_headers="QtWidgets"
if [ -n "$widgets_dir" ]; then
  gui_dir="$(dirname "$widgets_dir")/QtGui"
  widget_headers=$(ls "$widgets_dir" | grep -E '^Q[A-Za-z0-9]+$' | grep -vxF -f <(ls "$gui_dir" 2>/dev/null || true) | tr '\n' ' ')
fi
interface_folders=$(awk -v widgetLayers="$WIDGET_LAYERS" 'BEGIN { n = split(widgetLayers, l, " "); for (i = 1; i <= n; i++) w[l[i]] = 1 }
                         ($1 in w) { $1 = ""; print }' <<<"$LAYERS")
bad=0
while IFS= read -r hit; do
  file=${hit%%:*}
  folder=${file#Source/}; folder=${folder%%/*}
  grep -qw -- "$folder" <<<"$interface_folders" && continue
  echo "$hit: Qt Widgets outside QVInterface and QVEditor (only their folders may include Widgets headers)" >&2
  bad=$((bad + 1))
done < <(grep -rnE --include='*.h' --include='*.cpp' "${program_excludes[@]}" \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets/[A-Za-z0-9_.]+|Q[A-Za-z0-9]+)>' Source 2>/dev/null |
         awk -v names="$widget_headers" 'BEGIN { n = split(names, list, " "); for (i = 1; i <= n; i++) widget[list[i]] = 1 }
           { header = $0; sub(/^[^<]*</, "", header); sub(/>.*$/, "", header)
             if (header ~ /^QtWidgets\// || (header in widget)) print }')

for folder in $interface_folders; do
  [ -d "Source/$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}; text=${rest#*:}
    # Comments may name what the code must not do.
    [[ "$text" =~ ^[[:space:]]*// ]] && continue
    allowed=0
    while read -r allowedFile allowedToken _reason; do
      [ -n "$allowedFile" ] || continue
      if [ "$allowedFile" = "$file" ] && grep -qF -- "$allowedToken" <<<"$text"; then allowed=1; fi
    done <<<"$WIDGET_LOOPS_ALLOWED"
    [ "$allowed" = 1 ] && continue
    echo "$hit: the interface layer keeps time through Platform::Clock and opens menus and dialogs without a nested loop" >&2
    bad=$((bad + 1))
  done < <(grep -rnE --include='*.h' --include='*.cpp' 'QTimer|QPropertyAnimation|QTest::qWait|QEventLoop|exec\(' "Source/$folder" || true)
done
while IFS= read -r hit; do
  echo "$hit: the web engine outside the HTML prompt helper (the engine's and the editor's layers never include it)" >&2
  bad=$((bad + 1))
done < <(grep -rnE --include='*.h' --include='*.cpp' "${program_excludes[@]}" \
           '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWebEngine[A-Za-z]*/|QtWebChannel/|QWebEngine|QWebChannel)' Source 2>/dev/null || true)
while read -r program allowedHeaders; do
  [ -n "$program" ] && [ -d "Source/$program" ] || continue
  while IFS= read -r hit; do
    header=${hit#*:*:}; header=${header#*[\"<]}; header=${header%%[\">]*}
    grep -qw -- "${header%%/*}" <<<"$LAYERS" || continue # a system, library or own header
    grep -qwF -- "$header" <<<"$allowedHeaders" && continue
    echo "$hit: the program in Source/$program includes $header, which is not among the sources it compiles itself" >&2
    bad=$((bad + 1))
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' "Source/$program" || true)
done <<<"$PROGRAM_FOLDERS"
if [ -d Command ]; then
  while IFS= read -r hit; do
    header=${hit#*:*:}; header=${header#*[\"<]}; header=${header%%[\">]*}
    grep -qw -- "${header%%/*}" <<<"$LAYERS" || continue # a system or library header
    grep -qwF -- "$header" <<<"$COMMAND_HEADERS" && continue
    echo "$hit: the command-line program includes $header, which is neither its notification transport nor its property-list codec" >&2
    bad=$((bad + 1))
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' Command || true)
  if [ -f Command/CMakeLists.txt ]; then
    while IFS= read -r hit; do
      echo "Command/CMakeLists.txt:$hit: the command-line program links a layer; it takes only the transport's and the codec's sources" >&2
      bad=$((bad + 1))
    done < <(grep -nwE 'QV(Platform|Foundation|Model|Interface|EngineCore|EditorModel|Editor)' Command/CMakeLists.txt | grep -vE '^[0-9]+:[[:space:]]*#' || true)
    while IFS= read -r source; do
      grep -qwF -- "$source" <<<"$COMMAND_SOURCES" && continue
      echo "Command/CMakeLists.txt: the command-line program compiles $source, which is neither its notification transport nor its property-list codec" >&2
      bad=$((bad + 1))
    done < <(grep -oE 'Source/[A-Za-z0-9_/]+\.cpp' Command/CMakeLists.txt || true)
  fi
fi
if [ -d Scrivlet ]; then
  while IFS= read -r hit; do
    header=${hit#*:*:}; header=${header#*[\"<]}; header=${header%%[\">]*}
    grep -qw -- "${header%%/*}" <<<"$LAYERS" || continue # a system, library or own header
    grep -qwF -- "$header" <<<"$SCRIVLET_HEADERS" && continue
    echo "$hit: the compile filter includes $header, which is not its property-list encoder" >&2
    bad=$((bad + 1))
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' Scrivlet || true)
  while IFS= read -r hit; do
    echo "$hit: the compile filter includes a Qt header; it runs without Qt" >&2
    bad=$((bad + 1))
  done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]Q' Scrivlet || true)
  for header in $SCRIVLET_HEADERS; do
    [ -f "Source/$header" ] || continue
    while IFS= read -r hit; do
      echo "Source/$header:$hit: the compile filter's encoder includes more than the C++ standard library" >&2
      bad=$((bad + 1))
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "Source/$header" | grep -vE '#[[:space:]]*include[[:space:]]*<[a-z_]+>' || true)
  done
  if [ -f Scrivlet/CMakeLists.txt ]; then
    while IFS= read -r hit; do
      echo "Scrivlet/CMakeLists.txt:$hit: the compile filter links a layer or a library; it takes only the encoder" >&2
      bad=$((bad + 1))
    done < <(grep -nE '(^|[^A-Za-z0-9_])(QV(Platform|Foundation|Model|Interface|EngineCore|EditorModel|Editor)([^A-Za-z0-9_]|$)|Qt6?::|PkgConfig::)' Scrivlet/CMakeLists.txt | grep -vE '^[0-9]+:[[:space:]]*#' || true)
    while IFS= read -r source; do
      grep -qwF -- "$source" <<<"$SCRIVLET_SOURCES" && continue
      echo "Scrivlet/CMakeLists.txt: the compile filter compiles $source, which is not its property-list encoder" >&2
      bad=$((bad + 1))
    done < <(grep -oE 'Source/[A-Za-z0-9_/]+\.cpp' Scrivlet/CMakeLists.txt || true)
  fi
fi
if [ "$bad" -gt 0 ]; then
  echo "check-layers: $bad finding(s) above" >&2
  exit 1
fi
echo "check-layers: includes follow the layers"
