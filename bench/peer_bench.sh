#!/usr/bin/env bash
# Quorbit's render command, FractalNow (Debian package `fractalnow`, every pixel computed:
# interpolation off) and, when installed, XaoS (Debian package `xaos`) on the same three views,
# the same size and the same thread counts, run one after the other in one go so that all see
# the same machine. Prints the best wall time of each (several runs, alternating) and the ratios
# Quorbit / FractalNow and Quorbit / XaoS, with the load.
#
#   bench/peer_bench.sh [QUORBIT_BINARY] [THREAD COUNTS...]      (default: 1 and every core)
#
# The FractalNow views are the .config files of the peer folder (PEER_DIR, default
# /work/shared/peer, or bench/peer next to this script): the examples' windows equalised to
# 1920 x 1280. RUNS sets the number of runs of each (default 3).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/quorbit}"
[ $# -gt 0 ] && shift
threads=("$@")
[ ${#threads[@]} -eq 0 ] && threads=(1 "$(nproc)")
runs="${RUNS:-3}"
peer="${PEER_DIR:-}"
if [ -z "$peer" ]; then
  for dir in /work/shared/peer "$root/bench/peer"; do
    [ -f "$dir/Ensemble.config" ] && peer="$dir" && break
  done
fi
if [ ! -x "$binary" ]; then
  echo "peer_bench: no program at $binary (build it first, or pass its path)" >&2
  exit 1
fi
if ! command -v fractalnow > /dev/null; then
  echo "peer_bench: fractalnow is not installed (apt-get install fractalnow); nothing to compare" >&2
  exit 1
fi
if [ -z "$peer" ]; then
  echo "peer_bench: no FractalNow view files found (set PEER_DIR)" >&2
  exit 1
fi

size_x=1920 size_y=1280
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Wall time of a command in seconds, read from bash's own clock (EPOCHREALTIME): no program is
# started to read it, so the time counted is the command's alone.
wall() {
  local start end
  start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="${start/,/.}" -v e="${end/,/.}" 'BEGIN { printf "%.3f", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# XaoS (Debian package `xaos`), when installed: one frame of each view through its animation
# renderer, on the offscreen platform, with its guessing, periodicity checking and reuse of the
# previous frame off (-alwaysrecalc, range 0), from the same centre, span and limit as the
# FractalNow file.
xaos_file() {
  local config="$1" file="$2"
  local cx cy sx sy limit
  read -r cx cy sx sy < <(sed -n 3p "$config")
  read -r _ limit < <(sed -n 4p "$config")
  cat > "$file" << EOF
(initstate)
(formula 'mandel)
(view $cx $cy $sx $sy)
(maxiter $limit)
(periodicity #f)
(range 0)
(usleep 1000000)
EOF
}
have_xaos=0
command -v xaos > /dev/null && have_xaos=1

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)   ($(nproc) cores, best of $runs runs, ${size_x}x${size_y})"
printf '%-10s %8s %14s %14s %10s' "view" "threads" "Quorbit (s)" "FractalNow (s)" "ratio"
[ "$have_xaos" = 1 ] && printf ' %10s %10s' "XaoS (s)" "ratio"
printf '\n'
views=(Ensemble Spirale Cardioide)
[ -n "${DEEP_ONLY:-}" ] && views=()
for view in "${views[@]}"; do
  [ "$have_xaos" = 1 ] && xaos_file "$peer/$view.config" "$out/$view.xaf"
  for n in "${threads[@]}"; do
    best_q="" best_f="" best_x=""
    for ((r = 0; r < runs; ++r)); do
      t=$(wall "$binary" --render "$root/examples/$view.qbx" --output "$out/q.bmp" \
        --size "${size_x}x${size_y}" --threads "$n" --quiet)
      best_q=$(min "$best_q" "$t")
      t=$(wall fractalnow -c "$peer/$view.config" -x "$size_x" -y "$size_y" -j "$n" -i 1 -o "$out/f.ppm")
      best_f=$(min "$best_f" "$t")
      if [ "$have_xaos" = 1 ]; then
        t=$(wall env QT_QPA_PLATFORM=offscreen xaos -render "$out/$view.xaf" -size "${size_x}x${size_y}" \
          -basename "$out/x" -renderframerate 1 -alwaysrecalc -threads "$n")
        best_x=$(min "$best_x" "$t")
        if [ ! -s "$out/x000000.png" ]; then
          echo "peer_bench: XaoS wrote no image for $view" >&2
          exit 1
        fi
        rm -f "$out"/x0*.png
      fi
    done
    awk -v v="$view" -v n="$n" -v q="$best_q" -v f="$best_f" \
      'BEGIN { printf "%-10s %8d %14.3f %14.3f %10.3f", v, n, q, f, q / f }'
    [ "$have_xaos" = 1 ] && awk -v q="$best_q" -v x="$best_x" 'BEGIN { printf " %10.3f %10.3f", x, q / x }'
    printf '\n'
  done
done

# Deep views past the 80-bit numbers beside c = i, at a smaller size (FractalNow iterates every
# pixel in MPFR, -l mp -L BITS): 1.5e-50 x 1e-50 at 1000 iterations (256 bits) and 1.5e-100 x
# 1e-100 at 2000 iterations (448 bits). Quorbit in Perturbation (the automatic choice),
# FractalNow in multiple precision. One run each (DEEP_RUNS to change); DEEP_ONLY=1 runs only
# these; DEEP_SIZE=WxH sets their size (default 480x320: FractalNow takes a minute on one thread).
deep_size="${DEEP_SIZE:-480x320}"
deep_x="${deep_size%x*}" deep_y="${deep_size#*x}"
deep_runs="${DEEP_RUNS:-1}"
# deep_view NAME DIGITS LIMIT: the files of the view 1.5e-DIGITS x 1e-DIGITS beside c = i.
deep_view() {
  local name="$1" digits="$2" limit="$3" zeros
  zeros=$(printf '%0*d' $((digits - 1)) 0)
  printf '[Calcul]\r\nMaxIter=%d\r\n[Fen\xeatre]\r\n' "$limit" > "$out/$name.qbx"
  printf 'Bord Gauche=-0.%s074\r\n' "$zeros" >> "$out/$name.qbx"
  printf 'Bord Sup\xe9rieur=1.%s053\r\n' "$zeros" >> "$out/$name.qbx"
  printf 'Bord Droit=0.%s076\r\n' "$zeros" >> "$out/$name.qbx"
  printf 'Bord inf\xe9rieur=0.%s953\r\n' "$(printf '%0*d' $((digits - 1)) 0 | tr 0 9)" >> "$out/$name.qbx"
  printf '[Couleurs]\r\nCouleur 0 Couleur=33554432\r\nCouleur 0 Position=0\r\n' >> "$out/$name.qbx"
  printf 'Couleur 1 Couleur=50331647\r\nCouleur 1 Position=%d\r\n' "$limit" >> "$out/$name.qbx"
  cat > "$out/$name.config" << CONFIG
c075
mandelbrot
0.${zeros}001 1.${zeros}003 1.5e-$digits 1e-$digits
2 $limit
1
0x0
iterationcount
discrete
identity
0.025 0
0 0xff 0.25 0xffffff 0.5 0xffff00 0.75 0xff0000 1 0xff
CONFIG
}
for deep in "1e-50 50 1000 256" "1e-100 100 2000 448"; do
  read -r name digits limit bits <<< "$deep"
  deep_view "$name" "$digits" "$limit"
  for n in "${threads[@]}"; do
    best_q="" best_f=""
    for ((r = 0; r < deep_runs; ++r)); do
      t=$(wall "$binary" --render "$out/$name.qbx" --output "$out/q.bmp" --size "${deep_x}x${deep_y}" \
        --threads "$n" --quiet)
      best_q=$(min "$best_q" "$t")
      t=$(wall fractalnow -c "$out/$name.config" -x "$deep_x" -y "$deep_y" -j "$n" -i 1 -l mp -L "$bits" \
        -o "$out/f.ppm")
      best_f=$(min "$best_f" "$t")
    done
    awk -v v="$name ${deep_x}x${deep_y}" -v n="$n" -v q="$best_q" -v f="$best_f" \
      'BEGIN { printf "%-10s %8d %14.3f %14.3f %10.4f\n", v, n, q, f, q / f }'
  done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
