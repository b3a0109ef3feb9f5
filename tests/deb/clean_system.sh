#!/usr/bin/env bash
# Proves the Debian package on a clean Debian 12, as a school's administrator
# would meet it: makes a minimal system with debootstrap in a scratch folder,
# installs the package there with apt-get (its dependencies from Debian's
# archive), checks its files against dpkg's record of them and what a
# desktop reads (desktop_check.sh), then a pupil's account in the group
# "users" plays it on a private X server through the scripted run, which
# must leave the pupil's sheet in the class's workbook in /var/lib/vanto.
# Then the package is removed and purged: the statistics folder and its
# workbook must stay. Last it is installed again over the class folder as
# earlier versions made it (2775), which must become sticky (3775).
#
#   tests/deb/clean_system.sh PACKAGE.deb
#
# Needs root (debootstrap, chroot and bind mounts), debootstrap and the
# Debian mirror; without one of them it says so in one line and passes.
# Downloaded packages are kept in /var/cache/pestrel-clean-system (or
# $PESTREL_CLEAN_SYSTEM_CACHE) for the next run; the system itself is made
# anew each time and removed afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
package=$(realpath "$1")
suite=bookworm
mirror=${PESTREL_DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=${PESTREL_CLEAN_SYSTEM_CACHE:-/var/cache/pestrel-clean-system}
# Every step that waits on the network or on dpkg has a limit of its own.
step_limit=600

skip() {
  echo "clean system: skipped, $*"
  exit 0
}
[[ $(id -u) -eq 0 ]] || skip "debootstrap and chroot need root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
timeout 30 wget -q -O /dev/null "$mirror/dists/$suite/Release" || skip "no network to $mirror"

name=$(dpkg-deb --field "$package" Package)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pestrel-clean-system-XXXXXX")
root="$scratch/root"
mkdir -p "$root" "$cache/debs" "$cache/archives"

# Everything mounted under the new system, deepest first.
mounts_under_root() {
  awk -v root="$root/" 'index($2, root) == 1 { print $2 }' /proc/self/mounts | sort -r
}
cleanup() {
  set +e
  local point
  for point in $(mounts_under_root); do
    umount "$point" || umount -l "$point"
  done
  # Removing the folder while a bind mount is left in it would remove the
  # files of the machine's own /dev or X sockets.
  if [[ -n $(mounts_under_root) ]]; then
    echo "clean system: still mounted under $root, left in place:" $(mounts_under_root) >&2
    return
  fi
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail() {
  echo "clean system: $*" >&2
  exit 1
}
# Runs a command inside the new system with a limit.
inside() { timeout --kill-after=10 "$step_limit" chroot "$root" "$@"; }
# Runs apt-get inside with its output kept for a failure's message.
apt_inside() {
  inside apt-get "$@" >"$scratch/apt.log" 2>&1 || {
    tail -n 30 "$scratch/apt.log" >&2
    fail "apt-get $* failed"
  }
}
started=$SECONDS

# --- a minimal Debian 12 -------------------------------------------------------
timeout --kill-after=10 "$step_limit" debootstrap --variant=minbase --cache-dir="$cache/debs" \
  "$suite" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 || {
  tail -n 20 "$scratch/debootstrap.log" >&2
  fail "debootstrap did not make a $suite system"
}
echo "clean system: a minimal Debian $(cat "$root/etc/debian_version") made in $((SECONDS - started)) s"

# No service of an installed package starts inside the scratch system.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
# The machine's devices, and its X sockets for the program's window; slaves,
# so that unmounting them here leaves the machine's own mounts alone.
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"

# --- the package, with its dependencies from Debian --------------------------
cp "$package" "$root/tmp/"
export DEBIAN_FRONTEND=noninteractive
apt_inside update
apt_inside install -y --no-install-recommends "/tmp/$(basename "$package")"
echo "clean system: $(basename "$package") installed with $(grep -c '^Setting up' "$scratch/apt.log") packages"

# dpkg's record of the package's files against what is on disk.
problems=$(inside dpkg --verify "$name") || fail "dpkg --verify failed"
[[ -z "$problems" ]] || fail "the installed files differ from the package's: $problems"
missing=$(inside ldd /usr/bin/pestrel | grep "not found" || true)
[[ -z "$missing" ]] || fail "libraries the package does not depend on: $missing"
bash "$here/../xvfb/desktop_check.sh" "$root/usr"

# The class's statistics folder: root's, group users, writable by the group,
# new files taking its group, sticky (no pupil may swap the records folder
# for one of their own); its records folder the same. Owners are compared
# by number, since the names are the new system's, not this machine's.
folder=/var/lib/vanto
users=$(inside getent group users | cut -d: -f3)
records=$folder/records
class_folder_is_intact() {
  [[ $(stat -c '%u:%g %a' "$root$folder") == "0:$users 3775" ]] &&
    [[ $(stat -c '%u:%g %a' "$root$records") == "0:$users 3775" ]]
}
class_folder_is_intact || fail "$folder is $(stat -c '%u:%g %a' "$root$folder") and $records $(stat -c '%u:%g %a' "$root$records"), not root:users ($users) 3775 and 3775"

# --- a pupil plays ---------------------------------------------------------
inside useradd --create-home --groups users pupil
uid=$(inside id -u pupil)
gid=$(inside id -g pupil)
# The scripted run starts this in place of the program: the installed
# program inside the new system, as the pupil, with only what a desktop
# session would give it. exec keeps the process id the run watches.
launcher="$scratch/pestrel-in-clean-system"
cat >"$launcher" <<LAUNCHER
#!/bin/sh
exec chroot --userspec=$uid:$gid --groups=$users "$root" /usr/bin/env -i \\
  DISPLAY="\$DISPLAY" HOME=/home/pupil USER=pupil LANG=C.UTF-8 \\
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy /usr/bin/pestrel
LAUNCHER
chmod +x "$launcher"
PESTREL_XVFB_STATISTICS_FOLDER="$root$folder" \
  timeout --kill-after=10 "$step_limit" bash "$here/../xvfb/scripted_run.sh" "$launcher"

workbook="$root$folder/Игра «Пестрель».xls"
[[ $(stat -c '%u:%g' "$workbook") == "$uid:$users" ]] ||
  fail "the class's workbook belongs to $(stat -c '%u:%g' "$workbook"), not the pupil ($uid) and users ($users)"
# The pupil's run is a record of the pupil's own in the class's records, and
# the teacher's program finds it there.
runs=("$root$records"/*.run)
[[ -f ${runs[0]} && $(stat -c '%u:%g %a' "${runs[0]}") == "$uid:$users 644" ]] ||
  fail "no record of the pupil's run in $records: $(ls -la "$root$records")"
inside useradd --create-home teacher
timeout --kill-after=10 "$step_limit" \
  chroot --userspec="$(inside id -u teacher):$(inside id -g teacher)" "$root" /usr/bin/env -i \
  HOME=/home/teacher LANG=C.UTF-8 /usr/bin/pestrel-statistics --output /home/teacher/class.xls \
  >"$scratch/statistics.log" 2>&1 ||
  fail "pestrel-statistics failed: $(cat "$scratch/statistics.log")"
grep -q 'ss:Name="Класс"' "$root/home/teacher/class.xls" && grep -q '<Worksheet ss:Name="[^К]' "$root/home/teacher/class.xls" ||
  fail "the teacher's workbook lacks the class sheet or the pupil's: $(cat "$scratch/statistics.log")"

# --- removed, then purged; the statistics stay ------------------------------
apt_inside remove -y "$name"
[[ ! -e "$root/usr/bin/pestrel" ]] || fail "/usr/bin/pestrel is still there after removal"
[[ -s "$workbook" && -f ${runs[0]} ]] || fail "removing the package took the class's workbook or records"
# apt no longer knows a local package once it is removed; dpkg purges it.
inside dpkg --purge "$name" >"$scratch/apt.log" 2>&1 || fail "dpkg --purge $name failed: $(tail -n 5 "$scratch/apt.log")"
[[ -z $(inside dpkg-query -W -f='${db:Status-Abbrev}' "$name" 2>/dev/null) ]] ||
  fail "dpkg still knows $name after the purge"
class_folder_is_intact && [[ -s "$workbook" && -f ${runs[0]} ]] || fail "purging the package changed $folder, its workbook or its records"

# --- installed again over the folder as earlier versions made it ---------------
# Those made it 2775, not sticky: the package's script makes it sticky, and
# leaves what it holds as it was.
chmod 2775 "$root$folder"
apt_inside install -y --no-install-recommends "/tmp/$(basename "$package")"
class_folder_is_intact && [[ -s "$workbook" && -f ${runs[0]} ]] ||
  fail "installed over a 2775 $folder, it is $(stat -c '%u:%g %a' "$root$folder") (records $(stat -c '%u:%g %a' "$root$records")), not root:users ($users) 3775, or its runs are gone"
# A folder an administrator gave other rights keeps them.
chmod 2770 "$root$folder"
inside dpkg-reconfigure "$name" >"$scratch/apt.log" 2>&1 || fail "dpkg-reconfigure $name failed: $(tail -n 5 "$scratch/apt.log")"
[[ $(stat -c '%a' "$root$folder") == 2770 ]] || fail "configuring the package again changed the administrator's 2770 $folder to $(stat -c '%a' "$root$folder")"
chmod 3775 "$root$folder"

echo "clean system: installed, played by a pupil of the group users, removed and purged with the class's workbook kept, installed again over a 2775 class folder made sticky, in $((SECONDS - started)) s"
