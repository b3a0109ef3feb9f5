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
served=$scratch/server/vanto
mkdir -p "$served"
chmod 2775 "$served"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$scratch/client_key"
cp "$scratch/client_key.pub" "$scratch/authorized_keys"
port=$((20000 + RANDOM % 20000))
cat >"$scratch/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $scratch/host_key
AuthorizedKeysFile $scratch/authorized_keys
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
StrictModes no
UsePAM no
PidFile $scratch/sshd.pid
Subsystem sftp internal-sftp
CONFIG
mkdir -p /run/sshd
/usr/sbin/sshd -f "$scratch/sshd_config" -E "$scratch/sshd.log" || fail "sshd did not start: $(cat "$scratch/sshd.log")"
for _ in $(seq 50); do [[ -s $scratch/sshd.pid ]] && break; sleep 0.1; done
sshd_pid=$(cat "$scratch/sshd.pid")

# Mounts the served folder at $1 inside the current mount namespace. No
# cache of names or attributes: each machine sees what the others did when
# the server has it, as over NFS.
mount_share() {
  mkdir -p "$1"
  sshfs -p "$port" -o IdentityFile="$scratch/client_key",StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null,LogLevel=ERROR,allow_other,dir_cache=no \
    -o cache_timeout=0,attr_timeout=0,entry_timeout=0 \
    "root@127.0.0.1:$served" "$1"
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
