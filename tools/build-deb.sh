#!/usr/bin/env bash
# Builds the Debian package build/deb/pestrel_<version>_amd64.deb with
# Debian's own tools (debian/ and dpkg-buildpackage), then checks it with
# lintian and its AppStream description with appstreamcli; either finding
# an error or a warning fails the build.
#
#   tools/build-deb.sh
#
# The package is built from a fresh copy of the source tree under
# build/deb/source/ (the files git knows, committed or not), so that the
# checkout stays free of debhelper's leftovers. The version is the one in
# the project() line of CMakeLists.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/install-deps.sh

version=$(sed -n 's/^project(pestrel VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || { echo "build-deb: no version in the project() line of CMakeLists.txt" >&2; exit 1; }
arch=$(dpkg --print-architecture)
out=build/deb
source_copy="$out/source/pestrel-$version"
package="$out/pestrel_${version}_${arch}.deb"

rm -rf "$out"
mkdir -p "$source_copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$source_copy"
  stamp=$(git log -1 --format=%cD 2>/dev/null || date -R)
else
  tar --exclude=./build -cf - . | tar -xf - -C "$source_copy"
  stamp=$(date -R)
fi

# One entry, written here so that the version has one home; its date is the
# last commit's, so that a rebuild of the same commit gives the same files.
cat >"$source_copy/debian/changelog" <<ENTRY
pestrel ($version) bookworm; urgency=medium

  * Built from the project's source tree by tools/build-deb.sh.

 -- Pestrel developers <pestrel@example.org>  $stamp
ENTRY

# debhelper gives the build a HOME of its own, where the compiler cache would
# start empty every time; the build keeps using the caller's cache and its
# settings.
if command -v ccache >/dev/null; then
  CCACHE_DIR=$(ccache --get-config cache_dir)
  export CCACHE_DIR
  config=$(ccache --show-config | sed -n 's/^(\(\/[^)]*\)) .*/\1/p' | head -n 1)
  [[ -z "$config" ]] || export CCACHE_CONFIGPATH="$config"
fi

(cd "$source_copy" && dpkg-buildpackage -b -us -uc -J"$(nproc)") >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log"
  echo "build-deb: dpkg-buildpackage failed (whole log in $out/build.log)" >&2
  exit 1
}
mv "$out"/source/*.deb "$out"/source/*.ddeb "$out"/source/*.buildinfo "$out"/source/*.changes "$out/" 2>/dev/null || true
[[ -f "$package" ]] || { echo "build-deb: dpkg-buildpackage made no $package" >&2; exit 1; }

# lintian's informational tags are shown but pass; errors and warnings fail.
lintian --info --display-info --fail-on error,warning "$package"

metainfo=$(mktemp -d "${TMPDIR:-/tmp}/pestrel-metainfo-XXXXXX")
trap 'rm -rf "$metainfo"' EXIT
dpkg-deb --fsys-tarfile "$package" | tar -xf - -C "$metainfo" --wildcards './usr/share/metainfo/*'
appstreamcli validate --no-net "$metainfo"/usr/share/metainfo/*.metainfo.xml

echo "build-deb: $package"
