#!/usr/bin/env bash
# Runs explore_bench of two builds side by side, alternating (A, B, A, B, ...), and prints for
# each the best of the runs' best figures, the median of their medians and the median of the
# runs' ratios of the document's whole recompute to the render command's way, with the load
# average before and after. On a shared machine only such side-by-side ratios mean much.
#
#   bench/explore_compare.sh EXPLORE_BENCH_A EXPLORE_BENCH_B [ROUNDS (8)] [explore_bench options]
set -euo pipefail

if [ $# -lt 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "explore_compare: give the paths of two explore_bench programs" >&2
  exit 1
fi
a="$1" b="$2"
rounds="${3:-8}"
[ $# -ge 3 ] && shift 3 || shift 2
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < rounds; ++i)); do
  for which in A B; do
    bin="$a"
    [ "$which" = B ] && bin="$b"
    "$bin" "$@" 2>/dev/null | sed -n "s/^/$which|/p" >>"$out"
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
echo "A: $a"
echo "B: $b"

awk -F'|' '
  function median(list,    n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int(n / 2) + 1]
  }
  {
    run = $1
    line = $2
    if (line ~ /^(wheel notch|same view|pan of)/) {
      name = line
      sub(/ +[0-9.]+ +[0-9.]+.*$/, "", name)
      rest = substr(line, length(name) + 1)
      split(rest, f, " ")
      key = run SUBSEP name
      if (!(name in seen)) { seen[name] = 1; order[++names] = name }
      if (!(key in best) || f[1] + 0 < best[key] + 0) best[key] = f[1]
      medians[key] = medians[key] " " f[2]
      # (each run prints the document line before the render line)
      if (name ~ /view computed/) document = f[2]
      else if (name ~ /^same view/ && f[2] + 0 > 0) ratios[run] = ratios[run] " " document / f[2]
    }
  }
  END {
    printf "%-44s %12s %12s %12s %12s\n", "", "A best", "A median", "B best", "B median"
    for (i = 1; i <= names; ++i) {
      name = order[i]
      printf "%-44s %12.2f %12.2f %12.2f %12.2f\n", name, best["A" SUBSEP name], median(medians["A" SUBSEP name]),
             best["B" SUBSEP name], median(medians["B" SUBSEP name])
    }
    printf "%-44s %12s %12.2f %12s %12.2f\n", "median ratio document / render", "", median(ratios["A"]), "", median(ratios["B"])
  }' "$out"
