#!/usr/bin/env bash
# Runs every test program whole, all its tests in one process, as a developer runs one, then
# runs each test that failed there again alone, in a process of its own: one that passes alone
# fails only after what the program's earlier tests left behind, one that fails alone has a fault
# of its own. Nothing is built: the programs are the ones in BUILD_DIR, run `nproc` at a time with
# the caller's environment. Exits non-zero when a program fails, times out or leaves processes
# behind, and prints why.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -d "$1/Tests" ]; then
  echo "usage: $0 BUILD_DIR (a build folder whose Tests/ holds the test programs)" >&2
  exit 2
fi
TESTS_DIR="$(cd "$1/Tests" && pwd)"
# A whole program runs hundreds of tests of up to a minute each; this only stops a hang.
LIMIT="${QV_TEST_PROGRAM_TIMEOUT:-1800}"

mapfile -t PROGRAMS < <(find "$TESTS_DIR" -maxdepth 1 -type f -executable -name 'Test[A-Z]*' -printf '%s %p\n' |
                        sort -rn | cut -d' ' -f2-)
if [ ${#PROGRAMS[@]} -eq 0 ]; then
  echo "No test programs in $TESTS_DIR: build them first" >&2
  exit 2
fi

OUT="$(mktemp -d "${TMPDIR:-/tmp}/quavrel-whole-XXXXXX")"
trap 'rm -rf "$OUT"' EXIT

# The processes that a program's run left: each program runs with a mark in its environment,
# which its children inherit even when they leave its process group. Zombies are gone already.
left_behind() {
  local environ pid
  for environ in $(grep -lzx -- "QV_WHOLE_RUN=$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    if [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" != Z ] && [ -e "/proc/$pid" ]; then
      echo "$pid"
    fi
  done
}

# Runs one program (timeout puts it in a process group of its own and ends the whole group when
# the limit passes), then ends whatever it left running. NAME names its log and status files;
# what follows the program is passed to it.
run_one() {
  local name="$1" limit="$2" program="$3"
  shift 3
  local started=$SECONDS
  QV_WHOLE_RUN="$OUT/$name" timeout --kill-after=30 "$limit" "$program" "$@" >"$OUT/$name.log" 2>&1
  local status=$?
  # A child whose parent was killed may take a moment to notice and end by itself (a browser's
  # crash reporter does); only what is still there after a few seconds was left behind.
  local left tries=0
  left="$(left_behind "$OUT/$name")"
  while [ -n "$left" ] && [ "$tries" -lt 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
    left="$(left_behind "$OUT/$name")"
  done
  if [ -n "$left" ]; then
    {
      echo "---- processes left behind by $name:"
      # shellcheck disable=SC2086
      ps -o pid=,args= -p "$(echo $left | tr ' ' ,)"
    } >>"$OUT/$name.log"
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null
    [ "$status" -eq 0 ] && status=99
  fi
  echo "$status $((SECONDS - started))" >"$OUT/$name.status"
}

JOBS="$(nproc)"
for program in "${PROGRAMS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
    wait -n
  done
  run_one "$(basename "$program")" "$LIMIT" "$program" &
done
wait

failed=()
for program in "${PROGRAMS[@]}"; do
  name="$(basename "$program")"
  read -r status seconds <"$OUT/$name.status"
  if [ "$status" -eq 0 ]; then
    echo "Run whole: $name passed (${seconds} s)"
    continue
  fi
  failed+=("$name")
  case "$status" in
    124 | 137) why="timed out after $LIMIT s" ;;
    99) why="left processes behind" ;;
    *) why="exit status $status" ;;
  esac
  echo "Run whole: $name FAILED ($why, ${seconds} s)"
done

for name in "${failed[@]}"; do
  log="$OUT/$name.log"
  echo
  echo "==== $name run whole: output of its failing tests"
  # Each failed test's own lines, from its RUN line to its FAILED line, then the summary (and
  # what was left running); a program that crashed or hung has none, and its last lines show
  # where it stopped.
  blocks="$(awk '/^\[ RUN      \]/ { block = ""; inside = 1 }
                 inside { block = block $0 "\n" }
                 /^\[       OK \]/ { inside = 0 }
                 /^\[  FAILED  \] .*\(/ { if (inside) printf "%s", block; inside = 0 }' "$log")"
  if [ -n "$blocks" ]; then
    printf '%s\n' "$blocks"
    sed -n '/^\[==========\] .* ran\./,$p' "$log"
  else
    tail -n 150 "$log"
  fi
done

# The tests of a failed program that failed, or were running when it crashed or hung, each run
# again alone (at most a few dozen a program: more means the program is broken as a whole).
ALONE_LIMIT="${QV_TEST_ALONE_TIMEOUT:-300}"
for name in "${failed[@]}"; do
  mapfile -t tests < <(awk 'function add(test) { sub(/,$/, "", test); if (!(test in seen)) { seen[test] = 1; print test } }
                            /^\[ RUN      \] / { running = $4 }
                            /^\[       OK \] / { running = "" }
                            /^\[  FAILED  \] .*\(/ { add($4); running = "" }
                            END { if (running != "") add(running) }' "$OUT/$name.log" | head -n 40)
  [ ${#tests[@]} -eq 0 ] && continue
  echo
  echo "==== $name: its failed tests run alone"
  index=0
  for test in "${tests[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
      wait -n
    done
    run_one "$name.alone$index" "$ALONE_LIMIT" "$TESTS_DIR/$name" --gtest_filter="$test" &
    index=$((index + 1))
  done
  wait
  index=0
  for test in "${tests[@]}"; do
    read -r status seconds <"$OUT/$name.alone$index.status"
    if [ "$status" -eq 0 ]; then
      echo "Run alone: $test passes alone: it fails only after what $name's earlier tests left behind"
    else
      echo "Run alone: $test FAILS alone too (exit status $status, ${seconds} s):"
      tail -n 60 "$OUT/$name.alone$index.log"
    fi
    index=$((index + 1))
  done
done

if [ ${#failed[@]} -gt 0 ]; then
  echo
  echo "Test programs that fail run whole: ${failed[*]}"
  exit 1
fi
echo "Every test program passes run whole (${#PROGRAMS[@]} programs)."
