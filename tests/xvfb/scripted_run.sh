#!/usr/bin/env bash
# Runs the real program on private X servers the way a pupil would, with
# xdotool as the pupil's hands. First, on a 1920 x 1080 screen with a window
# manager, a pupil who presses A and Enter over and over while the program
# starts: it must come up and run on, and F12 with a click on the prompt's
# Close, where the pointer rests, must end it with code 0. Then a whole
# run on an 800 x 600 screen without one: the
# start screen must come up full screen, a click on the description must
# not take the keyboard from the name field, then a name is typed, Enter
# confirms it, Esc skips the instruction, a paint well and then the sun are
# clicked and the sun must change colour, F12 opens the exit prompt and its
# Close ends the program. The system pointer must show over the start screen
# and the prompt and be the paint bucket over the game screen, where the
# program draws no bucket of its own. Then, on a 1920 x 1080 screen without
# a window manager, the start and game screens must be the engine's own
# pictures of them drawn for that screen, and clicks on either side of a
# region's edge must land as on 800 x 600. The program must end with code 0
# and leave the statistics
# workbook with the pupil's sheet.
#
#   tests/xvfb/scripted_run.sh PROGRAM [START_SCREEN.png]
#
# With SDL_RENDER_DRIVER set (opengl), the program draws through SDL's
# renderer instead of the window's surface, the path of a machine with a
# graphics driver; Mesa's software OpenGL stands in for the card.
#
# With a second argument the start screen as the X server shows it is
# saved there. The workbook is looked for in the folder VANTO of the data
# folder the run gives the program, or in $PESTREL_XVFB_STATISTICS_FOLDER
# when set (an installed program of a pupil in the class's group writes
# into the class's folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
start_picture=${2:-}
python=$(command -v /usr/bin/python3 || command -v python3)
screen() { "$python" "$here/screen.py" "$@"; }

# Long enough for a sanitizer build on a busy machine; a healthy run takes
# a second or two a step.
step_timeout=${PESTREL_XVFB_STEP_TIMEOUT:-30}
# Letters of the server's own keymap: for others xdotool remaps a spare key
# for each one, and a client that reads the keymap late sees another letter.
pupil="Masha"
title="Игра «Пестрель»"

work=$(mktemp -d "${TMPDIR:-/tmp}/pestrel-xvfb-XXXXXX")
xvfb_pid=""
wm_pid=""
program_pid=""
cleanup() {
  # A process killed here ends with a non-zero code; under -e that would end
  # the cleanup at the first one and leave the X server running.
  set +e
  [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside, it still takes its X servers and the program along.
trap 'exit 143' TERM INT

fail() {
  echo "scripted run: $*" >&2
  if [[ -s "$work/program.log" ]]; then
    echo "--- what the program said:" >&2
    tail -n 40 "$work/program.log" >&2
  fi
  if [[ -f "$work/fb/Xvfb_screen0" ]]; then
    screen png "$work/fb/Xvfb_screen0" "${TMPDIR:-/tmp}/pestrel-xvfb-failed.png" &&
      echo "--- the screen at the failure: ${TMPDIR:-/tmp}/pestrel-xvfb-failed.png" >&2
  fi
  exit 1
}

# The screen as it is now, copied out of the server's mirror.
snapshot() { cp "$work/fb/Xvfb_screen0" "$work/$1"; }

# Polls `predicate` until it holds; fails after the step's time is up or as
# soon as the program has ended. A predicate may leave what it last saw in
# $seen for the failure message.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + step_timeout))
  seen=""
  until "$@"; do
    if [[ -n "$program_pid" ]] && ! kill -0 "$program_pid" 2>/dev/null; then
      fail "the program ended while waiting for $what"
    fi
    ((SECONDS < deadline)) || fail "timed out waiting for $what${seen:+; last seen: $seen}"
    sleep 0.2
  done
}

# Holds when the live screen (or a rectangle of it) differs from snapshot
# $1 in more than share $2 of its pixels.
changed_from() {
  local before=$1 share=$2
  shift 2
  snapshot now
  local differ
  differ=$(screen differ "$work/now" "$work/$before" "$@")
  awk -v d="$differ" -v s="$share" 'BEGIN { exit !(d > s) }'
}

# Holds when two snapshots a moment apart are the same but for a blinking
# caret, and the screen is not the server's empty black.
settled() {
  snapshot settle-a
  sleep 0.3
  snapshot settle-b
  local differ
  differ=$(screen differ "$work/settle-a" "$work/settle-b")
  awk -v d="$differ" 'BEGIN { exit !(d < 0.01) }' || return 1
  [[ $(screen differ "$work/settle-b" "$work/black") != "0.000" ]]
}

# Holds when the pointer the X server shows is $1: "shown" (the system's
# own: visible pixels, not the bucket's size), "hidden" (it has none, as SDL's blank pointer), or
# "brush RRGGBB" (the paint bucket at the picture's own scale: 34 x 38 with
# its hot spot at the tip, 5 px in and 2 px below the bucket, its white body
# tinted with the paint's colour RRGGBB). This asks the server itself: the
# framebuffer mirror holds at most the pointer's pixels mixed into the
# screen's.
pointer_is() {
  local image visible size hot painted
  image=$(screen pointer "${2:-000000}") || fail "could not read the pointer image from the X server"
  read -r visible size hot painted <<<"$image"
  seen="$visible visible pixels in a $size pointer image, hot spot $hot, $painted of #${2:-000000}"
  case $1 in
    shown) ((visible > 0)) && [[ "$size" != 34x38 ]] ;;
    hidden) ((visible == 0)) ;;
    brush) [[ "$size" == 34x38 && "$hot" == 5,37 ]] && ((painted > 20)) ;;
  esac
}

