#!/usr/bin/env bash
# Proves the package list: fails when configuring, or a test, uses a file that the packages
# scripts/setup.sh installs do not bring. A machine that still has a package the list has
# dropped, or one installed by hand, configures, builds and passes anyway; a fresh Debian machine
# does not. It runs after configuring and before building, and reads only what configure wrote.
#
# What is checked:
# - every value in the build folder's CMakeCache.txt that names an existing file or folder
#   outside the build and source trees: whatever find_library, find_path, find_program and
#   find_package resolved, under any entry name, so a new find_… call needs no edit here;
# - every pkg-config module configure resolved (its *_MODULE_NAME entry): its .pc file, found as
#   pkg-config finds it (the module's folders are cache entries of their own);
# - the programs and Python modules the tests start, from their one list in
#   Tests/Support/OutsidePrograms.h: programs found along PATH as the tests find them, modules as
#   /usr/bin/python3 (the interpreter the tests start for them) imports them. A program passes
#   when any of its copies on PATH does: a fresh machine runs the packaged one, where this one
#   may run another copy ahead of it (that is noted, not failed).
# Each path is looked up with dpkg -S as named and as the file its links lead to. It passes when
# a package that owns it is present on a fresh machine once setup.sh has run: one setup.sh lists,
# one those depend on (Depends and Pre-Depends, recursively, as installed here; not Recommends,
# which setup.sh does not install), or one that every Debian system has: Essential or of
# required priority, the packages debootstrap's minimal base (and so the official container
# image) is made of. Packages of lower priority, even "important" ones, are not on every machine.
# A folder that several packages share passes when any of them is present.
#
#   check-packages.sh [options] BUILD_DIR
#     --packages FILE   the packages setup.sh installs, one a line, instead of asking setup.sh
#     --present FILE    the packages that count as present, one a line, instead of working them out
#     --programs FILE   the tests' list of outside programs, instead of Tests/Support/OutsidePrograms.h
#     --verbose         also prints every path checked: what needs it, the path, its owners
#   check-packages.sh [--packages FILE] --list-present
#                       prints the packages that count as present, and nothing else
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Cache entries that may name a file of a package setup.sh does not install: entry, reason. An
# entry stays excused only while the build neither links nor includes what it names.
EXCUSED='
OPENGL_egl_LIBRARY  FindOpenGL (through Qt Gui) looks for EGL whether or not anything links it
OPENGL_glu_LIBRARY  FindOpenGL (through Qt Gui) looks for GLU whether or not anything links it
'

usage() {
  echo "usage: check-packages.sh [--packages FILE] [--present FILE] [--programs FILE] [--verbose] BUILD_DIR" >&2
  echo "       check-packages.sh [--packages FILE] --list-present" >&2
  exit 2
}

packages_file="" present_file="" programs_file="$root/Tests/Support/OutsidePrograms.h"
verbose=0 list_present=0 build=""
while [ $# -gt 0 ]; do
  case "$1" in
    --packages|--present|--programs)
      [ $# -ge 2 ] || usage
      [ -r "$2" ] || { echo "check-packages: $1 $2: no such file" >&2; exit 2; }
      case "$1" in
        --packages) packages_file=$2 ;;
        --present) present_file=$2 ;;
        --programs) programs_file=$2 ;;
      esac
      shift 2 ;;
    --verbose) verbose=1; shift ;;
    --list-present) list_present=1; shift ;;
    -*) usage ;;
    *) [ -z "$build" ] || usage; build=$1; shift ;;
  esac
done
if [ "$list_present" = 0 ]; then
  [ -n "$build" ] || usage
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "check-packages: $build/CMakeCache.txt is missing: configure the build folder first" >&2
    exit 2
  fi
fi
for tool in dpkg-query apt-cache; do
  if ! type -P "$tool" >/dev/null; then
    echo "check-packages: $tool is not available on this system (the check reads Debian's package database)" >&2
    exit 2
  fi
done

# --- The packages present on a fresh machine after setup.sh ---------------------------------

declare -A installed=() present=()
base=()
while read -r status name essential priority; do
  [ "$status" = ii ] || continue
  installed[$name]=1
  if [ "$essential" = yes ] || [ "$priority" = required ]; then base+=("$name"); fi
