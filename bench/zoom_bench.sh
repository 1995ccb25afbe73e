#!/usr/bin/env bash
# Zoom sequences and posters in pieces (the render command), with the machine's load:
#  1. frames per second of the 10-second 1280 x 720 dive from Ensemble.qbx into Spirale.qbx
#     (250 frames, 25 fps, H.264) in one process using every core;
#  2. the same 250 frames as PNG images: one process on every core against 4 local jobs of
#     --frames ranges through GNU parallel (each with its share of the cores), 4 ranges and then
#     25, and the speed-ups;
#  3. peak memory (maximum resident set, /usr/bin/time -v) of a 20000 x 20000 poster of
#     Quorbit.qbx rendered whole, as 8 bands (the largest band), and of their merge.
#   bench/zoom_bench.sh [build/quorbit] [frames]      (QUICK=1: 1280 x 720 only, no poster)
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
Q="$(realpath "${1:-$src/build/quorbit}")"
frames="${2:-250}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
from="$src/examples/Ensemble.qbx" to="$src/examples/Spirale.qbx"
seq_args=(--render "$from" --zoom-to "$to" --frames "$frames" --size 1280x720 --quiet)

now() { date +%s.%N; }
peak_kib() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }
echo "Machine : $(nproc) cœurs, charge : $(uptime | sed 's/.*load average: //')"

t0=$(now)
"$Q" "${seq_args[@]}" --fps 25 --output zoom.mp4
t1=$(now)
video=$(echo "$t1 - $t0" | bc)
printf 'Vidéo %d images 1280x720 (H.264)            : %6.1f s, %5.2f images/s\n' "$frames" "$video" \
  "$(echo "$frames / $video" | bc -l)"

mkdir one four
t0=$(now)
"$Q" "${seq_args[@]}" --output one/f-%05d.png
t1=$(now)
single=$(echo "$t1 - $t0" | bc)
t0=$(now)
JOBS=4 QUORBIT="$Q" bash "$src/scripts/cluster/quorbit-parallel.sh" sequence "$from" "$to" "$frames" 4 \
  four/f-%05d.png --size 1280x720
t1=$(now)
split=$(echo "$t1 - $t0" | bc)
printf 'Images PNG, un processus (tous les cœurs)     : %6.1f s, %5.2f images/s\n' "$single" \
  "$(echo "$frames / $single" | bc -l)"
printf 'Images PNG, 4 tâches --frames (GNU parallel)  : %6.1f s, %5.2f images/s, accélération %.2f\n' \
  "$split" "$(echo "$frames / $split" | bc -l)" "$(echo "$single / $split" | bc -l)"
# Contiguous ranges of equal length are unequal work (the deep frames cost the most): many
# short ranges on the same 4 jobs let GNU parallel even them out.
mkdir many
t0=$(now)
JOBS=4 QUORBIT="$Q" bash "$src/scripts/cluster/quorbit-parallel.sh" sequence "$from" "$to" "$frames" 25 \
  many/f-%05d.png --size 1280x720
t1=$(now)
many=$(echo "$t1 - $t0" | bc)
printf 'Images PNG, 4 tâches sur 25 plages            : %6.1f s, %5.2f images/s, accélération %.2f\n' \
  "$many" "$(echo "$frames / $many" | bc -l)" "$(echo "$single / $many" | bc -l)"
for f in one/*; do
  cmp -s "$f" "four/${f#one/}" && cmp -s "$f" "many/${f#one/}" || { echo "différence : $f" >&2; exit 1; }
done
echo "Charge après : $(uptime | sed 's/.*load average: //')"
[ "${QUICK:-0}" = 1 ] && exit

size=20000x20000 view="$src/examples/Quorbit.qbx"
/usr/bin/time -v "$Q" --render "$view" --size "$size" --quiet --output whole.png 2>whole.time
printf 'Affiche %s entière                 : %6.2f Gio au plus\n' "$size" "$(echo "$(peak_kib whole.time) / 1048576" | bc -l)"
peak=0
for i in 1 2 3 4 5 6 7 8; do
  /usr/bin/time -v "$Q" --render "$view" --size "$size" --tile "$i/8" --quiet --output "band-$i.png" 2>band.time
  k=$(peak_kib band.time)
  [ "$k" -gt "$peak" ] && peak=$k
done
printf 'Affiche %s en 8 bandes (la plus grande) : %6.2f Gio au plus\n' "$size" "$(echo "$peak / 1048576" | bc -l)"
/usr/bin/time -v "$Q" --merge band-*.png --output merged.png 2>merge.time
printf 'Assemblage des 8 bandes                        : %6.2f Gio au plus\n' "$(echo "$(peak_kib merge.time) / 1048576" | bc -l)"
cmp -s whole.png merged.png && echo "Affiche assemblée identique au rendu entier, octet pour octet" ||
  echo "AFFICHE ASSEMBLÉE DIFFÉRENTE DU RENDU ENTIER"
echo "Charge après : $(uptime | sed 's/.*load average: //')"
