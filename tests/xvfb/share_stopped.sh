#!/usr/bin/env bash
# The real program on a private X server with the class's folder a share
# whose file server stops answering: /var/lib/vanto is an sshfs mount (a
# folder served by openssh-server on the loopback) inside a private mount
# namespace, and the sshfs process is stopped with SIGSTOP before the
# program starts. Every key and click of a run (the name, Enter, F12, the
# prompt's Cancel, Esc, a paint well) must change the screen within 100 ms
# of xdotool's start, and the prompt's Close must end the program, with code
# 0, within 2 s. A step that takes longer even with the share answering (a
# sanitizer build drawing the instruction's first frame on a busy machine,
# whose frames come a fifth of a second apart) is held to twice its time
# then plus 100 ms: the program's own work, not the share, sets that step's
# pace, and a window waiting on the share would not answer at all. The run then waits in the pupil's outbox; once the server
# answers again (SIGCONT) the next start delivers it to the class's records.
# Last, with the share answering and a valid 60 MiB view of empty rows
# planted in it, Enter must start the instruction as quickly.
#
#   bash tests/xvfb/share_stopped.sh BUILD_DIR
#
# Needs root (mount namespaces), /dev/fuse, sshd, sshfs, Xvfb and xdotool;
# skipped with one line where any of them is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "share stopped: skipped: $*"; exit 0; }
fail() {
  echo "share stopped: FAILED: $*" >&2
  if [[ -n ${work:-} && -s $work/program.log ]]; then
    echo "--- what the program said:" >&2
    tail -n 30 "$work/program.log" >&2
    cp "$work/program.log" "${TMPDIR:-/tmp}/pestrel-share-stopped-program.log" 2>/dev/null || true
  fi
  exit 1
}

# Each measured answer and the end after Close; a sanitizer build on a busy
# machine is slower than a pupil's, so the bounds can be raised, never
# lowered below these.
answer_ms=${PESTREL_SHARE_ANSWER_MS:-100}
close_ms=${PESTREL_SHARE_CLOSE_MS:-2000}
step_timeout=${PESTREL_XVFB_STEP_TIMEOUT:-30}
title="Игра «Пестрель»"
pupil="Masha"

if [[ ${1:-} != --inside ]]; then
  build=$(realpath "${1:?usage: share_stopped.sh BUILD_DIR}")
  [[ $(id -u) == 0 ]] || skip "mount namespaces need root"
  [[ -c /dev/fuse ]] || skip "no /dev/fuse"
  for program in sshfs /usr/sbin/sshd unshare fusermount3 ssh-keygen Xvfb xdotool; do
    command -v "$program" >/dev/null || skip "$program is not installed"
  done
  unshare -m true 2>/dev/null || skip "unshare -m is refused here"
  program=$build/app/pestrel
  [[ -x $program ]] || fail "$program is not built"

  scratch=$(mktemp -d /tmp/pestrel-share-stopped-XXXXXX)
  sshd_pid=
  cleanup() {
    [[ -n $sshd_pid ]] && kill "$sshd_pid" 2>/dev/null || true
    rm -rf "$scratch"
  }
  trap cleanup EXIT

  # --- the file server, as tests/sshfs/machines.sh sets it up --------------------
  . "$(dirname "$0")/../sshfs/file_server.sh"
  start_file_server

  export scratch served port program
  unshare -m --propagation private bash "$0" --inside
  exit $?
fi

# --- inside a mount namespace of our own ---------------------------------------
work=$scratch/run
data=$work/data
mkdir -p "$work/fb" "$work/home"
python=$(command -v /usr/bin/python3 || command -v python3)
screen() { "$python" "$here/screen.py" "$@"; }

# /var/lib/vanto is made only in this namespace: on a machine without it a
# tmpfs over /var/lib, with the machine's own entries bound back in, gives it
# a place without leaving a folder behind that later runs would write into.
if [[ ! -d /var/lib/vanto ]]; then
  mkdir -p "$work/varlib"
  mount --bind /var/lib "$work/varlib"
  mount -t tmpfs tmpfs /var/lib
  for entry in "$work/varlib"/* "$work/varlib"/.[!.]*; do
    [[ -e $entry ]] || continue
    name=${entry##*/}
    if [[ -d $entry ]]; then mkdir "/var/lib/$name"; else touch "/var/lib/$name"; fi
    mount --bind "$entry" "/var/lib/$name"
  done
  mkdir /var/lib/vanto
fi

sshfs_pid=
xvfb_pid=
program_pid=
cleanup_inside() {
  set +e
  [[ -n $sshfs_pid ]] && kill -CONT "$sshfs_pid" 2>/dev/null
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  mountpoint -q /var/lib/vanto && fusermount3 -u -z /var/lib/vanto
  [[ -n $sshfs_pid ]] && kill "$sshfs_pid" 2>/dev/null && wait "$sshfs_pid" 2>/dev/null
}
trap cleanup_inside EXIT

