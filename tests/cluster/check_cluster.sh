#!/usr/bin/env bash
# The cluster scripts against the single-process render: a small poster in 4 bands and a short
# sequence in 4 frame ranges (as images and as a video) through GNU parallel with 4 local jobs
# (mode "parallel"), and the Slurm script checked with bash -n and its dry run, then its job
# arrays submitted to a single-node Slurm started here (munge, slurmctld, slurmd; about 3 s), or,
# where that cannot run (not root, packages missing), to a stand-in for sbatch that runs the
# tasks in turn (mode "slurm"). Every file they
# make must be the one a single process makes, byte for byte.
#   check_cluster.sh parallel|slurm BUILD_DIR
set -euo pipefail
mode="$1"
build="$(cd "$2" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"
export QUORBIT="$build/quorbit"
work="$(mktemp -d)"
cd "$work"
view="$src/examples/Quorbit.qbx" from="$src/examples/Ensemble.qbx" to="$src/examples/Spirale.qbx"
fail() {
  echo "ÉCHEC : $*" >&2
  exit 1
}

# A single-node Slurm of our own (munge, slurmctld, slurmd with a private configuration and
# ports), when its programs are installed and we are root; false with the reason otherwise.
# The daemons are stopped at exit by their process ids.
slurm_reason=""
stop_slurm() {
  local f pids=() i
  for f in "$work"/slurm/slurmd.pid "$work"/slurm/slurmctld.pid "$work"/slurm/munged.pid; do
    [ -f "$f" ] && pids+=("$(cat "$f")")
  done
  [ ${#pids[@]} -gt 0 ] || return 0
  kill "${pids[@]}" 2>/dev/null || true
  for ((i = 0; i < 100; i++)); do
    local alive=0 p
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ "$alive" = 1 ] || return 0
    sleep 0.1
  done
}
start_slurm() {
  local prog
  for prog in munged slurmctld slurmd sbatch sinfo; do
    command -v "$prog" >/dev/null || { slurm_reason="$prog absent (paquets Debian slurm-wlm et munge)"; return 1; }
  done
  [ "$(id -u)" = 0 ] || { slurm_reason="il faut être root pour lancer slurmd"; return 1; }
  local d="$work/slurm" host port
  host="$(hostname -s)"
  port=$((20000 + ($$ % 10000) * 2))
  mkdir -p "$d/state" "$d/spool" "$d/munge"
  chmod 700 "$d/munge"
  head -c 1024 /dev/urandom >"$d/munge/key"
  chmod 400 "$d/munge/key"
  munged --force --socket="$d/munge/sock" --key-file="$d/munge/key" --pid-file="$d/munged.pid" \
    --log-file="$d/munge/log" --seed-file="$d/munge/seed" || { slurm_reason="munged ne démarre pas"; return 1; }
  cat >"$d/slurm.conf" <<CONF
ClusterName=quorbit
SlurmctldHost=$host
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$port
SlurmdPort=$((port + 1))
AuthType=auth/munge
AuthInfo=socket=$d/munge/sock
CredType=cred/munge
StateSaveLocation=$d/state
SlurmdSpoolDir=$d/spool
SlurmctldPidFile=$d/slurmctld.pid
SlurmdPidFile=$d/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SlurmctldLogFile=$d/slurmctld.log
SlurmdLogFile=$d/slurmd.log
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=quorbit Nodes=ALL Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$d/slurm.conf"
  slurmctld -c -f "$SLURM_CONF" && slurmd -f "$SLURM_CONF" || { slurm_reason="slurmctld ou slurmd ne démarre pas"; return 1; }
  local i
  for ((i = 0; i < 60; i++)); do
    sinfo -h -o %t 2>/dev/null | grep -q idle && return 0
    sleep 1
  done
  slurm_reason="le nœud n'est pas prêt après une minute"
  return 1
}
trap 'stop_slurm; rm -rf "$work"' EXIT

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
  export CPUS=1
  # The three submissions; under a real Slurm each may take at most two minutes.
  submit() {
    local limit=("$@")
    rm -rf poster.png poster.png.tiles split split.mp4 split.mp4.frames
    mkdir split
    "${limit[@]}" bash "$script" poster "$view" 203x97 4 poster.png --supersample 2 &&
      "${limit[@]}" bash "$script" sequence "$from" "$to" 10 4 split/f-%05d.png --size 64x36 &&
      "${limit[@]}" bash "$script" sequence "$from" "$to" 10 4 split.mp4 --size 64x36 --fps 10
  }
  done_on_slurm=0
  if start_slurm; then
    # The real thing: each sbatch waits for its jobs, so the array has ended before the merge.
    if SBATCH_OPTS="--wait" submit timeout 120; then
      done_on_slurm=1
    else
      slurm_reason="les tâches n'ont pas abouti sous Slurm"
      stop_slurm
    fi
  fi
  if [ "$done_on_slurm" = 0 ]; then
    echo "Slurm ne fonctionne pas ici ($slurm_reason) : le tableau passe par un substitut de sbatch" >&2
    # A stand-in for sbatch that runs the array's tasks one after the other, as Slurm would
    # start them, and then the job that depends on them.
    mkdir -p bin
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
    PATH="$work/bin:$PATH" submit
  fi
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
