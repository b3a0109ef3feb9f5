#pragma once
// Whether the class folder is a share that is not there. A school mounts its
// shared folder on the class folder (/var/lib/vanto); when the server was
// down at boot, nothing is mounted and the folder underneath is an empty
// local one. Runs written there would be hidden from the teacher for good
// once the share is mounted over them, so while the share is missing the
// runs stay in each pupil's outbox, and go when it is back.
//
// The class folder is meant to be a mount when
//  - a line of the file system table names it as its mount point, or
//  - a systemd .mount or .automount unit for it exists, found by its
//    escaped name (/var/lib/vanto: var-lib-vanto.mount) or by its Where=
//    line; a unit masked (a link to /dev/null) does not count.
// It is mounted when the mount table of this process has a mount point equal
// to it, whatever is mounted: an automount point not yet used shows autofs
// there, and the first look into the folder mounts the share.
// Paths in both tables escape a space, a tab, a newline and a backslash as
// \040, \011, \012 and \134.

#include <filesystem>
#include <string>
#include <vector>

namespace results {

// The files the check reads; the system's by default, fixtures in tests.
struct MountTables {
  std::filesystem::path fstab = "/etc/fstab";
  std::filesystem::path mountinfo = "/proc/self/mountinfo";
  std::vector<std::filesystem::path> unitFolders = {"/etc/systemd/system", "/run/systemd/system",
                                                    "/usr/lib/systemd/system",
                                                    "/lib/systemd/system"};
};

struct ShareMount {
  bool meantToBeMounted = false;
  bool mounted = false;
  std::string meantBy;  // what says so: the fstab's path or the unit's, for the debug line

  // A share that should be at the folder and is not: deliver nothing there.
  bool Missing() const { return meantToBeMounted && !mounted; }
};

// The state of `folder` by `tables` (by default those ScopedMountTables set,
// else the system's). The folder itself is never looked into.
ShareMount CheckShareMount(const std::filesystem::path& folder);
ShareMount CheckShareMount(const std::filesystem::path& folder, const MountTables& tables);

// The path with the \ooo escapes of the mount tables undone.
std::string UnescapeMountPath(std::string_view field);

// The name systemd gives the unit of a mount point: "/var/lib/vanto" is
// "var-lib-vanto", "/" is "-"; bytes other than letters, digits, ':', '_'
// and '.' (and a leading '.') become \xNN.
std::string EscapedUnitName(const std::filesystem::path& folder);

// For tests: every CheckShareMount without tables reads `tables` while one
// lives, so that sessions can be shown a share that is not mounted.
class ScopedMountTables {
 public:
  explicit ScopedMountTables(MountTables tables);
  ~ScopedMountTables();
  ScopedMountTables(const ScopedMountTables&) = delete;
  ScopedMountTables& operator=(const ScopedMountTables&) = delete;

 private:
  MountTables previous_;
};

}  // namespace results