# --- the X server ----------------------------------------------------------
mkdir -p "$work/fb" "$work/data" "$work/home"
display_written() { [[ -f "$work/display" && $(wc -l <"$work/display") -ge 1 ]]; }
# Starts a server of the size $1 (WIDTHxHEIGHT). It picks a free display
# itself and writes its number once it accepts clients.
start_server() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -fbdir "$work/fb" \
    3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_until "the X server" display_written
  export DISPLAY=":$(head -n 1 "$work/display")"
  snapshot black
}
stop_server() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  wm_pid=""
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# A sanitizer build of the program must end with code 0 too, leaks and all,
# but for the one the window tests also leave to the library that makes it.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
export HOME="$work/home"

# A window manager that has taken over the screen names its own window on
# the root. A window mapped before that can wait for ever for the manager to
# map it; on a desktop the manager is always there first.
window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

program_window() { xdotool search --onlyvisible --pid "$program_pid" >"$work/window" 2>/dev/null; }

# Starts the program with its statistics in $1 and waits for its window.
start_program() {
  export XDG_DATA_HOME=$1
  "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
}

# Waits for the program to end by itself, with code 0.
expect_the_end() {
  local deadline=$((SECONDS + step_timeout))
  while kill -0 "$program_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program did not end after $1"
    sleep 0.2
  done
  local code=0
  wait "$program_pid" || code=$?
  program_pid=""
  ((code == 0)) || fail "the program ended with code $code"
  # Asked to draw through SDL's renderer, the program must not have fallen
  # back to the window's surface: the run would test that path twice.
  if [[ -n "${SDL_RENDER_DRIVER:-}" ]] && grep -q "SDL_RENDER_DRIVER=" "$work/program.log"; then
    fail "SDL_RENDER_DRIVER=$SDL_RENDER_DRIVER was not honoured"
  fi
}

# --- keys pressed while the program starts, on a full-HD screen ----------------
# A key that reached the start screen before it was live once crashed the
# program on the first Enter. Here a window manager places the window, and
# the pointer rests in the middle of the screen from start to end: over the
# exit prompt's Close button once the prompt is open, which a click there
# without a move must reach.
start_server 1920x1080
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wait_until "the window manager" window_manager_ready
mkdir -p "$work/early-data"
start_program "$work/early-data"
deadline=$((SECONDS + step_timeout))
until program_window; do
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended while keys were pressed during its start"
  ((SECONDS < deadline)) || fail "timed out waiting for the program's window while keys were pressed"
  xdotool key a Return
  # As quick as a child's fingers, not so quick that the program cannot
  # get its own connection to the server.
  sleep 0.1
done
for _ in 1 2 3 4 5; do xdotool key a Return; sleep 0.1; done
wait_until "the program to draw after the early keys" settled
kill -0 "$program_pid" 2>/dev/null || fail "the program ended after keys pressed during its start"
snapshot early
xdotool key F12
# The prompt's box, 136 x 200 client pixels in the middle, scaled by 1.8
# into the picture that starts 240 pixels from the left.
wait_until "the exit prompt" changed_from early 0.5 838 360 1082 720
xdotool click 1
expect_the_end "a click on Close where the pointer rested"
stop_server
echo "scripted run: keys pressed while the program started at 1920 x 1080 under a window manager, it ran on and closed with code 0"