# sshfs in the foreground, in the background of this shell: its own pid is
# the one to stop. No caches: every look at the folder asks the server.
mount_share() {
  sshfs -f -p "$port" -o IdentityFile="$scratch/client_key",StrictHostKeyChecking=no \
    -o UserKnownHostsFile=/dev/null,LogLevel=ERROR,allow_other,dir_cache=no \
    -o cache_timeout=0,attr_timeout=0,entry_timeout=0 \
    "root@127.0.0.1:$served" /var/lib/vanto 2>"$work/sshfs.log" &
  sshfs_pid=$!
  for _ in $(seq 100); do mountpoint -q /var/lib/vanto && return; sleep 0.1; done
  fail "sshfs did not mount: $(cat "$work/sshfs.log")"
}

wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + step_timeout))
  until "$@"; do
    if [[ -n $program_pid ]] && ! kill -0 "$program_pid" 2>/dev/null; then
      fail "the program ended while waiting for $what"
    fi
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.2
  done
}
display_written() { [[ -f $work/display && $(wc -l <"$work/display") -ge 1 ]]; }
snapshot() { cp "$work/fb/Xvfb_screen0" "$work/$1"; }
settled() {
  snapshot settle-a
  sleep 0.3
  snapshot settle-b
  local differ
  differ=$(screen differ "$work/settle-a" "$work/settle-b")
  awk -v d="$differ" 'BEGIN { exit !(d < 0.01) }' || return 1
  [[ $(screen differ "$work/settle-b" "$work/black") != "0.000" ]]
}
program_window() { xdotool search --onlyvisible --pid "$program_pid" >/dev/null 2>&1; }

# Runs xdotool with the arguments after the first three and prints the
# milliseconds from its start until the screen's mirror differs from what
# it showed before in more than share $2 of rectangle $1 ("L T R B", or
# "all"); fails after the step's time. $3 names the step.
timed_answer() {
  local rect=$1 share=$2 what=$3
  shift 3
  "$python" - "$work/fb/Xvfb_screen0" "$rect" "$share" "$step_timeout" "$@" <<'PY' ||
import struct, subprocess, sys, time
mirror, rect, share, limit, command = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5:]
def read():
    with open(mirror, "rb") as f:
        return f.read()
data = read()
fields = struct.unpack(">25I", data[:100])
width, height, colours = fields[4], fields[5], fields[19]
first = fields[0] + colours * 12
left, top, right, bottom = (0, 0, width, height) if rect == "all" else map(int, rect.split())
def rows(data):
    return [data[first + (y * width + left) * 4:first + (y * width + right) * 4] for y in range(top, bottom)]
before = rows(data)
pixels = (right - left) * (bottom - top)
start = time.monotonic()
subprocess.run(["xdotool"] + command, check=True)
while time.monotonic() - start < limit:
    differ = 0
    for a, b in zip(rows(read()), before):
        if a != b:
            differ += sum(a[x:x + 4] != b[x:x + 4] for x in range(0, len(a), 4))
    if differ > share * pixels:
        print(round((time.monotonic() - start) * 1000))
        sys.exit(0)
    time.sleep(0.002)
sys.exit(1)
PY
    fail "no answer on screen to $what within ${step_timeout} s"
}
# Measures the answer to step $1 (rectangle $2, share $3, then xdotool's
# arguments) and keeps the figure.
answers=()
figures=()
expect_answer() {
  local what=$1 ms
  ms=$(timed_answer "$2" "$3" "$what" "${@:4}")
  answers+=("$what $ms ms")
  figures+=("$ms")
}
# Fails unless every figure kept is within the bound past twice the same
# step's figure with the share answering; $1 says when.
base_figures=()
check_answers() {
  local n bound
  for n in "${!figures[@]}"; do
    bound=$answer_ms
    [[ -n ${base_figures[n]:-} ]] && bound=$((2 * base_figures[n] + answer_ms))
    ((figures[n] <= bound)) || fail "${answers[n]}: more than $bound ms $1 (all: $(list_answers))"
  done
}
list_answers() {
  local joined="" answer
  for answer in "${answers[@]}"; do joined+="${joined:+, }$answer"; done
  echo "$joined"
}

