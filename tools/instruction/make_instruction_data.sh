#!/usr/bin/env bash
# Re-creates the data of the mouse instruction and of the instruction's end
# in data/named:
#
#   - the pictures KEYBOARDPIC, KEYSPACE, MOUSE, MOUSE_M, MOUSE_ML, MOUSE_MR,
#     MOUSE_MB, MOUSE_MB_PR, MOUSE_MB_R1, MOUSE_MB_R2 and CURSOR, drawn by
#     make_instruction_pictures (tools/instruction), which this script builds
#     in Release under build/tools; and the same pictures drawn 2, 3 and 4
#     times larger for larger screens, as <name>_<N>x.png in
#     data/named-<N>x beside the skins made as large;
#   - the sounds, 44 000 Hz stereo Ogg Vorbis: ENDHELPSOUND, the closing
#     speech that asks for the space bar (5.2 s), and MOUSE_CLICK_SOUND, the
#     click of a mouse button (0.15 s).
#
#   tools/instruction/make_instruction_data.sh [--pictures-only | --sounds-only]
#
# Last it rebuilds instruction_sheet with the new data and writes
# docs/instruction-sheet.png, the demonstration every two seconds with the
# words heard then: look at it after every change.
#
# Authoring tools, not needed by the program: cmake, ninja, g++, libcairo2-dev
# and libpng-dev for the pictures; espeak-ng, sox and vorbis-tools for the
# sounds. The output is the same on every run: sox runs with repeatable
# dither and every Ogg stream has a fixed serial number.

set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
named=$root/data/named
pictures=yes
sounds=yes
for arg in "$@"; do
  case $arg in
    --pictures-only) sounds=no ;;
    --sounds-only) pictures=no ;;
    *) echo "usage: $0 [--pictures-only | --sounds-only]" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_pictures() {
  local build=$root/build/tools
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPESTREL_TESTS=OFF >/dev/null
  cmake --build "$build" --target make_instruction_pictures -j2
  "$build/tools/make_instruction_pictures" "$named"
  for scale in 2 3 4; do
    "$build/tools/make_instruction_pictures" "$root/data/named-${scale}x" --scale "$scale"
  done
}

# --- Sounds -------------------------------------------------------------

# silence <file> <seconds>: stereo silence at the program's rate.
silence() { sox -R -n -r 44000 -c 2 -b 16 "$1" trim 0 "$2"; }

encode() { oggenc -Q -q 4 --serial "$3" -o "$named/$2.ogg" "$1"; }

# ENDHELPSOUND: one sentence in the voice of the spoken instruction (201,
# tools/picture/make_game_data.sh), squeezed if need be to leave room for a
# short breath before it and a pause after it within 5.2 seconds.
make_closing_speech() {
  local length factor
  espeak-ng -v ru -s 120 -p 58 -g 2 -w "$work/raw.wav" \
    "Теперь ты всё знаешь! Чтобы начать, нажми пробел."
  sox -R "$work/raw.wav" -r 44000 -c 2 -b 16 "$work/speech.wav" \
    gain -4 silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse highpass 90
  length=$(sox --i -D "$work/speech.wav")
  factor=$(awk -v l="$length" 'BEGIN { print (l > 4.85) ? l / 4.85 : 1 }')
  if [ "$factor" != 1 ]; then
    sox -R "$work/speech.wav" "$work/squeezed.wav" tempo -s "$factor"
    mv "$work/squeezed.wav" "$work/speech.wav"
  fi
  silence "$work/lead.wav" 0.15
  silence "$work/tail.wav" 0.5
  sox -R "$work/lead.wav" "$work/speech.wav" "$work/tail.wav" -b 16 "$work/closing.wav" \
    trim 0 5.2 fade q 0.02 -0 0.1 norm -2
  encode "$work/closing.wav" ENDHELPSOUND 1301
}

# MOUSE_CLICK_SOUND: the button going down, a short bright burst with a
# small knock under it, and 75 ms later the softer, higher snap of its
# release.
make_click() {
  sox -R -n -r 44000 -c 2 -b 16 "$work/press.wav" synth 0.012 whitenoise \
    fade q 0 0.012 0.010 bandpass 3200 1.2q gain -3
  sox -R -n -r 44000 -c 2 -b 16 "$work/knock.wav" synth 0.014 sine 1800 \
    fade q 0.0005 0.014 0.012 gain -10
  sox -R -m "$work/press.wav" "$work/knock.wav" "$work/down.wav"
  sox -R -n -r 44000 -c 2 -b 16 "$work/up.wav" synth 0.008 whitenoise \
    fade q 0 0.008 0.007 bandpass 4500 1.5q gain -9
  silence "$work/gap.wav" 0.075
  silence "$work/end.wav" 0.05
  sox -R "$work/down.wav" "$work/gap.wav" "$work/up.wav" "$work/end.wav" -b 16 "$work/click.wav" \
    norm -3
  encode "$work/click.wav" MOUSE_CLICK_SOUND 1302
}

check_length() {
  local name=$1 shortest=$2 longest=$3 length
  length=$(sox --i -D "$named/$name.ogg")
  awk -v l="$length" -v s="$shortest" -v m="$longest" 'BEGIN { exit !(l >= s && l <= m) }' || {
    echo "$name.ogg lasts $length s, not $shortest to $longest s" >&2
    exit 1
  }
  echo "$name.ogg: $length s"
}

make_sounds() {
  mkdir -p "$named"
  make_closing_speech
  make_click
  check_length ENDHELPSOUND 5.15 5.25
  check_length MOUSE_CLICK_SOUND 0.1 0.2
}

make_sheet() {
  local build=$root/build/tools
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPESTREL_TESTS=OFF >/dev/null
  cmake --build "$build" --target instruction_sheet -j2
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/tools/instruction_sheet" \
    "$root/docs/instruction-sheet.png" >/dev/null
  echo "docs/instruction-sheet.png"
}

[ "$pictures" = yes ] && make_pictures
[ "$sounds" = yes ] && make_sounds
make_sheet
exit 0
