/*
 * Decides whether a folder is meant to be a mount point and, if it is, whether it is mounted now.
 * A folder counts as meant when the fstab file lists it as a mount point, or when a mount or
 * automount unit names it by escaped unit name or by a Where= line; only then is mountinfo
 * searched. Every comparison uses Normal and the names from NamesOf. CheckShareMount without
 * tables copies any tables that ScopedMountTables installed, under the mutex they share.
 */
#include "app/results/records/ShareMount.h"

#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

namespace results {

namespace fs = std::filesystem;

namespace {

std::mutex tablesMutex;
std::optional<MountTables>& TestTables() {
  static std::optional<MountTables> tables;
  return tables;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// "/var/lib/vanto/" and "/var//lib/./vanto" are "/var/lib/vanto".
std::string Normal(const fs::path& path) {
  std::string normal = path.lexically_normal().native();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// The ways the folder may be written in a table: as given, and with the
// folder above it resolved (/var a link to elsewhere), without looking into
// the folder itself, which would mount an automount point.
std::vector<std::string> NamesOf(const fs::path& folder) {
  // The first name is the absolute, normalized path. The second is added only when canonicalizing
  // the parent changes it; on any error from canonical, only the first is used.
  std::vector<std::string> names = {Normal(fs::absolute(folder))};
  std::error_code error;
  const fs::path normal = names.front();
  const fs::path parent = fs::canonical(normal.parent_path(), error);
  if (!error && normal.has_filename()) {
    const std::string resolved = Normal(parent / normal.filename());
    if (resolved != names.front()) names.push_back(resolved);
  }
  return names;
}

bool Names(const std::vector<std::string>& names, const std::string& escapedField) {
  // Only absolute fields can name a folder, so swap entries, whose second field is "none" or
  // "swap", never match.
  if (escapedField.empty() || escapedField.front() != '/') return false;
  const std::string field = Normal(UnescapeMountPath(escapedField));
  for (const std::string& name : names) {
    if (name == field) return true;
  }
  return false;
}

// The fields of a table's line, split at blanks.
std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

bool FstabNames(const fs::path& fstab, const std::vector<std::string>& names) {
  std::ifstream in(fstab);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> fields = Fields(line);
    // A line needs a device and a mount point; a missing fstab yields no lines and so false.
    if (fields.size() < 2 || fields[0].starts_with('#')) continue;
    if (Names(names, fields[1])) return true;
  }
  return false;
}

// Whether a line "Where=<path>" of a unit file names the folder.
bool UnitWhereNames(const fs::path& unit, const std::vector<std::string>& names) {
  std::ifstream in(unit);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    // Leading blanks are allowed; trailing blanks and a carriage return are trimmed before
    // comparing.
    if (start == std::string::npos || line.compare(start, 6, "Where=") != 0) continue;
    std::string where = line.substr(start + 6);
    while (!where.empty() && (where.back() == ' ' || where.back() == '\t' || where.back() == '\r'))
      where.pop_back();
    if (Names(names, where)) return true;
  }
  return false;
}

bool IsMasked(const fs::path& unit) {
  std::error_code error;
  return fs::is_symlink(unit, error) && fs::read_symlink(unit, error) == "/dev/null";
}

// The first unit of `folder` in the unit folders, by name or by Where=. A
// unit masked in a folder read earlier hides the same name in later ones,
// as systemd's order of its folders has it.
std::string UnitFor(const std::vector<fs::path>& unitFolders,
                    const std::vector<std::string>& names) {
  // Both a mount and an automount unit name are tried for each of the folder's names.
  std::vector<std::string> unitNames;
  for (const std::string& name : names) {
    const std::string escaped = EscapedUnitName(name);
    unitNames.push_back(escaped + ".mount");
    unitNames.push_back(escaped + ".automount");
  }
  std::set<std::string> masked;
  for (const fs::path& unitFolder : unitFolders) {
    for (const std::string& unitName : unitNames) {
      const fs::path unit = unitFolder / unitName;
      std::error_code error;
      // A name masked by an earlier folder is skipped. symlink_status checks the link itself, so a
      // masking link is found without following it.
      if (masked.contains(unitName) || !fs::exists(fs::symlink_status(unit, error))) continue;
      if (!IsMasked(unit)) return unit.native();
      masked.insert(unitName);
    }
    std::error_code error;
    // Then each unit in this folder is read for a Where= naming the folder. Masks met here hide
    // same-named units in later folders, and a listing error ends the scan of this folder.
    for (fs::directory_iterator it(unitFolder, error), end; !error && it != end; it.increment(error)) {
      const fs::path& unit = it->path();
      const std::string extension = unit.extension().native();
      if (extension != ".mount" && extension != ".automount") continue;
      if (IsMasked(unit)) {
        masked.insert(unit.filename().native());
      } else if (!masked.contains(unit.filename().native()) && UnitWhereNames(unit, names)) {
        return unit.native();
      }
    }
  }
  return {};
}

bool Mounted(const fs::path& mountinfo, const std::vector<std::string>& names) {
  std::ifstream in(mountinfo);
  for (std::string line; std::getline(in, line);) {
    // id, parent, major:minor, root, mount point, ...
    const std::vector<std::string> fields = Fields(line);
    // The mount point is the fifth field, escaped the same way as fstab fields.
    if (fields.size() >= 5 && Names(names, fields[4])) return true;
  }
  return false;
}

}  // namespace

std::string UnescapeMountPath(std::string_view field) {
  std::string path;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Decodes a backslash followed by three octal digits into one byte and copies anything else,
    // so "/mnt/a\040b" becomes "/mnt/a b".
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) &&
        IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
      path += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                (field[i + 3] - '0'));
      i += 3;
    } else {
      path += field[i];
    }
  }
  return path;
}

