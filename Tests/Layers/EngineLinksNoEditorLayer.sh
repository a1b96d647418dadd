#!/usr/bin/env bash
# The engine carries none of the editor's code: its link line names neither editor layer, while
# the editor's (quavrel-editor-app.so, which quavrel-editor loads) names both (so a renamed layer
# or program cannot make the check pass by finding nothing). Reads the link steps of the build
# folder's Ninja file.
#
#   EngineLinksNoEditorLayer.sh BUILD_DIR
set -euo pipefail
ninja_file="$1/build.ninja"
[ -f "$ninja_file" ] || { echo "no $ninja_file: the check reads a Ninja build folder" >&2; exit 1; }

# The link step of a program: its build statement and the indented variables after it.
link_step() {
  awk -v program="$1" '
    $1 == "build" && $2 ~ ("(^|/)" program ":$") && $3 ~ /LINKER/ { inside = 1; print; next }
    inside && /^[^ ]/ { exit }
    inside { print }' "$ninja_file"
}

engine=$(link_step quavrel-engine)
editor=$(link_step 'quavrel-editor-app\\.so')
[ -n "$engine" ] || { echo "no link step of quavrel-engine in $ninja_file" >&2; exit 1; }
[ -n "$editor" ] || { echo "no link step of quavrel-editor-app.so in $ninja_file" >&2; exit 1; }
for layer in QVEditorModel QVEditor; do
  if grep -qE "lib${layer}\.a" <<<"$engine"; then
    echo "quavrel-engine links the editor layer $layer" >&2
    exit 1
  fi
  grep -qE "lib${layer}\.a" <<<"$editor" || { echo "quavrel-editor-app.so does not link $layer: the check reads the wrong lines" >&2; exit 1; }
done
echo "quavrel-engine links no editor layer"
