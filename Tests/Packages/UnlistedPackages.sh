#!/usr/bin/env bash
# The package check on copies of this build's cache and of the tests' program list. Unchanged,
# they pass. With a development package dropped from setup.sh's list while the library its link
# points to stays, the check fails and names the link and that package. Planted in the copies, a
# library and a program of an installed package that the list does not bring, a library that
# belongs to no package, an excused entry whose file the build uses, a program missing from PATH
# and a Python module that cannot be imported each make it fail, and each finding names what is
# missing.
#
#   UnlistedPackages.sh BUILD_DIR
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
check="$source_dir/scripts/check-packages.sh"
build=$(realpath -- "$1")
work=$(realpath -- "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$1" >&2
  [ $# -lt 2 ] || printf 'the check said:\n%s\n' "$2" >&2
  exit 1
}
# The check's output must have a line that holds every one of the texts.
expect_line() { # output, texts...
  local output=$1 line text
  shift
  while IFS= read -r line; do
    for text in "$@"; do [[ "$line" == *"$text"* ]] || continue 2; done
    return 0
  done <<<"$output"
  fail "no finding names: $*" "$output"
}

# Which packages count as present is the slow part: worked out once, given to each run.
bash "$check" --list-present >"$work/present"
declare -A present=()
while read -r name; do present[$name]=1; done <"$work/present"
mkdir "$work/build"
cp "$build/CMakeCache.txt" "$work/build/"
ln -s "$build/build.ninja" "$work/build/build.ninja"
cp "$source_dir/Tests/Support/OutsidePrograms.h" "$work/programs.h"
run() { bash "$check" --present "$work/present" --programs "$work/programs.h" "$@" "$work/build" 2>&1; }

if ! checked=$(run --verbose); then
  fail "the unchanged copies do not pass" "$checked"
fi

# A development package of setup.sh's list dropped while the library its link points to stays
# (brought by others): the check names the link and the package. Only a package nothing else on
# the list brings will do; each try works out what counts as present without it.
bash "$source_dir/scripts/setup.sh" --list >"$work/listed"
dropped=""
while IFS=$'\t' read -r _ path owners; do
  [ -L "$path" ] && [ "$(realpath -- "$path")" != "$path" ] || continue
  for candidate in $owners; do
    grep -qxF "$candidate" "$work/listed" || continue
    grep -vxF "$candidate" "$work/listed" >"$work/reduced"
    bash "$check" --packages "$work/reduced" --list-present >"$work/reduced-present"
    grep -qxF "$candidate" "$work/reduced-present" && continue
    if output=$(bash "$check" --present "$work/reduced-present" "$work/build" 2>&1); then
      fail "the check passes without $candidate on the list" "$output"
    fi
    expect_line "$output" "$path is from " "$candidate" "scripts/setup.sh does not install"
    dropped="$candidate ($path)"
    break 2
  done
done < <(grep -E $'\t/[^\t]*\\.so\t' <<<"$checked")
[ -n "$dropped" ] ||
  fail "no development package of setup.sh's list could be dropped: each is brought by another" "$checked"

# Files of installed packages that are not present on a fresh machine: the first regular file
# matching the pattern, as "package<TAB>path".
outside() { # dpkg -S pattern, and whether it must be a program that PATH finds only there
  local line owners path name
  while IFS= read -r line; do
    owners=${line%%: /*} path=/${line#*: /}
    for name in ${owners//,/ }; do [ -z "${present[${name%%:*}]:-}" ] || continue 2; done
    [ -f "$path" ] && [ ! -L "$path" ] || continue
    if [ "$2" = program ]; then
      [ "$(type -a -P -- "$(basename -- "$path")" | grep -vxF -e "$path" -e "/bin/${path##*/}")" = "" ] || continue
    fi
    printf '%s\t%s\n' "${owners%%[:,]*}" "$path"
    return 0
  done < <(dpkg-query -S "$1" 2>/dev/null || true)
}
library=$(outside '/usr/lib/*/*.so*' library)
program=$(outside '/usr/bin/*' program)

printf 'QV_PLANTED_UNOWNED_LIBRARY:FILEPATH=%s\n' "$work/libplanted.so" >>"$work/build/CMakeCache.txt"
: >"$work/libplanted.so"
# An entry the check excuses stays excused only while the build does not use what it names.
excused=$(awk '/^EXCUSED=/ { inside = 1; next } inside && /^'"'"'/ { exit } inside && NF { print $1; exit }' "$check")
printf '%s:FILEPATH=%s\n' "$excused" "$work/libexcused.so" >>"$work/build/CMakeCache.txt"
: >"$work/libexcused.so"
rm "$work/build/build.ninja"
printf 'build app: link %s\n' "$work/libexcused.so" >"$work/build/build.ninja"
[ -z "$library" ] || printf 'QV_PLANTED_LIBRARY:FILEPATH=%s\n' "${library#*$'\t'}" >>"$work/build/CMakeCache.txt"
sed -i -e '/kOutsidePrograms\[\] = {/a\    "quavrel-no-such-program",' \
       -e '/kOutsidePythonModules\[\] = {/a\    "quavrel_no_such_module",' "$work/programs.h"
[ -z "$program" ] || sed -i "/kOutsidePrograms\[\] = {/a\\    \"$(basename -- "${program#*$'\t'}")\"," "$work/programs.h"

if output=$(run); then
  fail "the check passes with planted files" "$output"
fi
expect_line "$output" "QV_PLANTED_UNOWNED_LIBRARY: $work/libplanted.so belongs to no Debian package"
expect_line "$output" "$excused is excused as " "but the build uses $work/libexcused.so"
expect_line "$output" "program quavrel-no-such-program: " "not on PATH"
expect_line "$output" "Python module quavrel_no_such_module: " "cannot"
# A fresh machine has only what setup.sh installs: this one may have nothing more to plant.
if [ -n "$library" ]; then
  expect_line "$output" "QV_PLANTED_LIBRARY: ${library#*$'\t'} is from " "${library%%$'\t'*}"
else
  echo "no installed package outside setup.sh's list has a library here: none planted"
fi
if [ -n "$program" ]; then
  name=$(basename -- "${program#*$'\t'}")
  expect_line "$output" "program $name (the tests start it): " " is from " "${program%%$'\t'*}"
else
  echo "no installed package outside setup.sh's list has a program here: none planted"
fi
planted=""
for found in "$library" "$program"; do
  [ -z "$found" ] || planted+=", ${found#*$'\t'} (${found%%$'\t'*})"
done
echo "the check names what setup.sh would leave out: $dropped dropped from the list$planted planted"