std::string EscapedUnitName(const fs::path& folder) {
  std::string path = Normal(folder);
  std::size_t first = path.find_first_not_of('/');
  // A path made of slashes only, the root, is named "-".
  if (first == std::string::npos) return "-";
  path.erase(0, first);
  std::string name;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // Dots are kept except as the first character; every other byte, "-" included, becomes \x and
    // two hex digits, so "/mnt/my-share" becomes "mnt-my\x2dshare".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ':' || c == '_' || (c == '.' && i != 0);
    if (c == '/') {
      // Each run of slashes becomes a single "-", and none is added at the start.
      if (!name.empty() && name.back() != '-') name += '-';
    } else if (plain) {
      name += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      name += "\\x";
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  return name;
}

ShareMount CheckShareMount(const fs::path& folder) {
  MountTables tables;
  {
    const std::lock_guard lock(tablesMutex);
    // The tables are copied under the lock, so a ScopedMountTables that ends during the check
    // cannot change them.
    if (TestTables()) tables = *TestTables();
  }
  return CheckShareMount(folder, tables);
}

ShareMount CheckShareMount(const fs::path& folder, const MountTables& tables) {
  ShareMount share;
  // An empty folder gets the ShareMount as constructed, without any table being read.
  if (folder.empty()) return share;
  const std::vector<std::string> names = NamesOf(folder);
  // The fstab takes precedence: when it lists the folder, the unit folders are not searched, and
  // meantBy names the fstab file.
  if (FstabNames(tables.fstab, names)) {
    share.meantBy = tables.fstab.native();
  } else {
    share.meantBy = UnitFor(tables.unitFolders, names);
  }
  share.meantToBeMounted = !share.meantBy.empty();
  // mounted is looked up only for a folder that is meant to be mounted.
  if (share.meantToBeMounted) share.mounted = Mounted(tables.mountinfo, names);
  return share;
}

// Installs tables for CheckShareMount until destruction, which puts back the tables held before,
// or default tables when there were none.
ScopedMountTables::ScopedMountTables(MountTables tables) {
  const std::lock_guard lock(tablesMutex);
  previous_ = TestTables().value_or(MountTables{});
  TestTables() = std::move(tables);
}

ScopedMountTables::~ScopedMountTables() {
  const std::lock_guard lock(tablesMutex);
  TestTables() = std::move(previous_);
}

}  // namespace results