done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package} ${Essential} ${Priority}\n')

if [ -n "$present_file" ]; then
  while read -r name _; do [ -n "$name" ] && present[$name]=1; done <"$present_file"
else
  if [ -n "$packages_file" ]; then
    mapfile -t listed < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$packages_file" | grep .)
  else
    mapfile -t listed < <(bash "$root/scripts/setup.sh" --list)
  fi
  [ ${#listed[@]} -gt 0 ] || { echo "check-packages: the package list is empty" >&2; exit 2; }
  missing=()
  for name in "${listed[@]}"; do [ -n "${installed[$name]:-}" ] || missing+=("$name"); done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "check-packages: listed but not installed here: ${missing[*]} (run bash scripts/setup.sh)" >&2
    exit 1
  fi
  # Top-level lines are the packages reached; indented ones are their dependencies. A package
  # that only provides a dependency is reached too, so keep what is actually installed.
  while IFS= read -r name; do
    [ -n "${installed[$name]:-}" ] && present[$name]=1
  done < <(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
             --no-breaks --no-replaces --no-enhances "${listed[@]}" "${base[@]}" | grep -v '^[[:space:]<]')
fi
if [ "$list_present" = 1 ]; then
  printf '%s\n' "${!present[@]}" | sort
  exit 0
fi

# --- What configure resolved and what the tests start ----------------------------------------

# Each subject (a cache entry's path, a module, a program) has candidate paths, one a line; it
# passes when one of them does. Only a program has several: every match on PATH, since a fresh
# machine runs the packaged one where this one may have another copy ahead of it.
labels=() candidates=() keys=()
failures=() notes=()
declare -A seen=()
add() { # label, candidate paths (one a line), cache entry or ""
  [ -z "${seen[$2]:-}" ] || return 0
  seen[$2]=1
  labels+=("$1"); candidates+=("$2"); keys+=("$3")
}

# Every absolute path among the entries' values (lists are split at ";"), and the pkg-config
# modules, in one pass over the cache.
mapfile -t entries < <(awk '
  /^(#|\/\/)/ || !index($0, "=") { next }
  {
    key = substr($0, 1, index($0, ":") - 1)
    value = substr($0, index($0, "=") + 1)
    if (key ~ /_MODULE_NAME$/) { if (value != "") print key "\t" value; next }
    n = split(value, items, ";")
    for (i = 1; i <= n; i++) if (substr(items[i], 1, 1) == "/") print key "\t" items[i]
  }' "$build/CMakeCache.txt")
trees=("$(realpath -- "$build")" "$root")
pkg_config=""
for entry in "${entries[@]}"; do
  case "$entry" in
    CMAKE_CACHEFILE_DIR$'\t'*|CMAKE_HOME_DIRECTORY$'\t'*) trees+=("${entry#*$'\t'}") ;;
    PKG_CONFIG_EXECUTABLE$'\t'*) pkg_config=${entry#*$'\t'} ;;
  esac
done
inside_trees() {
  local tree
  for tree in "${trees[@]}"; do
    case "$1/" in "$tree"/*) return 0 ;; esac
  done
  return 1
}
modules=()
for entry in "${entries[@]}"; do
  key=${entry%%$'\t'*} item=${entry#*$'\t'}
  case "$key" in
    # Where the build would install: chosen, not found.
    *CMAKE_INSTALL_*) continue ;;
    *_MODULE_NAME) modules+=("$item"); continue ;;
  esac
  [ -e "$item" ] || continue
  inside_trees "$item" && continue
  add "$key" "${item%/}" "$key"
done

# A module's folders are cache entries of their own (<prefix>_INCLUDEDIR, _LIBDIR); its .pc file
# is found as pkg-config finds it, first along PKG_CONFIG_PATH, then along its own search path.
if [ ${#modules[@]} -gt 0 ]; then
  [ -x "$pkg_config" ] || pkg_config=$(type -P pkg-config || true)
  if [ -z "$pkg_config" ]; then
    failures+=("pkg-config is not available on this system, so the modules configure resolved cannot be looked up")
  else
    search="${PKG_CONFIG_PATH:-}:$("$pkg_config" --variable pc_path pkg-config 2>/dev/null || true)"
    IFS=: read -r -a pc_dirs <<<"$search"
    declare -A module_seen=()
    for module in "${modules[@]}"; do
      [ -z "${module_seen[$module]:-}" ] || continue
      module_seen[$module]=1
      pc=""
      for dir in "${pc_dirs[@]}"; do
        if [ -n "$dir" ] && [ -f "$dir/$module.pc" ]; then pc=$dir/$module.pc; break; fi
      done
      if [ -z "$pc" ]; then
        failures+=("pkg-config module $module: configure resolved it, and pkg-config no longer finds it")
      elif ! inside_trees "$pc"; then
        add "pkg-config module $module" "$pc" ""
      fi
    done
  fi
fi

# The list is C++: one quoted name a line between the array's opening line and its "};".
listed_names() { # array name
  awk -v array="$1" '
    index($0, array "[]") { inside = 1; next }
    inside && /^[[:space:]]*};/ { exit }
    inside && match($0, /"[^"]+"/) { print substr($0, RSTART + 1, RLENGTH - 2) }' "$programs_file"
}
mapfile -t programs < <(listed_names kOutsidePrograms)
mapfile -t python_modules < <(listed_names kOutsidePythonModules)
if [ ${#programs[@]} -eq 0 ]; then
  echo "check-packages: $programs_file lists no programs (kOutsidePrograms)" >&2
  exit 2
fi
IFS=: read -r -a path_dirs <<<"$PATH"
for program in "${programs[@]}"; do
  # Every match along PATH, as the tests' own search finds the first.
  matches=""
  if [ "${program:0:1}" = / ]; then
    [ -f "$program" ] && [ -x "$program" ] && matches=$program
  else
    declare -A match_seen=()
    for dir in "${path_dirs[@]}"; do
      file=${dir:-.}/$program
      if [ -f "$file" ] && [ -x "$file" ] && [ -z "${match_seen[$file]:-}" ]; then
        match_seen[$file]=1
        matches+="${matches:+$'\n'}$file"
      fi
    done
    unset match_seen
  fi
  if [ -n "$matches" ]; then
    add "program $program (the tests start it)" "$matches" ""
  else
    failures+=("program $program: the tests start it, and it is not on PATH")
  fi
done
if [ ${#python_modules[@]} -gt 0 ]; then
  python=/usr/bin/python3
  if [ ! -x "$python" ]; then
    failures+=("$python is missing, and the tests import ${python_modules[*]} with it")
  else
    while read -r module file; do
      if [ -n "$file" ] && [ -e "$file" ]; then
        add "Python module $module (the tests import it)" "$file" ""
      else
        failures+=("Python module $module: the tests import it, and $python cannot")
      fi
    done < <("$python" - "${python_modules[@]}" <<'PY'
import importlib, os, sys
for name in sys.argv[1:]:
    # "gi.repository.Gtk:3.0": a library through GObject introspection, in that version.
    module_name, _, version = name.partition(":")
    try:
        if version:
            import gi
            gi.require_version(module_name.rsplit(".", 1)[-1], version)
        module = importlib.import_module(module_name)
        file = getattr(module, "__file__", "") or ""
        # An introspected library is its typelib file, which the module names as its path.
        if not os.path.exists(file):
            file = (list(getattr(module, "__path__", None) or []) or [""])[0]
        print(name, file)
    except Exception:
        print(name)
PY
    )
  fi
fi

# --- Owners ----------------------------------------------------------------------------------

if [ ${#candidates[@]} -eq 0 ]; then
  printf 'check-packages: %s\n' "${failures[@]}" "$build/CMakeCache.txt and the tests name nothing to check" >&2
  exit 1
fi
mapfile -t paths < <(printf '%s\n' "${candidates[@]}")
mapfile -t reals < <(realpath -- "${paths[@]}")
declare -A real_of=()
for i in "${!paths[@]}"; do real_of[${paths[i]}]=${reals[i]}; done

# Debian 12 merges /bin, /sbin and /lib into /usr, but dpkg records each file under the path its
# package ships, so a file found under one spelling may be known under the other. Sets `twin`.
twin_of() {
  case "$1" in
    /usr/bin/*|/usr/sbin/*|/usr/lib/*|/usr/lib32/*|/usr/lib64/*|/usr/libx32/*) twin=${1#/usr} ;;
    /bin/*|/sbin/*|/lib/*|/lib32/*|/lib64/*|/libx32/*) twin=/usr$1 ;;
    *) return 1 ;;
  esac
}
query=()
for path in "${paths[@]}" "${reals[@]}"; do
  query+=("$path")
  if twin_of "$path"; then query+=("$twin"); fi
done
mapfile -t query < <(printf '%s\n' "${query[@]}" | sort -u)
# One dpkg-query for every path: it reads the package database once.
declare -A owned_by=()
while IFS= read -r line; do
  case "$line" in "diversion by "*) continue ;; esac
  who=${line%%: /*}
  names=""
  for name in ${who//,/ }; do names+=" ${name%%:*}"; done
  owned_by[/${line#*: /}]=${names# }
done < <(dpkg-query -S -- "${query[@]}" 2>/dev/null || true)

# Sets `owners` to the packages that own the path, under either spelling.
owners_of() {
  owners=${owned_by[$1]:-}
  if twin_of "$1" && [ -n "${owned_by[$twin]:-}" ]; then owners="${owners:+$owners }${owned_by[$twin]}"; fi
}
any_present() {
  local name
  for name in $1; do [ -n "${present[$name]:-}" ] && return 0; done
  return 1
}
# Sets `problem` to why the path would be missing on a fresh machine, or to "".
judge() { # path
  local path=$1 real=${real_of[$1]} given found
  owners_of "$path"; given=$owners found=$owners
  if [ "$real" != "$path" ]; then owners_of "$real"; found=$owners; fi
  if [ "$verbose" = 1 ]; then
    printf '%s\t%s\t%s\n' "$label" "$path" "${given:-(no package)}"
    [ "$real" = "$path" ] || printf '%s\t%s\t%s\n' "$label" "$real" "${found:-(no package)}"
  fi
  local unlisted="which scripts/setup.sh does not install (nor do the packages it installs depend on it)"
  problem=""
  if [ -n "$given" ] && ! any_present "$given"; then
    problem="$path is from ${given// /, }, $unlisted"
  elif [ -z "$found" ]; then
    problem="$real belongs to no Debian package, so a fresh machine does not have it"
  elif ! any_present "$found"; then
    problem="$real is from ${found// /, }, $unlisted"
  fi
}
declare -A excuse=()
while read -r key reason; do [ -n "$key" ] && excuse[$key]=$reason; done <<<"$EXCUSED"

for i in "${!labels[@]}"; do
  key=${keys[i]} label=${labels[i]}
  mapfile -t tried <<<"${candidates[i]}"
  if [ -n "$key" ] && [ -n "${excuse[$key]:-}" ]; then
    if ! grep -qF -- "${tried[0]}" "$build/build.ninja" 2>/dev/null; then continue; fi
    failures+=("$key is excused as \"${excuse[$key]}\", but the build uses ${tried[0]}")
    continue
  fi
  first=""
  for path in "${tried[@]}"; do
    judge "$path"
    if [ -z "$problem" ]; then
      [ -z "$first" ] ||
        notes+=("$label: this machine runs $first, ahead of $path on PATH; a fresh machine runs $path")
      first=passed
      break
    fi
    [ -n "$first" ] || { first=$path; reason=$problem; }
  done
  [ "$first" = passed ] || failures+=("$label: $reason")
done

[ ${#notes[@]} -eq 0 ] || printf 'check-packages: note: %s\n' "${notes[@]}" >&2
if [ ${#failures[@]} -gt 0 ]; then
  printf 'check-packages: %s\n' "${failures[@]}" >&2
  echo "check-packages: ${#failures[@]} finding(s) above: add each package to scripts/setup.sh," \
       "in the group of what needs it" >&2
  exit 1
fi
echo "check-packages: the ${#labels[@]} files, folders, programs and modules that configure and the" \
     "tests use come from packages scripts/setup.sh installs"