# F12, then the prompt's Close (its box is 136 x 200 in the middle of the
# screen; Close is its second button, 10 pixels in and 80 down); the
# program must end with code 0. $1 is the snapshot the prompt must differ
# from.
close_through_the_prompt() {
  xdotool key F12
  wait_until "the exit prompt" changed_from "$1" 0.5 332 200 468 400
  # The prompt takes the pointer from the game screen, which must give the
  # system pointer back where it rests, or the pupil has none to click with.
  wait_until "the system pointer to show over the exit prompt" pointer_is shown
  xdotool mousemove 400 300 click 1
  expect_the_end Close
}

start_server 800x600

# --- the start screen, full screen -------------------------------------------
start_program "$work/data"
wait_until "the program's window" program_window
window=$(head -n 1 "$work/window")
xwininfo -id "$window" >"$work/xwininfo"
geometry=$(awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                    /Width/ { w = $2 } /Height/ { h = $2 }
                    END { gsub(/ /, "", x); gsub(/ /, "", y); gsub(/ /, "", w); gsub(/ /, "", h);
                          print x "," y "," w "x" h }' "$work/xwininfo")
[[ "$geometry" == "0,0,800x600" ]] || fail "the window is at $geometry, not over the whole 800x600 screen"
[[ $(xdotool getwindowname "$window") == "$title" ]] || fail "the window is not titled $title"

wait_until "the start screen to be drawn" settled
snapshot start
[[ -n "$start_picture" ]] && screen png "$work/start" "$start_picture"
# The X server must show what the engine draws in its own tests of the
# start screen; only a caret caught in another phase of its blink may differ.
match=$(screen match "$work/start" "$here/../../docs/shell-start-screen.png")
awk -v m="$match" 'BEGIN { exit !(m >= 0.98) }' ||
  fail "the start screen matches the engine's picture of it in only $match of its pixels"

# --- a click on the description, a name, Enter, Esc -----------------------------
# The click once took the keyboard from the name field, and the name typed
# afterwards went nowhere.
xdotool mousemove 200 250 click 1
xdotool type --delay 50 "$pupil"
wait_until "the name to show in its field" changed_from start 0.02 136 461 300 479
# Only the game screen paints a pointer of its own; here the system one is all
# the pupil has.
wait_until "the system pointer to show over the start screen" pointer_is shown
xdotool key Return
wait_until "the instruction" changed_from start 0.3
snapshot instruction
xdotool key Escape
wait_until "the game screen" changed_from instruction 0.3
wait_until "the game screen to be drawn" settled
snapshot game

# --- a paint and a region -------------------------------------------------------
# The yellow well has its top-left corner at (205, 495) and is 58 pixels
# square; the sun, which takes yellow only, fills (366, 26)-(474, 134).
xdotool mousemove 234 524 click 1
wait_until "the yellow well to be picked" changed_from game 0.05 200 490 270 560
snapshot well
xdotool mousemove 420 60 click 1
wait_until "the sun to be painted" changed_from well 0.2 380 40 460 120
sun=$(screen pixel "$work/now" 420 120)
red=$((16#${sun:0:2})) green=$((16#${sun:2:2})) blue=$((16#${sun:4:2}))
((red > 180 && green > 150 && blue < 100)) || fail "the sun is #$sun after the yellow paint, not yellow"
# Over the game screen the paint bucket is the pointer: the display's own,
# a colour pointer image (Xvfb renders them), tinted yellow now; the system
# arrow once stayed beside the drawn one.
wait_until "the pointer to be the yellow bucket over the game screen" pointer_is brush FEFE00
# The program draws no bucket of its own: a move changes nothing of what it
# drew. (The mirror holds the pointer where the server draws it by
# software, so this asks the server, which leaves its pointer out.)
xdotool mousemove 600 300
sleep 0.5
still=$(screen grab 560 250 700 400)
xdotool mousemove 640 340
sleep 0.5
[[ $(screen grab 560 250 700 400) == "$still" ]] ||
  fail "a move over the game screen drew something: a brush of the program's own"

# --- F12, Close -------------------------------------------------------------
snapshot painted
close_through_the_prompt painted

# --- the workbook -------------------------------------------------------------
workbook="${PESTREL_XVFB_STATISTICS_FOLDER:-$XDG_DATA_HOME/VANTO}/$title.xls"
[[ -s "$workbook" ]] || fail "no workbook at $workbook"
grep -q "ss:Name=\"$pupil\"" "$workbook" ||
  fail "the workbook has no sheet named $pupil, only: $(grep -o 'ss:Name="[^"]*"' "$workbook" | tr '\n' ' ')"
echo "scripted run: start screen full screen ($match of it as the engine draws it), a click on the description, name, instruction skipped, sun painted, closed with code 0, workbook written"

# --- 1920 x 1080: drawn for the screen's own pixels ------------------------------
# Full screen without a window manager, the 800 x 600 layout stands 1440 x
# 1080 in the middle, between black bars of 240, and is drawn for those
# pixels: the X server must show the engine's own pictures of the start and
# game screens at that size (docs/*-1920x1080.png) in at least 99 % of
# their pixels, each colour within 2 of the picture's (a caret caught in
# another phase of its blink and the game's brush where the pointer rests
# may differ). Clicks either side of the sun's edge and on the yellow well's
# rim must land on what they land on at 800 x 600: the last opaque pixel of
# the well's row 524 is 261, the sun's first in its row 80 is 368.
stop_server
start_server 1920x1080
large() { echo $((240 + ($1 * 18 + 9) / 10)) $((($2 * 18 + 9) / 10)); }
mkdir -p "$work/large-data"
start_program "$work/large-data"
wait_until "the program's window at 1920 x 1080" program_window
wait_until "the start screen to be drawn at 1920 x 1080" settled
snapshot large-start
expect_picture() {
  local shot=$1 picture=$2 share
  share=$(screen match "$work/$shot" "$here/../../docs/$picture" 240 0 2)
  awk -v m="$share" 'BEGIN { exit !(m >= 0.99) }' ||
    fail "the screen matches the engine's $picture in only $share of its pixels"
  echo "$share"
}
large_start_match=$(expect_picture large-start shell-start-screen-1920x1080.png)
xdotool type --delay 50 "$pupil"
xdotool key Return
wait_until "the instruction at 1920 x 1080" changed_from large-start 0.3
snapshot large-instruction
xdotool key Escape
wait_until "the game screen at 1920 x 1080" changed_from large-instruction 0.3
# shellcheck disable=SC2046
xdotool mousemove $(large 790 10)
wait_until "the game screen to be drawn at 1920 x 1080" settled
snapshot large-game
large_game_match=$(expect_picture large-game shell-game-1920x1080.png)
# shellcheck disable=SC2046
xdotool mousemove $(large 261 524) click 1
# shellcheck disable=SC2046
wait_until "the yellow well to be picked by its rim" changed_from large-game 0.05 \
  $(large 200 490) $(large 270 560)
# shellcheck disable=SC2046
xdotool mousemove $(large 367 80) click 1
sleep 1
snapshot large-beside-sun
# shellcheck disable=SC2046
sun=$(screen pixel "$work/large-beside-sun" $(large 420 120))
red=$((16#${sun:0:2})) green=$((16#${sun:2:2})) blue=$((16#${sun:4:2}))
((red > 180 && green > 150 && blue < 100)) && fail "a click beside the sun's edge painted the sun"
# shellcheck disable=SC2046
xdotool mousemove $(large 368 80) click 1
# shellcheck disable=SC2046
wait_until "the sun to be painted by a click on its edge" changed_from large-beside-sun 0.2 \
  $(large 380 100) $(large 460 120)
# shellcheck disable=SC2046
sun=$(screen pixel "$work/now" $(large 420 120))
red=$((16#${sun:0:2})) green=$((16#${sun:2:2})) blue=$((16#${sun:4:2}))
((red > 180 && green > 150 && blue < 100)) || fail "the sun is #$sun after a click on its edge, not yellow"
snapshot large-painted
xdotool key F12
# shellcheck disable=SC2046
wait_until "the exit prompt at 1920 x 1080" changed_from large-painted 0.5 $(large 332 200) $(large 468 400)
# shellcheck disable=SC2046
xdotool mousemove $(large 400 300) click 1
expect_the_end "Close at 1920 x 1080"
echo "scripted run: at 1920 x 1080 the start screen is $large_start_match and the game screen $large_game_match the engine's pictures of them, the well's rim and the sun's edge clicked as at 800 x 600, closed with code 0"
