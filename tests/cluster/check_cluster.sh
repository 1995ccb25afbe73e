#!/usr/bin/env bash
# The cluster scripts against the single-process render: a small poster in 4 bands and a short
# sequence in 4 frame ranges (as images and as a video) through GNU parallel with 4 local jobs
# (mode "parallel"), and the Slurm script checked with bash -n, its dry run, and its job array
# submitted to a stand-in for sbatch that runs the tasks in turn (mode "slurm"). Every file they
# make must be the one a single process makes, byte for byte.
#   check_cluster.sh parallel|slurm BUILD_DIR
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
export QUORBIT="$build/quorbit"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
view="$src/examples/Quorbit.qbx" from="$src/examples/Ensemble.qbx" to="$src/examples/Spirale.qbx"
fail() {
  echo "ÉCHEC : $*" >&2
  exit 1
}

# The references, from one process each.
"$QUORBIT" --render "$view" --size 203x97 --supersample 2 --quiet --output whole.png
mkdir single
"$QUORBIT" --render "$from" --zoom-to "$to" --frames 10 --size 64x36 --quiet --output single/f-%05d.png
"$QUORBIT" --encode single/f-%05d.png --frames 10 --fps 10 --quiet --output single.mp4

case "$mode" in
parallel)
  command -v parallel >/dev/null || fail "GNU parallel absent (paquet Debian parallel)"
  export JOBS=4
  bash "$src/scripts/cluster/quorbit-parallel.sh" poster "$view" 203x97 4 poster.png --supersample 2
  mkdir split
  bash "$src/scripts/cluster/quorbit-parallel.sh" sequence "$from" "$to" 10 4 split/f-%05d.png --size 64x36
  bash "$src/scripts/cluster/quorbit-parallel.sh" sequence "$from" "$to" 10 4 split.mp4 --size 64x36 --fps 10
  ;;
slurm)
  script="$src/scripts/cluster/quorbit-slurm.sh"
  bash -n "$script"
  # What would be submitted: one array of 4 tasks, then the job that waits for it.
  out=$(DRY_RUN=1 bash "$script" poster "$view" 203x97 4 poster.png --supersample 2)
  grep -q -- "--array=0-3" <<<"$out" || fail "pas de tableau de 4 tâches : $out"
  grep -q -- "--dependency=afterok:" <<<"$out" || fail "pas d'assemblage après le tableau : $out"
  # Submitted to a stand-in for sbatch that runs the array's tasks one after the other, as
  # Slurm would start them, and then the job that depends on them.
  mkdir bin
  cat >bin/sbatch <<'FAKE'
#!/usr/bin/env bash
set -euo pipefail
array="" wrap=""
for a in "$@"; do
  case "$a" in --array=*) array="${a#--array=}" ;; --wrap=*) wrap="${a#--wrap=}" ;; esac
done
if [ -n "$array" ]; then
  for ((id = ${array#*-}; id >= ${array%-*}; id--)); do SLURM_ARRAY_TASK_ID=$id bash -c "$wrap" >&2; done
else
  bash -c "$wrap" >&2
fi
echo "$RANDOM"
FAKE
  chmod +x bin/sbatch
  PATH="$work/bin:$PATH" bash "$script" poster "$view" 203x97 4 poster.png --supersample 2
  mkdir split
  PATH="$work/bin:$PATH" bash "$script" sequence "$from" "$to" 10 4 split/f-%05d.png --size 64x36
  PATH="$work/bin:$PATH" bash "$script" sequence "$from" "$to" 10 4 split.mp4 --size 64x36 --fps 10
  ;;
*)
  fail "mode inconnu : $mode"
  ;;
esac

cmp whole.png poster.png || fail "l'affiche assemblée diffère du rendu entier"
[ ! -e poster.png.tiles ] || fail "les tuiles sont restées"
diff <(ls single) <(ls split) || fail "les images de la séquence ne sont pas les mêmes"
for f in single/*; do
  cmp "$f" "split/${f#single/}" || fail "$f diffère"
done
cmp single.mp4 split.mp4 || fail "la vidéo diffère de celle d'un seul processus"
[ ! -e split.mp4.frames ] || fail "les images de la vidéo sont restées"
echo "ok ($mode)"
