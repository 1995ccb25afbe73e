#!/usr/bin/env bash
# libFuzzer runs of the file readers (TIniFile, parameter files, palette files, preferences, the
# view carried by a PNG or JPEG image)
# under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang in ./build-fuzz.
#
#   bash scripts/fuzz.sh                 each target for 30 seconds (what .ci/run does)
#   bash scripts/fuzz.sh -t 600          each target for 600 seconds
#   bash scripts/fuzz.sh -n 10000000     each target for ten million executions
#   bash scripts/fuzz.sh -j 4 ...        the targets side by side, four at a time
#   bash scripts/fuzz.sh -p 3 ...        each target in three processes sharing its corpus (the
#                                        executions of -n are shared out among them)
#   bash scripts/fuzz.sh ... ParamFile   only the named targets
#
# Seeds: tests/fuzz/corpus/<target> (examples and edge cases) with tests/fuzz/<target>.dict, or
# tests/fuzz/ini.dict for the targets without a dictionary of their own; what a
# run finds is kept in build-fuzz/corpus/<target>, a failing input in build-fuzz/artifacts/.
# Exits with 1 when a target fails (crash, sanitizer report, broken property, timeout).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=30
runs=""
jobs=1
procs=1
while getopts "t:n:j:p:" opt; do
  case "$opt" in
    t) seconds="$OPTARG" ;;
    n) runs="$OPTARG" ;;
    j) jobs="$OPTARG" ;;
    p) procs="$OPTARG" ;;
    *) echo "usage: $0 [-t SECONDS | -n EXECUTIONS] [-j PARALLEL] [-p PROCESSES] [TARGET...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(IniFile ParamFile PaletteFile PreferencesFile GimpPalette ImageView)

bash scripts/install-deps.sh --fuzz
source scripts/configure.sh
configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORBIT_FUZZ=ON -DQUORBIT_SANITIZE=address,undefined -DQUORBIT_BUILD_TESTS=OFF -DQUORBIT_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target quorbit_fuzzers -j"$(nproc)"
source scripts/sanitizer-options.sh
# No allocation stacks: the unwinder meets Qt's frames (built without frame pointers) and
# makes every stack a new one, which AddressSanitizer keeps for ever; a long run would grow to
# gigabytes. A failure's own stack is kept; rerun its input with full stacks when needed:
#   ASAN_OPTIONS=malloc_context_size=30 build-fuzz/tests/fuzz/fuzz_<target> <input>
export ASAN_OPTIONS="$ASAN_OPTIONS:malloc_context_size=0"

limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$(( (runs + procs - 1) / procs ))")

# One process of a target: its log is build-fuzz/fuzz-<target>.log (with -p, .1.log, .2.log, ...).
run_process() {
  local t="$1" log="$2" dict=tests/fuzz/ini.dict
  [ -f "tests/fuzz/$t.dict" ] && dict="tests/fuzz/$t.dict"
  "build-fuzz/tests/fuzz/fuzz_$t" -dict="$dict" -max_len=8192 -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t/" "${limit[@]}" \
    "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" >"$log" 2>&1
}

run_target() {
  local t="$1"
  mkdir -p "build-fuzz/corpus/$t" "build-fuzz/artifacts/$t"
  local logs=() statuses=() status=0
  if [ "$procs" -le 1 ]; then
    logs=("build-fuzz/fuzz-$t.log")
    run_process "$t" "${logs[0]}" || status=$?
  else
    local ps=() i
    for i in $(seq 1 "$procs"); do
      logs+=("build-fuzz/fuzz-$t.$i.log")
      run_process "$t" "${logs[-1]}" &
      ps+=($!)
    done
    for i in "${!ps[@]}"; do wait "${ps[$i]}" || status=$?; done
  fi
  local executed=0 seconds_used=0 log n s
  for log in "${logs[@]}"; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    s=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    executed=$((executed + ${n:-0}))
    [ "${s:-0}" -gt "$seconds_used" ] && seconds_used="$s"
  done
  if [ "$status" -ne 0 ]; then
    echo "fuzz $t: FAILED (status $status) after $executed executions; logs: ${logs[*]}"
    grep -hE "ERROR|runtime error|property broken|SUMMARY|Test unit written" "${logs[@]}" | head -20
    return 1
  fi
  echo "fuzz $t: $executed executions in $seconds_used s, no failure; corpus $(ls "build-fuzz/corpus/$t" | wc -l) inputs"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  if [ "$jobs" -le 1 ]; then
    run_target "$t" || failed=1
  else
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
    run_target "$t" &
    pids+=($!)
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit "$failed"
