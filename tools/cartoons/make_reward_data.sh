#!/bin/sh
# Re-creates all the reward's data with one command:
#
#   tools/cartoons/make_reward_data.sh [--videos-only | --cloud-only] [build-folder]
#
# writes, in data/named,
#   bravo_video.ogv ... ura_video.ogv      the five cartoons: 320 x 240, 12 frames
#                                          a second, 25 frames, Ogg Theora 4:2:0
#   bravo_sound.ogg ... ura_sound.ogg      the five praise words, Ogg Vorbis
#   oblako_png.png                         the cloud the cartoon plays in
# and in data/named-2x, -3x and -4x the cloud drawn 2, 3 and 4 times larger
# for larger screens (oblako_png_2x.png ...; the cartoons stay one size),
# and then docs/reward-cartoons.png, a contact sheet of the cartoons in the
# cloud as the reward shows them (drawn by the engine itself, so the program
# is built again with the new data first). With --videos-only it writes the
# five cartoons and nothing else, so the contact sheet keeps showing the old
# ones until the script runs in full; with --cloud-only the cloud in its four
# sizes and nothing else.
#
# The build folder (default build/cartoons) is a Release build without tests.
# Authoring tools needed besides the build's own (make_cartoons draws the
# frames, encode_cartoon encodes them): espeak-ng, sox and oggenc
# (vorbis-tools); --videos-only and --cloud-only need none of them. The same tools give the
# same bytes: encode_cartoon and oggenc are told to write fixed stream serial
# numbers and sox runs in its repeatable mode.
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
videos_only=false
cloud_only=false
case "${1:-}" in
  --videos-only) videos_only=true; shift ;;
  --cloud-only) cloud_only=true; shift ;;
esac
build=${1:-$root/build/cartoons}
named=$root/data/named
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tools="cmake"
$videos_only || $cloud_only || tools="$tools espeak-ng sox oggenc"
for tool in $tools; do
  command -v "$tool" >/dev/null || { echo "make_reward_data: $tool is needed" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPESTREL_TESTS=OFF >/dev/null
targets="make_cartoons"
$cloud_only || targets="$targets encode_cartoon"
cmake --build "$build" --target $targets -j2
make_cartoons=$build/tools/make_cartoons
encode_cartoon=$build/tools/encode_cartoon

# The cloud, and the same cloud drawn 2, 3 and 4 times larger beside the
# skins made as large.
make_cloud() {
  "$make_cartoons" cloud "$named/oblako_png.png"
  for scale in 2 3 4; do
    mkdir -p "$root/data/named-${scale}x"
    "$make_cartoons" cloud "$root/data/named-${scale}x/oblako_png_${scale}x.png" "$scale"
  done
}

if $cloud_only; then
  make_cloud
  ls -l "$named/oblako_png.png" "$root"/data/named-*x/oblako_png_*x.png
  exit 0
fi

# The cartoons: frames drawn by make_cartoons, encoded by encode_cartoon
# with one key frame, the first. The reward decodes a frame on the window's
# thread, and that costs more the higher the quality, so each cartoon gets
# the lowest quality that still looks right at the size the cloud shows it
# (320 x 200). Where soft glows or turning rays change from frame to frame,
# libtheora's deblocking filter stays on to hide the block edges there. The
# flag's sky stands still, so "ura", the busiest cartoon to decode, goes
# without the filter and saves its time.
#   name            quality  filter
cartoons="bravo_video     28       on
gotovo_video    36       on
molodec_video   36       on
otlichno_video  36       on
ura_video       26       off"

for name in $("$make_cartoons" names); do
  settings=$(echo "$cartoons" | awk -v n="$name" '$1 == n { print $2, $3 }')
  [ -n "$settings" ] || { echo "make_reward_data: no settings for $name" >&2; exit 1; }
  set -- $settings
  filter=
  [ "$2" = on ] || filter=--no-loop-filter
  mkdir -p "$work/$name"
  "$make_cartoons" frames "$name" "$work/$name"
  printf '%s: ' "$name"
  "$encode_cartoon" --quality "$1" $filter --fps 12 --serial 1 "$work/$name" "$named/$name.ogv"
done

if $videos_only; then
  ls -l "$named"/*_video.ogv
  exit 0
fi

make_cloud

# The praise words, spoken by espeak-ng's Russian voice set high and quick
# for a cheerful ring, then brought to the rate, the channels and the length
# the reward's table gives each word.
#   name            word        rate   length
words="bravo_sound     Браво!      44100  2.0
gotovo_sound    Готово!     11025  2.0
molodec_sound   Молодец!    44100  2.0
otlichno_sound  Отлично!    44100  2.0
ura_sound       Ура!        22050  2.1"

serial=1
echo "$words" | while read -r name word rate length; do
  espeak-ng -v ru+f3 -s 125 -p 75 -a 160 -w "$work/$name.raw.wav" "$word"
  # A short breath before the word, loud and even with a little room, then
  # silence up to the full length and a soft end.
  sox -R "$work/$name.raw.wav" -r "$rate" -c 2 -b 16 "$work/$name.long.wav" \
    pad 0.12 2.5 gain -n -1 reverb 18 50 40 gain -n -1
  sox -R "$work/$name.long.wav" "$work/$name.wav" trim 0 "$length" fade t 0 -0 0.08
  oggenc -Q -q 4 -s "$serial" -o "$named/$name.ogg" "$work/$name.wav"
  serial=$((serial + 1))
done

# The contact sheet, from the program's own data table.
cmake --build "$build" --target reward_sheet -j2
"$build/tools/reward_sheet" "$root/docs/reward-cartoons.png"

ls -l "$named"/*_video.ogv "$named"/*_sound.ogg "$named/oblako_png.png" \
  "$root"/data/named-*x/oblako_png_*x.png "$root/docs/reward-cartoons.png"
