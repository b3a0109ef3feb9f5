#!/usr/bin/env bash
# Machines whose file locks do not meet: one folder served by openssh-server
# on the loopback and mounted with sshfs in three mount namespaces, each a
# "machine" with a host name of its own. On each, several programs record
# runs at once (build/.../record_runs, the statistics session without a
# window); then every run must be in pestrel-statistics --output's workbook
# exactly once, and in the shared workbook after one more save. Last the
# stress test (six programs, two of them killed) runs on one of the mounts.
#
#   bash tests/sshfs/machines.sh BUILD_DIR
#
# Needs root (mount namespaces), /dev/fuse, sshd and sshfs; skipped with
# one line where any of them is missing.
set -euo pipefail
build=$(realpath "${1:?usage: machines.sh BUILD_DIR}")

skip() { echo "sshfs machines: skipped: $*"; exit 0; }
fail() { echo "sshfs machines: FAILED: $*" >&2; exit 1; }
[[ $(id -u) == 0 ]] || skip "mount namespaces need root"
[[ -c /dev/fuse ]] || skip "no /dev/fuse"
for program in sshfs /usr/sbin/sshd unshare fusermount3 ssh-keygen; do
  command -v "$program" >/dev/null || skip "$program is not installed (tools/install-deps.sh adds openssh-server and sshfs)"
done
unshare -m -u true 2>/dev/null || skip "unshare -m -u is refused here"

machines=3
programs_per_machine=3
runs_per_program=12
pupils=(Аня Борис Вера)

