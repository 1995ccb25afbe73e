#!/usr/bin/env bash
# Renders a poster in pieces or a zoom sequence in frame ranges as a Slurm job array
# (sbatch --array=0-(PARTS-1)), then merges the tiles or encodes the frames in a job that
# waits for the whole array (--dependency=afterok).
#
#   quorbit-slurm.sh poster   VUE.qbx LxH PARTS AFFICHE.png            [options de rendu...]
#   quorbit-slurm.sh sequence DEPART.qbx ARRIVEE.qbx N PARTS SORTIE    [options de rendu...]
#
# The arguments are those of quorbit-parallel.sh. Task i of the array (SLURM_ARRAY_TASK_ID)
# renders band i+1 of the poster or range i of the frames into a folder beside the output; the
# nodes share the working folder and run the same version of the program.
#
# Environment:
#   QUORBIT     the program on the nodes (default: quorbit on PATH)
#   SBATCH_OPTS more options for sbatch (partition, time limit, ...), e.g. "-p court -t 1:00:00"
#   CPUS        cores per task (default 4): --cpus-per-task and the render's --threads
#   DRY_RUN=1   prints the sbatch commands and, for each task, the command it would run
set -euo pipefail

self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
usage() {
  sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
QUORBIT="${QUORBIT:-quorbit}"
CPUS="${CPUS:-4}"

is_video() {
  case "${1,,}" in *.mp4 | *.webm | *.mkv) return 0 ;; *) return 1 ;; esac
}

# The command of task $1 (0-based), then the arguments of the whole job.
task_command() {
  local id="$1" mode="$2"
  shift 2
  case "$mode" in
  poster)
    local view="$1" size="$2" parts="$3" poster="$4"
    shift 4
    printf '%q ' "$QUORBIT" --render "$view" --size "$size" --tile "$((id + 1))/$parts" --threads "$CPUS" \
      --quiet "$@" --output "$poster.tiles/tile-$((id + 1)).png"
    ;;
  sequence)
    local from="$1" to="$2" frames="$3" parts="$4" output="$5"
    shift 5
    local pattern="$output" opts=()
    is_video "$output" && pattern="$output.frames/frame-%05d.png"
    while [ $# -gt 0 ]; do
      case "$1" in
      --fps | --quality) is_video "$output" || opts+=("$1" "$2"); shift 2 ;;
      *) opts+=("$1"); shift ;;
      esac
    done
    local first=$((id * frames / parts + 1)) last=$(((id + 1) * frames / parts))
    [ "$first" -le "$last" ] || { echo true; return; }
    printf '%q ' "$QUORBIT" --render "$from" --zoom-to "$to" --frames "$frames" --frames "$first-$last" \
      --threads "$CPUS" --quiet --resume "${opts[@]}" --output "$pattern"
    ;;
  esac
  echo
}

# The command of the last job: merge or encode, then remove the pieces.
final_command() {
  local mode="$1"
  shift
  case "$mode" in
  poster)
    local parts="$3" poster="$4" tiles=()
    for ((i = 1; i <= parts; i++)); do tiles+=("$poster.tiles/tile-$i.png"); done
    printf '%q ' "$QUORBIT" --merge "${tiles[@]}" --output "$poster"
    printf '&& rm -rf %q\n' "$poster.tiles"
    ;;
  sequence)
    local frames="$3" output="$5" opts=()
    shift 5
    if ! is_video "$output"; then
      echo true
      return
    fi
    while [ $# -gt 0 ]; do
      case "$1" in --fps | --quality) opts+=("$1" "$2"); shift 2 ;; *) shift ;; esac
    done
    printf '%q ' "$QUORBIT" --encode "$output.frames/frame-%05d.png" --frames "$frames" "${opts[@]}" --quiet \
      --output "$output"
    printf '&& rm -rf %q\n' "$output.frames"
    ;;
  esac
}

# Inside the array: the task's own piece; in the last job: the merge or the encoding.
if [ "${1:-}" = "--task" ]; then
  shift
  eval "$(task_command "${SLURM_ARRAY_TASK_ID:?not inside a Slurm job array}" "$@")"
  exit
fi
if [ "${1:-}" = "--final" ]; then
  shift
  eval "$(final_command "$@")"
  exit
fi

[ $# -ge 1 ] || usage
mode="$1"
case "$mode" in
poster) [ $# -ge 5 ] || usage; parts="$4"; output="$5"; pieces="$output.tiles" ;;
sequence)
  [ $# -ge 6 ] || usage
  parts="$5" output="$6" pieces="$(dirname "$output")"
  is_video "$output" && pieces="$output.frames"
  ;;
*) usage ;;
esac
[[ "$parts" =~ ^[1-9][0-9]*$ ]] || usage

read -r -a extra <<<"${SBATCH_OPTS:-}"
task_args=$(printf '%q ' "$self" --task "$@")
array=(sbatch --parsable "${extra[@]}" --job-name=quorbit --array="0-$((parts - 1))" --cpus-per-task="$CPUS"
       --export=ALL,QUORBIT="$QUORBIT",CPUS="$CPUS" --wrap="$task_args")
final_args=$(printf '%q ' "$self" --final "$@")

if [ "${DRY_RUN:-0}" = 1 ]; then
  echo "mkdir -p $(printf '%q' "$pieces")"
  printf '%q ' "${array[@]}"
  echo
  for ((id = 0; id < parts; id++)); do
    echo "# tâche $id : $(task_command "$id" "$@")"
  done
  printf 'sbatch --parsable %s--dependency=afterok:JOB --job-name=quorbit-fin --wrap=%q\n' \
    "${SBATCH_OPTS:+$SBATCH_OPTS }" "$final_args"
  echo "# fin : $(final_command "$@")"
  exit
fi

mkdir -p "$pieces"
job=$("${array[@]}")
job="${job%%;*}"
last=$(sbatch --parsable "${extra[@]}" --dependency="afterok:$job" --job-name=quorbit-fin --wrap="$final_args")
echo "Tableau de tâches $job ($parts tâches), puis assemblage : tâche ${last%%;*}"
