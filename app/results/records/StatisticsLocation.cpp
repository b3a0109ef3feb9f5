#include "app/results/records/StatisticsLocation.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

// The folder under the data folder that holds the statistics of the series.
constexpr char kSeriesFolder[] = "VANTO";

// The series' machine-wide folder; tests put a folder of their own here.
fs::path& MachineFolder() {
  static fs::path folder = "/var/lib/vanto";
  return folder;
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return {};
}

// XDG asks to ignore a relative $XDG_DATA_HOME, as if it were unset.
fs::path DataFolder() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return dataHome;
  const fs::path home = HomeFolder();
  if (home.empty()) return {};
  return home / ".local" / "share";
}

bool EnsureFolder(const fs::path& folder, bool isPrivateDataFolder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  if (!fs::create_directories(folder, error) && !fs::is_directory(folder, error)) return false;
  if (isPrivateDataFolder) ::chmod(folder.c_str(), 0700);
  return true;
}

// Whether the machine-wide folder is a directory of its own, not a symbolic
// link someone put in its place, and this user may create files in it.
bool IsUsableMachineFolder(const fs::path& folder, int access = W_OK | X_OK) {
  // With O_PATH and O_NOFOLLOW a symbolic link is opened as itself, which
  // O_DIRECTORY then refuses.
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // "." of the descriptor is the very folder just opened. AT_EACCESS asks
  // with the effective ids, the ones files will be created with.
  const bool writable = ::faccessat(fd, ".", access, AT_EACCESS) == 0;
  ::close(fd);
  return writable;
}

}  // namespace

fs::path UserStatisticsFolder() {
  const fs::path data = DataFolder();
  if (data.empty() || !EnsureFolder(data, true)) return {};
  const fs::path folder = data / kSeriesFolder;
  if (!EnsureFolder(folder, false)) return {};
  return folder;
}

fs::path StatisticsFolder() {
  if (IsUsableMachineFolder(MachineFolder())) return MachineFolder();
  return UserStatisticsFolder();
}

fs::path ReadableStatisticsFolder() {
  if (IsUsableMachineFolder(MachineFolder(), R_OK | X_OK)) return MachineFolder();
  return UserStatisticsFolder();
}

std::u16string StatisticsFileName(std::u16string_view windowTitle) {
  return std::u16string(windowTitle) + u".xls";
}

std::u16string StatisticsFilePath(std::u16string_view windowTitle) {
  const std::u16string name = StatisticsFileName(windowTitle);
  const fs::path folder = StatisticsFolder();
  if (folder.empty()) return name;
  return platform::Utf8ToUtf16(folder.native()) + u"/" + name;
}

ScopedMachineStatisticsFolder::ScopedMachineStatisticsFolder(fs::path folder)
    : previous(std::exchange(MachineFolder(), std::move(folder))) {}

ScopedMachineStatisticsFolder::~ScopedMachineStatisticsFolder() {
  MachineFolder() = std::move(previous);
}

}  // namespace results
