#!/usr/bin/env bash
# quavrel carries none of the applications' code: its link line names no layer library, only its
# own transport library, while the engine's names the layers (so a renamed layer or program cannot
# make the check pass by finding nothing). Reads the link steps of the build folder's Ninja file.
#
#   CommandLinksNoLayer.sh BUILD_DIR
set -euo pipefail
ninja_file="$1/build.ninja"
[ -f "$ninja_file" ] || { echo "no $ninja_file: the check reads a Ninja build folder" >&2; exit 1; }

link_step() {
  awk -v program="$1" '
    $1 == "build" && $2 ~ ("(^|/)" program ":$") && $3 ~ /LINKER/ { inside = 1; print; next }
    inside && /^[^ ]/ { exit }
    inside { print }' "$ninja_file"
}

command=$(link_step quavrel)
engine=$(link_step quavrel-engine)
[ -n "$command" ] || { echo "no link step of quavrel in $ninja_file" >&2; exit 1; }
[ -n "$engine" ] || { echo "no link step of quavrel-engine in $ninja_file" >&2; exit 1; }
grep -qE "libQVCommandTransport\.a" <<<"$command" || { echo "quavrel does not link its transport: the check reads the wrong lines" >&2; exit 1; }
for layer in QVPlatform QVFoundation QVModel QVInterface QVEngineCore QVEditorModel QVEditor; do
  if grep -qE "lib${layer}\.a" <<<"$command"; then
    echo "quavrel links the layer $layer" >&2
    exit 1
  fi
done
for layer in QVPlatform QVFoundation QVModel; do
  grep -qE "lib${layer}\.a" <<<"$engine" || { echo "quavrel-engine does not link $layer: the check reads the wrong lines" >&2; exit 1; }
done
echo "quavrel links no layer"
