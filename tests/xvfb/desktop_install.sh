#!/usr/bin/env bash
# Installs a built tree into a fresh prefix and checks that a desktop finds
# the program there: the executable, a valid applications-menu entry that
# names it and its icon, and the icon in the hicolor theme.
#
#   tests/xvfb/desktop_install.sh BUILD_FOLDER
set -euo pipefail

build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pestrel-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() {
  echo "desktop install: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

[[ -x "$prefix/bin/pestrel" ]] || fail "no executable bin/pestrel"
entry="$prefix/share/applications/pestrel.desktop"
[[ -f "$entry" ]] || fail "no share/applications/pestrel.desktop"
desktop-file-validate "$entry" || fail "pestrel.desktop is not a valid desktop entry"

value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[[ $(value Name) == "Игра «Пестрель»" ]] || fail "the entry's Name is '$(value Name)'"
[[ $(value Categories) == *"Education;"* ]] || fail "the entry is not in the Education category"
exec_line=$(value Exec)
[[ "${exec_line%% *}" == pestrel ]] || fail "the entry starts '$exec_line', not pestrel"
icon=$(value Icon)
[[ -n "$icon" ]] || fail "the entry names no icon"

shopt -s nullglob
icons=("$prefix"/share/icons/hicolor/*/apps/"$icon".png)
((${#icons[@]} > 0)) || fail "no share/icons/hicolor/<size>/apps/$icon.png"
for file in "${icons[@]}"; do
  size=$(basename "$(dirname "$(dirname "$file")")")
  # The folder's size must be the picture's: a PNG's width and height are
  # big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$file" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ "$size" == "${width}x${height}" ]] || fail "$file is ${width}x${height}, in a folder for $size"
done
echo "desktop install: bin/pestrel, a valid pestrel.desktop and ${#icons[@]} icon(s) in hicolor"
