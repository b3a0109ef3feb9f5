#!/usr/bin/env bash
# Rebuilds the skin pictures in data/named/ from tools/skins: builds the
# generator (optimised, in build/tools) and runs it; then the same skins 2,
# 3 and 4 times larger, for larger screens, in data/named-2x, -3x and -4x.
# Any arguments go on to the first run, e.g. --sheet /tmp/skins_sheet.png
# for a contact sheet.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/tools"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPESTREL_TESTS=OFF -DPESTREL_BENCH=OFF >/dev/null
cmake --build "$build" --target make_skins -j 2
"$build/tools/make_skins" "$root/data/named" "$@"
# The larger sets' folders also hold the instruction's pictures and the
# reward's cloud (tools/instruction, tools/cartoons): they are written over,
# not emptied.
for scale in 2 3 4; do
  "$build/tools/make_skins" "$root/data/named-${scale}x" --scale "$scale"
done