start_program() {
  XDG_DATA_HOME=$data HOME=$work/home SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  wait_until "the program's window" program_window
  wait_until "the start screen to be drawn" settled
}
# Clicks the exit prompt's Close and waits for the program's end, with code
# 0; $closed_ms says how long it took.
close_and_time() {
  local started ended code=0
  started=$(date +%s%N)
  xdotool mousemove 400 300 click 1
  while kill -0 "$program_pid" 2>/dev/null; do
    (( ($(date +%s%N) - started) / 1000000 < step_timeout * 1000 )) || fail "the program did not end after Close"
    sleep 0.01
  done
  ended=$(date +%s%N)
  wait "$program_pid" || code=$?
  program_pid=
  ((code == 0)) || fail "the program ended with code $code"
  closed_ms=$(((ended - started) / 1000000))
}

start_server() {
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -fbdir "$work/fb" \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until "the X server" display_written
  export DISPLAY=":$(head -n 1 "$work/display")"
  snapshot black
}

# The hung share leaves a thread of the program in a request the file
# system never answers; the leak checker would wait for that thread to stop
# for ever, so leaks are left to the other runs of the program.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
start_server
mount_share
[[ $(stat -f -c %T /var/lib/vanto) == fuseblk || $(stat -f -c %T /var/lib/vanto) == fuse* ]] ||
  fail "/var/lib/vanto is not the sshfs mount"

# Starts the program with its data in $1 and walks through a run of pupil
# $2 up to the exit prompt over the game, measuring each answer.
walk_a_run() {
  data=$1
  answers=()
  figures=()
  start_program
  expect_answer "the name typed" "136 461 300 479" 0.02 type "$2"
  settled || true
  expect_answer "Enter" all 0.3 key Return
  wait_until "the instruction to be drawn" settled
  expect_answer "F12" "332 200 468 400" 0.5 key F12
  wait_until "the exit prompt to be drawn" settled
  # Cancel is the prompt's third button, 10 pixels in and 140 down its box.
  expect_answer "the prompt's Cancel" "332 200 468 400" 0.5 mousemove 400 360 click 1
  wait_until "the instruction again" settled
  expect_answer "Esc" all 0.3 key Escape
  wait_until "the game screen to be drawn" settled
  expect_answer "a paint well" "200 490 270 560" 0.05 mousemove 234 524 click 1
  wait_until "the game screen to settle" settled
  expect_answer "F12 over the game" "332 200 468 400" 0.5 key F12
  wait_until "the exit prompt to be drawn" settled
  close_and_time
}

# --- the share answering: each step's own pace ----------------------------------------
walk_a_run "$work/answering" Dasha
base_figures=("${figures[@]}")
echo "share stopped: with the server answering: $(list_answers); Close ended the program in $closed_ms ms"

# --- the server stops answering before the program starts -------------------------
kill -STOP "$sshfs_pid"
walk_a_run "$work/data" "$pupil"
check_answers "with the share stopped"
((closed_ms <= close_ms)) ||
  fail "the program took $closed_ms ms to end after Close with the share stopped"
outbox=$work/data/VANTO/outbox
waiting=$(find "$outbox" -name '*.run' 2>/dev/null | wc -l)
((waiting >= 1)) || fail "the run is not in the pupil's outbox at $outbox"
echo "share stopped: with the server stopped: $(list_answers); Close ended the program in $closed_ms ms; $waiting run(s) in the outbox"

# --- the server answers again: the next start delivers the run -------------------
kill -CONT "$sshfs_pid"
start_program
delivered() { grep -ls "^pupil	$pupil\$" "$served"/records/*.run >/dev/null 2>&1; }
wait_until "the run to reach the class's records" delivered
snapshot again
xdotool key F12
wait_until "the exit prompt" settled
close_and_time
[[ -z $(find "$outbox" -name '*.run' 2>/dev/null) ]] || fail "runs are left in the outbox after the delivery"
echo "share stopped: once the server answered, the next start delivered the run to the class's records"

# --- a 60 MiB view of empty rows planted in the share ---------------------------------
"$python" - "$served/$title.xls" <<'PY'
import sys
with open(sys.argv[1], "w", encoding="utf-8") as view:
    view.write('<?xml version="1.0"?>\n<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"'
               ' xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">'
               '<Worksheet ss:Name="Masha"><Table>')
    block = "<Row/>" * 10000
    for _ in range(60 * 1024 * 1024 // len(block)):
        view.write(block)
    view.write("</Table></Worksheet></Workbook>\n")
PY
answers=()
figures=()
base_figures=("${base_figures[0]}" "${base_figures[1]}")
start_program
expect_answer "the name typed" "136 461 300 479" 0.02 type "$pupil"
settled || true
expect_answer "Enter over the planted view" all 0.3 key Return
wait_until "the instruction to be drawn" settled
xdotool key F12
wait_until "the exit prompt" settled
close_and_time
check_answers "with the view planted"
echo "share stopped: with a 60 MiB view planted: $(list_answers)"
