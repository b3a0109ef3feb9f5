#!/usr/bin/env bash
# Installs every package the build, the tests and the asset generators need.
# Safe to run again: it asks apt only for what is missing and says nothing
# when everything is already there.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config
  # libraries the engine calls
  libboost-dev libpng-dev libjpeg62-turbo-dev libogg-dev libvorbis-dev
  libtheora-dev libxerces-c-dev libagg-dev libsdl2-dev libfreetype-dev
  libfontconfig-dev fonts-liberation2 libcups2-dev libcairo2-dev
  # the X headers the window reads the display and shows frames through
  libx11-dev libxext-dev
  # the X server's core fonts with Cyrillic, which the teacher tool's message
  # window draws its text in (without them it shows Latin-1 in their place)
  xfonts-base
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-xkb-utils gnumeric
  # a second spreadsheet program reads the statistics workbook headless and
  # prints it to PDF, to show every pupil's sheet keeps its column widths
  libreoffice-calc
  # the fuzzers: clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # the printing tests start a print server of their own and read its PDFs
  cups-daemon cups-client poppler-utils
  # the scripted run of the real program under Xvfb and its desktop entry's check
  x11-utils python3 desktop-file-utils
  # a window manager that places the window, as on a desktop
  openbox
  # the performance record's probe watches what the X server draws, and
  # reads the pointer's image
  libxdamage-dev libxfixes-dev
  # the Debian package (tools/build-deb.sh) and its checks
  dpkg-dev debhelper libjpeg-dev lintian appstream
  # the package installed on a clean Debian 12 (tests/deb/clean_system.sh)
  debootstrap
  # one statistics folder served over ssh and mounted with sshfs in several
  # mount namespaces, as machines whose file locks do not meet
  openssh-server sshfs
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ "$(id -u)" -eq 0 ]] || sudo=(sudo)

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