scratch=$(mktemp -d /tmp/pestrel-machines-XXXXXX)
sshd_pid=
cleanup() {
  [[ -n $sshd_pid ]] && kill "$sshd_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# --- the server ----------------------------------------------------------------
. "$(dirname "$0")/file_server.sh"
start_file_server

# Mounts the served folder ($2, else $served) at $1 inside the current mount
# namespace, with any further sshfs arguments. No cache of names or
# attributes: each machine sees what the others did when the server has it,
# as over NFS.
mount_share() {
  mkdir -p "$1"
  sshfs -p "$port" -o IdentityFile="$scratch/client_key",StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null,LogLevel=ERROR,allow_other,dir_cache=no \
    -o cache_timeout=0,attr_timeout=0,entry_timeout=0 "${@:3}" \
    "root@127.0.0.1:${2:-$served}" "$1"
}
export -f mount_share
export port scratch served

# --- the machines, each in a mount namespace of its own --------------------------
machine_script='
set -euo pipefail
hostname "machine-$1"
mnt=$scratch/machine-$1/vanto
mount_share "$mnt"
pids=()
for p in $(seq 1 $2); do
  pupil=${pupils[$(( ($1 + p) % 3 ))]}
  "$record_runs" --folder "$mnt" --outbox "$scratch/machine-$1/home-$p/outbox" \
    --pupil "$pupil" --runs $3 --id "m$1-p$p" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
fusermount3 -u "$mnt"
exit $status
'
export record_runs=$build/tests/app/results/record_runs
[[ -x $record_runs ]] || fail "$record_runs is not built"
started=$SECONDS
machine_pids=()
for m in $(seq 1 $machines); do
  unshare -m -u --propagation private bash -c "pupils=(${pupils[*]}); $machine_script" machine "$m" \
    "$programs_per_machine" "$runs_per_program" >"$scratch/machine-$m.log" 2>&1 &
  machine_pids+=($!)
done
for m in $(seq 1 $machines); do
  wait "${machine_pids[$((m - 1))]}" || fail "machine $m: $(cat "$scratch/machine-$m.log")"
done
expected=$((machines * programs_per_machine * runs_per_program))

# --- what the teacher reads -------------------------------------------------------
count_runs() {  # file -> one line per run id found in a workbook, sorted
  grep -o '<Data ss:Type="String">m[0-9]*-p[0-9]*-[0-9]*</Data>' "$1" |
    sed 's/<[^>]*>//g' | sort
}
check_once() {  # file, what
  local ids total unique
  ids=$(count_runs "$1")
  total=$(printf '%s\n' "$ids" | grep -c . || true)
  unique=$(printf '%s\n' "$ids" | sort -u | grep -c . || true)
  [[ $total == "$expected" && $unique == "$expected" ]] ||
    fail "$2 holds $total runs ($unique different), not each of the $expected once"
}
"$build/app/statistics/pestrel-statistics" --folder "$served" --output "$scratch/teacher.xls" \
  2>"$scratch/teacher.log" || fail "pestrel-statistics: $(cat "$scratch/teacher.log")"
check_once "$scratch/teacher.xls" "the teacher's workbook"
grep -q 'skipped' "$scratch/teacher.log" && fail "files skipped: $(cat "$scratch/teacher.log")"

# One more save from one of the machines brings the shared workbook up to date.
unshare -m --propagation private bash -c '
  mount_share "$scratch/machine-1/vanto"
  "$record_runs" --folder "$scratch/machine-1/vanto" --pupil Аня --save
  status=$?
  fusermount3 -u "$scratch/machine-1/vanto"
  exit $status' || fail "the last save failed"
check_once "$served/Игра «Пестрель».xls" "the shared workbook"
echo "sshfs machines: $expected runs from $((machines * programs_per_machine)) programs on $machines machines, each once in the teacher's workbook and the shared one, in $((SECONDS - started)) s"

# --- trust in the class folder on a share -----------------------------------------
# sshfs keeps the server's owners and modes: a records folder a pupil owns,
# or one others may write that is not sticky, is refused there as on a local
# disk, and the run waits in the outbox until the server's folder is mended.
# Mounted with a fixed owner and modes (-o uid,gid,umask), as an SMB/CIFS
# share is, the file system keeps no modes and the server's permissions
# decide: the run is delivered. The programs run as root, so the folders are
# given to two pupils' numbers on the server, as a pupil would leave them.
trust_run() {  # case, served folder, runs expected in its records, waiting, sshfs arguments...
  local name=$1 folder=$2 records=$3 waiting=$4 status=0 found left
  shift 4
  unshare -m --propagation private bash -c '
    mount_share "$1" "$2" "${@:5}" || exit 3
    "$record_runs" --folder "$1" --outbox "$3" --pupil Аня --runs 1 --id "$4"
    status=$?
    fusermount3 -u "$1"
    exit $status' trust "$scratch/trust/$name/vanto" "$folder" "$scratch/trust/$name/outbox" \
    "trust-$name" "$@" >>"$scratch/trust-$name.log" 2>&1 || status=$?
  found=$(find "$folder/records" -maxdepth 1 -name '*.run' | wc -l)
  left=$(find "$scratch/trust/$name/outbox" -name '*.run' 2>/dev/null | wc -l)
  [[ $found == "$records" && $left == "$waiting" && $status == $((waiting > 0)) ]] ||
    fail "$name: $found runs in the share's records (not $records), $left in the outbox (not $waiting), status $status: $(cat "$scratch/trust-$name.log")"
}
trust_case() {  # case, how the server's folder is (a command on it), what the debug line says, the mend
  local name=$1 folder=$scratch/server/trust-$1
  mkdir -p "$folder/records"
  chmod 3775 "$folder" "$folder/records"
  (cd "$folder" && eval "$2")
  trust_run "$name" "$folder" 0 1
  grep -q -- "$3" "$scratch/trust-$name.log" && grep -q -- "to mend it: sudo" "$scratch/trust-$name.log" ||
    fail "$name: the debug line does not say \"$3\" and how to mend it: $(cat "$scratch/trust-$name.log")"
  (cd "$folder" && eval "$4")
  trust_run "$name" "$folder" 2 0
}
trust_case planted 'chown 2102 records && chmod 3777 records' "records: owned by 2102" \
  'chown 0:0 records && chmod 3775 records'
trust_case not-sticky 'chown 2101 . records && chmod 0777 records' "records: others may write it and it is not sticky" \
  'chmod 3775 records'
trust_case class-not-sticky 'chown 2101 . && chmod 2775 .' "others may write it and it is not sticky, so any of them can take" \
  'chmod 3775 .'
# The same planted folder, on a mount that shows one owner and fixed modes.
no_modes=$scratch/server/trust-no-modes
mkdir -p "$no_modes/records"
chmod 3775 "$no_modes"
chown 2102 "$no_modes/records"
chmod 0777 "$no_modes/records"
trust_run no-modes "$no_modes" 1 0 -o uid=0,gid=100,umask=0002
echo "sshfs machines: a pupil's records folder, a records folder and a class folder without the sticky bit refused on the share until mended; delivered where the mount keeps no modes"

# --- the stress test on a mount ----------------------------------------------------
stress=$build/tests/app/results/results_stress_tests
if [[ -x $stress ]]; then
  mkdir -p "$served/stress"
  unshare -m --propagation private bash -c '
    mount_share "$scratch/stress-mount"
    PESTREL_STRESS_FOLDER=$scratch/stress-mount/stress "$0" --gtest_brief=1
    status=$?
    fusermount3 -u "$scratch/stress-mount"
    exit $status' "$stress" >"$scratch/stress.log" 2>&1 || fail "the stress test on sshfs: $(tail -n 40 "$scratch/stress.log")"
  grep 'NOTE' "$scratch/stress.log" | sed 's/^/sshfs machines: stress: /'
fi
