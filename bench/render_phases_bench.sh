#!/usr/bin/env bash
# The render command's whole wall time on the whole set (examples/Quorbit.qbx) at 1920 x 1280,
# median of N runs, for one or more builds of the program, with the median time of each phase
# from its JSON report (set-up, computation, encoding, writing). The process's start and end
# (libraries, application object) are the wall time minus the four phases ("outside"); "start"
# is the median wall time of `BINARY --version` (loading the libraries, the process's end, no
# work), most of what is outside. The clock is bash's own (EPOCHREALTIME): no program is
# started to read it, so the figures carry no time of the bench's own.
#   usage: bench/render_phases_bench.sh [-n RUNS] [-f png|bmp|jpg] [BINARY...]
#   (default: build/quorbit, 15 runs, PNG)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=15
format=png
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs=$2; shift 2 ;;
    -f) format=$2; shift 2 ;;
    *) break ;;
  esac
done
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=("$root/build/quorbit")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR == 0) print "-"; else printf "%.1f\n", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
field() { grep -o "\"$1\": [0-9.e+-]*" | awk '{ print $2 }'; }
# Milliseconds since the epoch from bash's clock, with a fraction.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo "$((t / 1000)).$(printf '%03d' $((t % 1000)))"; }

echo "format: $format"
printf '%-40s %9s %9s %9s %9s %9s %9s %9s\n' "binary" "wall ms" "setup" "compute" "encode" "write" "outside" "start"
for binary in "${binaries[@]}"; do
  : >"$out/wall"; : >"$out/json"; : >"$out/start"
  for _ in $(seq "$runs"); do
    start=$(now_ms)
    if "$binary" --render "$root/examples/Quorbit.qbx" --output "$out/image.$format" --size 1920x1280 \
      --quiet --report-format json >"$out/one.json" 2>/dev/null; then :; else
      # An older build without the JSON report: the wall time only.
      "$binary" --render "$root/examples/Quorbit.qbx" --output "$out/image.$format" --size 1920x1280 --quiet
      : >"$out/one.json"
    fi
    end=$(now_ms)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", b - a }' >>"$out/wall"
    cat "$out/one.json" >>"$out/json"
    start=$(now_ms)
    "$binary" --version >/dev/null
    end=$(now_ms)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", b - a }' >>"$out/start"
  done
  phase() { field "$1" <"$out/json" | median; }
  wall=$(median <"$out/wall")
  outside=$(paste -d' ' "$out/wall" <(field setup_ms <"$out/json") <(field computation_ms <"$out/json") \
    <(field encoding_ms <"$out/json") <(field writing_ms <"$out/json") |
    awk 'NF == 5 { printf "%.1f\n", $1 - $2 - $3 - $4 - $5 }' | median)
  printf '%-40s %9s %9s %9s %9s %9s %9s %9s\n' "$(echo "$binary" | awk -F/ '{ n = NF; print (n >= 3 ? $(n - 2) "/" : "") $(n - 1) "/" $n }')" \
    "$wall" "$(phase setup_ms)" "$(phase computation_ms)" "$(phase encoding_ms)" "$(phase writing_ms)" \
    "$outside" "$(median <"$out/start")"
done
echo "load: $(uptime | sed 's/.*load average: //')"
