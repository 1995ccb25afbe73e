#!/usr/bin/env bash
# Renders the three benchmark views of examples/ at 1920 x 1280 with the render command, in
# every arithmetic precise enough for the view, and prints the wall time of each run and the
# iterations per second (as the computation report gives them, and over the wall time).
#
#   bench/render_bench.sh [QUORBIT_BINARY] [more render options, e.g. --scan recursive]
#
# Builds nothing: the binary defaults to build/quorbit at the top of the repository.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/quorbit}"
[ $# -gt 0 ] && shift
extra=("$@")
if [ ! -x "$binary" ]; then
  echo "render_bench: no program at $binary (build it first, or pass its path)" >&2
  exit 1
fi

size=1920x1280
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# view file, then the arithmetics that have the precision for it
views=(
  "Ensemble.qbx:float80 float64 float32 fixed32 fixed16"   # the whole set, 1000 iterations
  "Spirale.qbx:float80 float64"                            # 3e-9 wide, 5000 iterations
  "Cardioide.qbx:float80 float64 float32 fixed32 fixed16"  # 0.5 wide inside, 10000 iterations
)

printf '%-14s %-8s %10s %16s %18s %18s\n' "view" "arith" "wall (s)" "iterations" \
  "it/s (report)" "it/s (wall)"
for entry in "${views[@]}"; do
  view="${entry%%:*}"
  for arithmetic in ${entry#*:}; do
    start=$(date +%s.%N)
    report=$("$binary" --render "$root/examples/$view" --output "$out/image.png" --size "$size" \
      --arithmetic "$arithmetic" --report --quiet "${extra[@]}")
    end=$(date +%s.%N)
    iterations=$(printf '%s\n' "$report" | grep '^Itérations effectuées:' | awk '{print $NF}')
    per_second=$(printf '%s\n' "$report" | grep '^Itérations par seconde' | awk '{print $NF}')
    awk -v v="$view" -v a="$arithmetic" -v s="$start" -v e="$end" -v i="$iterations" -v r="$per_second" \
      'BEGIN { w = e - s; printf "%-14s %-8s %10.2f %16.0f %18.0f %18.0f\n", v, a, w, i, r, i / w }'
  done
done
