#!/usr/bin/env bash
# Checks that a desktop finds the program installed under a prefix: the
# executable, a valid applications-menu entry that names it and its icon,
# the icon in the hicolor theme at every size panels and menus ask for, the
# teacher's entry that opens the statistics folder, the description for
# software centres and the manual page. Used on a scratch `cmake --install`
# (desktop_install.sh) and on the package installed on a clean Debian.
#
#   tests/xvfb/desktop_check.sh PREFIX
set -euo pipefail

prefix=$1

fail() {
  echo "desktop check: $*" >&2
  exit 1
}

[[ -x "$prefix/bin/pestrel" ]] || fail "no executable bin/pestrel"

# $1 is the entry; prints the value of key $2 of its main group.
value() { sed -n "s/^$2=//p" "$1" | head -n 1; }
# Checks a menu entry and that the command it starts is installed beside
# the program.
check_entry() {
  local entry="$prefix/share/applications/$1" name=$2
  [[ -f "$entry" ]] || fail "no share/applications/$1"
  desktop-file-validate "$entry" || fail "$1 is not a valid desktop entry"
  [[ $(value "$entry" Name) == "$name" ]] || fail "the Name of $1 is '$(value "$entry" Name)'"
  [[ $(value "$entry" Categories) == *"Education;"* ]] || fail "$1 is not in the Education category"
  local command
  command=$(value "$entry" Exec)
  command=${command%% *}
  [[ -x "$prefix/bin/$command" ]] || fail "$1 starts '$command', which is not in bin/"
}

check_entry pestrel.desktop "Игра «Пестрель»"
entry="$prefix/share/applications/pestrel.desktop"
[[ $(value "$entry" Exec) == pestrel ]] || fail "the pupil's entry starts '$(value "$entry" Exec)', not pestrel"
icon=$(value "$entry" Icon)
[[ -n "$icon" ]] || fail "the entry names no icon"
check_entry pestrel-statistics.desktop "Статистика упражнений ВАНТО"

# Every size a desktop asks for, each picture as big as its folder says.
for size in 16 22 24 32 48 64 128 256; do
  file="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [[ -f "$file" ]] || fail "no share/icons/hicolor/${size}x${size}/apps/$icon.png"
  # A PNG's width and height are big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu1 -j16 -N8 "$file" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ "${size}x${size}" == "${width}x${height}" ]] || fail "$file is ${width}x${height}"
done

metainfo="$prefix/share/metainfo/ru.vanto.pestrel.metainfo.xml"
[[ -f "$metainfo" ]] || fail "no share/metainfo/ru.vanto.pestrel.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null ||
  fail "the AppStream description does not validate: $(appstreamcli validate --no-net "$metainfo")"
shopt -s nullglob
pages=("$prefix"/share/man/man1/pestrel.1*)
((${#pages[@]} == 1)) || fail "no share/man/man1/pestrel.1"

echo "desktop check: bin/pestrel, two valid menu entries, the icon at 8 sizes, metainfo and manual page under $prefix"
