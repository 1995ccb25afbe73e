#!/usr/bin/env bash
# Renders a poster in pieces or a zoom sequence in frame ranges with GNU parallel, on this
# machine or on several through SSH, then merges the tiles or encodes the frames.
#
#   quorbit-parallel.sh poster   VUE.qbx LxH PARTS AFFICHE.png            [options de rendu...]
#   quorbit-parallel.sh sequence DEPART.qbx ARRIVEE.qbx N PARTS SORTIE    [options de rendu...]
#
# poster: PARTS horizontal bands (--tile I/PARTS) of an L x H image, merged into AFFICHE.png.
# sequence: N frames cut into PARTS ranges (--frames A-B); SORTIE is a numbered name
# (images/zoom-%05d.png) or a video (.mp4, .webm, .mkv: the frames are rendered beside it, in
# SORTIE.frames/, then encoded with --encode). The render options (--fps, --maxiter-to, --palette,
# --supersample, ...) follow.
#
# Environment:
#   QUORBIT   the program (default: quorbit on PATH); every host runs the same version
#   JOBS      jobs at once on each host (default 4)
#   SSHLOGIN  hosts for parallel --sshlogin (e.g. "8/noeud1,8/noeud2,:" where ":" is this
#             machine); empty: local jobs only. The hosts share the working folder (NFS or the
#             like) at the same path: they read the views there and write their pieces there.
#   THREADS   --threads of each job (default: the cores of this machine divided by JOBS, rounded up)
#   DRY_RUN=1 prints the commands instead of running them
set -euo pipefail

usage() {
  sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
[ $# -ge 1 ] || usage
mode="$1"
shift
QUORBIT="${QUORBIT:-quorbit}"
JOBS="${JOBS:-4}"
THREADS="${THREADS:-$(( ($(nproc) + JOBS - 1) / JOBS ))}"
parallel_args=(--halt now,fail=1 --jobs "$JOBS" --workdir "$PWD")
[ -n "${SSHLOGIN:-}" ] && parallel_args+=(--sshlogin "$SSHLOGIN")

run() {
  if [ "${DRY_RUN:-0}" = 1 ]; then
    printf '%q ' "$@"
    printf '\n'
  else
    "$@"
  fi
}

# The jobs, one command line each on standard input of parallel.
run_jobs() {
  if [ "${DRY_RUN:-0}" = 1 ]; then
    cat
  else
    parallel "${parallel_args[@]}"
  fi
}

case "$mode" in
poster)
  [ $# -ge 4 ] || usage
  view="$1" size="$2" parts="$3" poster="$4"
  shift 4
  dir="$poster.tiles"
  run mkdir -p "$dir"
  for ((i = 1; i <= parts; i++)); do
    printf '%q ' "$QUORBIT" --render "$view" --size "$size" --tile "$i/$parts" --threads "$THREADS" --quiet \
      "$@" --output "$dir/tile-$i.png"
    printf '\n'
  done | run_jobs
  tiles=()
  for ((i = 1; i <= parts; i++)); do tiles+=("$dir/tile-$i.png"); done
  run "$QUORBIT" --merge "${tiles[@]}" --output "$poster"
  run rm -rf "$dir"
  ;;
sequence)
  [ $# -ge 5 ] || usage
  from="$1" to="$2" frames="$3" parts="$4" output="$5"
  shift 5
  pattern="$output"
  case "${output,,}" in
  *.mp4 | *.webm | *.mkv)
    pattern="$output.frames/frame-%05d.png"
    run mkdir -p "$output.frames"
    ;;
  esac
  # The options that only the video takes are kept for the encoding.
  render_opts=() encode_opts=()
  while [ $# -gt 0 ]; do
    case "$1" in
    --fps | --quality) encode_opts+=("$1" "$2"); [ "$pattern" = "$output" ] && render_opts+=("$1" "$2"); shift 2 ;;
    *) render_opts+=("$1"); shift ;;
    esac
  done
  for ((i = 0; i < parts; i++)); do
    first=$(( i * frames / parts + 1 )) last=$(( (i + 1) * frames / parts ))
    [ "$first" -le "$last" ] || continue
    printf '%q ' "$QUORBIT" --render "$from" --zoom-to "$to" --frames "$frames" --frames "$first-$last" \
      --threads "$THREADS" --quiet --resume "${render_opts[@]}" --output "$pattern"
    printf '\n'
  done | run_jobs
  if [ "$pattern" != "$output" ]; then
    run "$QUORBIT" --encode "$pattern" --frames "$frames" "${encode_opts[@]}" --quiet --output "$output"
    run rm -rf "$output.frames"
  fi
  ;;
*)
  usage
  ;;
esac
