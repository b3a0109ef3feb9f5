#!/usr/bin/env bash
# Installs a built tree into a fresh prefix with `cmake --install` and checks
# that a desktop finds the program there (desktop_check.sh).
#
#   tests/xvfb/desktop_install.sh BUILD_FOLDER
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/pestrel-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
bash "$here/desktop_check.sh" "$prefix"
