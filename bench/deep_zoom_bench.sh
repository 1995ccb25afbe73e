#!/usr/bin/env bash
# A deep zoom sequence about one point, with and without the reference orbit kept from frame to
# frame: frames per second of a dive from a view 1 wide centred on c = i to one 2e-100 wide about
# the same point (the limit growing from LIMIT1 to LIMIT2), and a check that both runs write the
# same frames byte for byte.
#   bench/deep_zoom_bench.sh [build/quorbit] [frames] [size]     (LIMIT1, LIMIT2: the limits)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
Q="$(realpath "${1:-$src/build/quorbit}")"
frames="${2:-40}"
size="${3:-320x180}"
limit1="${LIMIT1:-2000}" limit2="${LIMIT2:-50000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The parameter files (Latin-1 keys), with Spirale's colours.
colours="$(sed -n '/^\[Couleurs\]/,$p' "$src/examples/Spirale.qbx")"
view() { # file limit left top right bottom
  { printf '[Calcul]\nMaxIter=%s\n\n[Fen\352tre]\n' "$2"
    printf 'Bord Gauche=%s\nBord Sup\351rieur=%s\nBord Droit=%s\nBord inf\351rieur=%s\n\n' "$3" "$4" "$5" "$6"
    printf '%s\n' "$colours"; } > "$1"
}
zeros="$(printf '%099d' 0)" nines="$(printf '9%.0s' $(seq 99))"
view from.qbx "$limit1" -0.5 1.5 0.5 0.5
view to.qbx "$limit2" "-0.${zeros}1" "1.${zeros}1" "0.${zeros}1" "0.${nines}9"

now() { date +%s.%N; }
echo "Machine : $(nproc) cœurs, charge : $(uptime | sed 's/.*load average: //')"
args=(--render from.qbx --zoom-to to.qbx --frames "$frames" --size "$size")
mkdir kept fresh
t0=$(now)
"$Q" "${args[@]}" --output kept/f-%04d.png 2>&1 | tr '\r' '\n' | grep -a 'Terminé' || true
t1=$(now)
QUORBIT_REFERENCE_REUSE=0 "$Q" "${args[@]}" --quiet --output fresh/f-%04d.png
t2=$(now)
kept=$(echo "$t1 - $t0" | bc) fresh=$(echo "$t2 - $t1" | bc)
printf 'Plongée %d images %s, limite %s -> %s\n' "$frames" "$size" "$limit1" "$limit2"
printf '  orbite de référence reprise   : %6.2f s, %6.2f images/s\n' "$kept" "$(echo "$frames / $kept" | bc -l)"
printf '  orbite recalculée par image   : %6.2f s, %6.2f images/s\n' "$fresh" "$(echo "$frames / $fresh" | bc -l)"
printf '  gain                          : %5.2f x\n' "$(echo "$fresh / $kept" | bc -l)"
if diff -r kept fresh > /dev/null; then echo "  images identiques octet pour octet"; else echo "  IMAGES DIFFÉRENTES"; exit 1; fi
echo "Charge à la fin : $(uptime | sed 's/.*load average: //')"
