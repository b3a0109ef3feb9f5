#!/usr/bin/env bash
# The performance record: measures the program side by side with two peers
# from Debian's packages (Tux Paint and GCompris) and a bare SDL2 window,
# all under one private Xvfb in one run, runs the benchmarks, and writes
# docs/performance.md.
#
#   bench/performance.sh            everything, 5 runs of each figure
#   RUNS=3 WINDOW=5 bench/performance.sh     fewer and shorter runs
#   BUILD=... CMAKE_ARGS=...                 another build folder, more options
#
# Figures for each program (RUNS runs, each from a fresh start):
#   start-up    milliseconds from just before the program is started to its
#               first paint, seen from the X server (bench/x11_probe: the
#               first drawing after which at least a quarter of the screen
#               differs from what it was before the start)
#   memory      VmRSS from /proc/<pid>/status once the program has settled
#   idle CPU    utime + stime from /proc/<pid>/stat over WINDOW seconds of
#               nothing happening, as a share of one core
#   mouse CPU   the same while the pointer moves over the screen 100 times a
#               second (x11_probe move); Tux Paint also while painting (the
#               button held down)
#   sharpness   the variance of the Laplacian of the colouring picture at
#               1920 x 1080 over that of the 800 x 600 screen stretched to
#               the same size (bench/sharpness.py)
#   size        the program's file, stripped: everything it shows and plays
#               is inside it
#   thin client the bytes each program sends to the X server while the pointer
#               moves 100 times a second over its main screen at 1920 x 1080,
#               and while it rests: the program reaches a second Xvfb, which
#               listens on TCP and has no MIT-SHM, through a counting proxy
#               (bench/x11_byte_counter.py), as it would a thin client's
#               screen over the network; and what the pointer shows over the
#               game screen (x11_probe pointer)
# The program is driven to its game screen with xdotool: a name typed,
# Enter, Esc past the instruction. The program is measured on four
# screens in the same run: 800 x 600, where the peers are measured too, and
# the 1366 x 768, 1920 x 1080 and 3840 x 2160 of school screens and
# whiteboards, full screen, where the layout is drawn for the screen's own
# pixels in the middle (its rows in the record are named
# pestrel@WIDTHxHEIGHT).
#
#   ONLY=thin bench/performance.sh   the thin-client figures alone, printed
#                                    as their section of the record (the
#                                    record itself is left as it is)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs=${RUNS:-5}
window=${WINDOW:-10}
build=${BUILD:-build/release}
case "$build" in
  /*) ;;
  *) build=$root/$build ;;
esac
rate=100

# --- Packages ------------------------------------------------------------
bash tools/install-deps.sh
# The peers are only measured, never built against: they are installed
# here and nowhere else.
peers=(tuxpaint gcompris-qt)
missing=()
for p in "${peers[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ "$(id -u)" -eq 0 ]] || sudo=(sudo)
  echo "Installing the peers: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
only=${ONLY:-}
tuxpaint=$(command -v tuxpaint)
gcompris=$(command -v gcompris-qt || echo /usr/games/gcompris-qt)

# --- Build ---------------------------------------------------------------
# CMAKE_ARGS: anything more for the configure step.
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPESTREL_TESTS=OFF \
  -DPESTREL_BENCH=ON ${CMAKE_ARGS:-} >/dev/null
targets=(game_demo draw_bench theora_bench text_bench present_bench sound_bench statistics_bench start_bench
  bare_sdl_window x11_probe)
[[ "$only" == thin ]] && targets=(sound_bench x11_probe)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
pestrel=""
if cmake --build "$build" -j "$(nproc)" --target pestrel; then
  pestrel=$build/app/pestrel
else
  echo "The program does not build: its rows stay empty; the game screen is measured on game_demo."
fi
probe=$build/bench/x11_probe
game_demo=$build/tools/game_demo
bare=$build/bench/bare_sdl_window

# --- A private X server and home ------------------------------------------
work=$(mktemp -d /tmp/pestrel-performance.XXXXXX)
results=$work/results.tsv
: >"$results"
: >"$work/notes.tsv"
xvfb_pid=""
cleanup() {
  # Whatever was started and is still running: by its process id.
  if [[ -f "$work/pids" ]]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/pids"
  fi
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 90 120); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }
screen_width=800
screen_height=600
# A private X server of the size WIDTHxHEIGHT, in place of the one before;
# any further arguments are the server's own, in place of -nolisten tcp.
start_screen() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$display ]] || break; sleep 0.05; done
  fi
  screen_width=${1%x*}
  screen_height=${1#*x}
  local size=$1
  shift
  local listen=(-nolisten tcp)
  [[ $# -gt 0 ]] && listen=("$@")
  Xvfb ":$display" -screen 0 "${size}x24" "${listen[@]}" -noreset >>"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.05; done
}
# Where the picture's point X Y lies on the screen: the 800 x 600 picture
# is scaled to the screen's height (or width) and centred.
at() {
  awk -v x="$1" -v y="$2" -v w="$screen_width" -v h="$screen_height" 'BEGIN {
    s = w / 800 < h / 600 ? w / 800 : h / 600
    printf "%d %d", (w - 800 * s) / 2 + x * s, (h - 600 * s) / 2 + y * s }'
}
# 800 x 600 first: the program's full screen is then its picture,
# unscaled, and every program fills the same screen.
start_screen 800x600
export DISPLAY=:$display
unset WAYLAND_DISPLAY
# Every program gets an empty home (no settings, no statistics of earlier
# runs) and SDL's silent sound driver: there is no sound card here.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run SDL_AUDIODRIVER=dummy
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
clock_ticks=$(getconf CLK_TCK)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$results"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU of process $1 as a share of one core while $2... runs (or for
# `window` seconds when nothing is given).
cpu_during() {
  local pid=$1
  shift
  local before after
  before=$(ticks "$pid")
  local t0 t1
  t0=$(date +%s.%N)
  if [[ $# -gt 0 ]]; then "$@" >/dev/null; else sleep "$window"; fi
  t1=$(date +%s.%N)
  after=$(ticks "$pid")
  awk -v d="$((after - before))" -v hz="$clock_ticks" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f", 100 * d / hz / (t1 - t0) }'
}
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
move() { "$probe" move "$window" "$rate" "$@"; }
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
  kill -9 "$1" 2>/dev/null || true
}
# Starts the program, waits for its first paint and prints its pid;
# records the start-up time under `$1`.
launch() {
  local name=$1 run=$2
  shift 2
  local out
  out=$("$probe" first-paint --shot "$work/$name-$run.ppm" -- "$@" 2>>"$work/$name.log") || {
    echo "$name did not paint; it said: $(tail -n 3 "$work/$name.log" | tr '\n' ' ')" >&2
    return 1
  }
  local ms pid
  read -r ms pid <<<"$out"
  echo "$pid" >>"$work/pids"
  record "$name" startup "$ms"
  echo "$pid"
}
shot() { "$probe" shot "$work/$1.ppm" || true; }

# The program from its start screen into the game screen: a name, Enter,
# Esc past the instruction.
to_game_screen() {
  # shellcheck disable=SC2046
  xdotool mousemove $(at 400 300)
  xdotool type --delay 60 "Proba"
  sleep 0.5
  xdotool key Return
  sleep 2
  xdotool key Escape
  sleep 2
}

measure_ours() {
  local name=$1 program=$2 drive=$3
  for run in $(seq "$runs"); do
    local pid
    pid=$(launch "$name" "$run" "$program") || continue
    sleep 2
    record "$name" rss "$(rss_mb "$pid")"
    # shellcheck disable=SC2046
    if [[ "$drive" == start ]]; then
      xdotool mousemove $(at 400 580)
      record "$name" idle_start "$(cpu_during "$pid")"
      if [[ $run -eq 1 ]]; then shot "$name-start"; fi
      to_game_screen
    fi
    # shellcheck disable=SC2046
    xdotool mousemove $(at 400 300)
    sleep 1
    record "$name" idle_game "$(cpu_during "$pid")"
    # shellcheck disable=SC2046
    record "$name" mouse "$(cpu_during "$pid" move $(at 100 100) $(at 700 420))"
    if [[ $run -eq 1 ]]; then
      # The brush where it rests in the same place of the layout, for the
      # sharpness.
      # shellcheck disable=SC2046
      xdotool mousemove $(at 400 300)
      sleep 1
      shot "$name-game"
    fi
    stop "$pid"
  done
}

measure_bare() {
  for run in $(seq "$runs"); do
    local pid
    pid=$(launch bare "$run" "$bare") || continue
    sleep 2
    record bare rss "$(rss_mb "$pid")"
    record bare idle_start "$(cpu_during "$pid")"
    stop "$pid"
  done
}

measure_tuxpaint() {
  for run in $(seq "$runs"); do
    local pid
    pid=$(launch tuxpaint "$run" "$tuxpaint" --windowed --800x600 --nolockfile) || continue
    # Its title picture stays a few seconds before the canvas comes.
    sleep 8
    record tuxpaint rss "$(rss_mb "$pid")"
    xdotool mousemove 400 250
    record tuxpaint idle_start "$(cpu_during "$pid")"
    record tuxpaint mouse "$(cpu_during "$pid" move 120 20 680 450)"
    xdotool mousemove 400 250 mousedown 1
    record tuxpaint mouse_painting "$(cpu_during "$pid" move 120 20 680 450)"
    xdotool mouseup 1
    if [[ $run -eq 1 ]]; then shot tuxpaint-painted; fi
    stop "$pid"
  done
}

measure_gcompris() {
  # A first start shows a welcome dialog and fills its caches: that start is
  # not measured, and the dialog is closed so that later starts show the
  # menu.
  local pid
  if pid=$(launch gcompris-first 1 "$gcompris" --window); then
    sleep 8
    xdotool mousemove 400 300 click 1 key Escape
    sleep 2
    stop "$pid"
  fi
  for run in $(seq "$runs"); do
    local pid
    pid=$(launch gcompris "$run" "$gcompris" --window) || continue
    sleep 8
    record gcompris rss "$(rss_mb "$pid")"
    xdotool mousemove 400 300
    record gcompris idle_start "$(cpu_during "$pid")"
    record gcompris mouse "$(cpu_during "$pid" move 100 100 700 500)"
    if [[ $run -eq 1 ]]; then shot gcompris-menu; fi
    stop "$pid"
  done
}

# --- A thin client: what the X server is sent ---------------------------------
# The programs reach the X server through the counting proxy (its display
# number is the next free one); the probe and xdotool reach it directly, so
# their own requests are not counted.
proxy_pid=""
proxy_display=""
thin_size=1920x1080
start_thin() {
  start_screen "$thin_size" -listen tcp -extension MIT-SHM -ac
  for n in $(seq $((display + 1)) 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] &&
      ! (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null; then
      proxy_display=$n
      break
    fi
  done
  [[ -n "$proxy_display" ]] || { echo "no free display number for the proxy" >&2; exit 1; }
  python3 bench/x11_byte_counter.py $((6000 + proxy_display)) $((6000 + display)) \
    "$work/thin-counts" 2>>"$work/proxy.log" &
  proxy_pid=$!
  echo "$proxy_pid" >>"$work/pids"
  for _ in $(seq 100); do [[ -s "$work/thin-counts" ]] && break; sleep 0.05; done
}
# Bytes sent to the X server through the proxy so far.
thin_bytes() {
  local before
  before=$(stat -c %Y.%s "$work/thin-counts" 2>/dev/null || true)
  kill -USR1 "$proxy_pid"
  for _ in $(seq 100); do
    [[ "$(stat -c %Y.%s "$work/thin-counts")" != "$before" ]] && break
    sleep 0.02
  done
  sleep 0.1
  head -n 1 "$work/thin-counts" | cut -d' ' -f1
}
# KiB a second sent to the X server while $@ runs (or for `window` seconds).
thin_rate() {
  local b0 b1 t0 t1
  b0=$(thin_bytes)
  t0=$(date +%s.%N)
  if [[ $# -gt 0 ]]; then "$@" >/dev/null; else sleep "$window"; fi
  t1=$(date +%s.%N)
  b1=$(thin_bytes)
  awk -v d="$((b1 - b0))" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", d / 1024 / (t1 - t0) }'
}
# measure_thin NAME DRIVE LEFT TOP RIGHT BOTTOM -- PROGRAM ARGS...: DRIVE is
# "game" (ours: to the game screen) or a number of seconds to wait.
measure_thin() {
  local name=$1 drive=$2 rect=("$3" "$4" "$5" "$6")
  shift 7
  for run in $(seq "$runs"); do
    local pid
    if [[ "$drive" == game ]]; then
      pid=$(launch "$name" "$run" env DISPLAY="127.0.0.1:$proxy_display" "$@") || continue
    else
      # A peer is started directly: its black loading screen on the black
      # server would keep the probe waiting for a first paint.
      DISPLAY="127.0.0.1:$proxy_display" "$@" >>"$work/$name.log" 2>&1 &
      pid=$!
      echo "$pid" >>"$work/pids"
    fi
    if [[ "$drive" == game ]]; then
      sleep 2
      to_game_screen
      # shellcheck disable=SC2046
      xdotool mousemove $(at 400 300)
      sleep 1
    else
      sleep "$drive"
      xdotool mousemove $((screen_width / 2)) $((screen_height / 2))
      sleep 1
    fi
    record "$name" thin_idle "$(thin_rate)"
    record "$name" thin_move "$(thin_rate move "${rect[@]}")"
    if [[ $run -eq 1 ]]; then
      "$probe" pointer --shot "$work/$name-pointer.ppm" >"$work/$name-pointer.txt" || true
      shot "$name-screen"
    fi
    stop "$pid"
  done
}
measure_thin_all() {
  start_thin
  if [[ -n "$pestrel" ]]; then
    # shellcheck disable=SC2046
    measure_thin pestrel@thin game $(at 100 100) $(at 700 420) -- "$pestrel"
  fi
  measure_thin tuxpaint@thin 15 300 150 1600 900 -- "$tuxpaint" --fullscreen=native --nolockfile
  measure_thin gcompris@thin 15 200 200 1700 900 -- "$gcompris" --fullscreen
  kill "$proxy_pid" 2>/dev/null || true
}
# The record's thin-client rows read what the pointer showed.
thin_pointer_note() {
  if [[ -f "$work/pestrel@thin-pointer.txt" ]]; then
    printf '%s\t%s\t%s\n' pestrel@thin pointer "$(cat "$work/pestrel@thin-pointer.txt")" \
      >>"$work/notes.tsv"
  fi
}

# What the sound device's rest costs the next sound: SDL's dummy driver, and
# SDL's ALSA driver on ALSA's null device (a real driver's path, with no
# sound card here).
measure_reopen() {
  "$build/bench/sound_bench" --benchmark_filter=BM_PlayOn --benchmark_repetitions="$runs" \
    --benchmark_out="$work/sound_bench.json" --benchmark_out_format=json >/dev/null
  mkdir -p "$work/alsa-home"
  printf 'pcm.!default { type null }\n' >"$work/alsa-home/.asoundrc"
  HOME=$work/alsa-home SDL_AUDIODRIVER=alsa "$build/bench/sound_bench" \
    --benchmark_filter=BM_PlayOn --benchmark_repetitions="$runs" \
    --benchmark_out="$work/sound_bench_alsa.json" --benchmark_out_format=json >/dev/null || true
}

if [[ "$only" == thin ]]; then
  echo "Measuring the thin client under DISPLAY=:$display, $runs runs, $window s windows"
  measure_thin_all
  thin_pointer_note
  measure_reopen
  mkdir -p "$build/performance"
  if command -v pnmtopng >/dev/null && [[ -f "$work/pestrel@thin-pointer.ppm" ]]; then
    pnmtopng "$work/pestrel@thin-pointer.ppm" >"$build/performance/pestrel-thin-pointer.png"
  fi
  python3 bench/performance_report.py --results "$results" --notes "$work/notes.tsv" \
    --bench "$work" --runs "$runs" --window "$window" --section thin --out /dev/stdout
  exit 0
fi

echo "Measuring under DISPLAY=:$display, $runs runs, $window s windows"
measure_bare
if [[ -n "$pestrel" ]]; then measure_ours pestrel "$pestrel" start; fi
measure_ours game_demo "$game_demo" game
measure_tuxpaint
measure_gcompris
# The school screens: the program alone, full screen.
if [[ -n "$pestrel" ]]; then
  for size in 1366x768 1920x1080 3840x2160; do
    start_screen "$size"
    measure_ours "pestrel@$size" "$pestrel" start
  done
  if [[ -f "$work/pestrel-game.ppm" && -f "$work/pestrel@1920x1080-game.ppm" ]]; then
    read -r sharpness _ <<<"$(python3 bench/sharpness.py "$work/pestrel-game.ppm" \
      "$work/pestrel@1920x1080-game.ppm")"
    record "pestrel@1920x1080" sharpness "$sharpness"
  fi
  stripped=$work/pestrel-stripped
  strip -o "$stripped" "$pestrel"
  record pestrel size_mb "$(awk -v b="$(stat -c %s "$stripped")" 'BEGIN { printf "%.2f", b / 1048576 }')"
fi
measure_thin_all
thin_pointer_note
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# --- Benchmarks ------------------------------------------------------------
for b in draw_bench theora_bench text_bench present_bench statistics_bench start_bench; do
  "$build/bench/$b" --benchmark_repetitions="$runs" --benchmark_out="$work/$b.json" \
    --benchmark_out_format=json >/dev/null
done
measure_reopen

# Pictures of what was measured, where the tools to keep them are there:
# the program's beside the record, the others' in the build folder (they
# are other programs' pictures, not ours to keep).
mkdir -p docs/performance "$build/performance"
if command -v pnmtopng >/dev/null; then
  for f in pestrel-start pestrel-game game_demo-game pestrel-1 game_demo-1 \
    pestrel@1920x1080-game pestrel@3840x2160-game pestrel@thin-pointer; do
    if [[ -f "$work/$f.ppm" ]]; then pnmtopng "$work/$f.ppm" >"docs/performance/$f.png"; fi
  done
  for f in tuxpaint-painted gcompris-menu tuxpaint-1 gcompris-1 bare-1; do
    if [[ -f "$work/$f.ppm" ]]; then pnmtopng "$work/$f.ppm" >"$build/performance/$f.png"; fi
  done
fi

python3 bench/performance_report.py --results "$results" --notes "$work/notes.tsv" --bench "$work" \
  --load-before "$load_before" --load-after "$load_after" --runs "$runs" --window "$window" \
  --out docs/performance.md
echo "Wrote docs/performance.md"
