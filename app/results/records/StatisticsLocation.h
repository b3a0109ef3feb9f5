#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace results {

// Where the statistics of this program live: one file per exercise, named
// after the window's title. A class shares one workbook when the machine
// has the series' machine-wide folder (/var/lib/vanto, made by installation
// and perhaps the mount point of the school's shared folder) and this user
// may write there. Otherwise each user keeps their own, in the folder
// "VANTO" of their data folder: $XDG_DATA_HOME when it holds an absolute
// path, else ~/.local/share ($HOME, else the account's home directory).

// The per-user statistics folder, created together with any missing parent
// when it does not exist yet (a data folder created here gets mode 0700, as
// the XDG rules ask). Returns an empty path when there is no home to start
// from or the folder cannot be made (a file of that name is in the way, a
// read-only home).
std::filesystem::path UserStatisticsFolder();

// The machine-wide folder when it is a real directory (not a symbolic link
// to one) that this user may write into; else the per-user folder as above.
// The machine-wide folder is never created here. Empty when neither is
// available: the statistics file then lands in the current folder. Asking
// may wait as long as a share mounted there does not answer: the program
// asks on the statistics session's delivery thread, never on the window's.
std::filesystem::path StatisticsFolder();

// The folder whose records the teacher reads: the machine-wide folder when
// it is a real directory (not a symbolic link, which the program refuses
// too) this user may read, else the per-user folder as above.
std::filesystem::path ReadableStatisticsFolder();

// The statistics file's own name: windowTitle + ".xls".
std::u16string StatisticsFileName(std::u16string_view windowTitle);

// The statistics folder followed by "/" + the file's name, or only the
// name when no folder is available. A per-user folder is created as above.
std::u16string StatisticsFilePath(std::u16string_view windowTitle);

// For tests only: puts `folder` in place of /var/lib/vanto while it lives,
// so that no test reads or writes the machine's real shared folder. Tests
// that want the per-user folder point it at a path that does not exist.
class ScopedMachineStatisticsFolder {
 public:
  explicit ScopedMachineStatisticsFolder(std::filesystem::path folder);
  ~ScopedMachineStatisticsFolder();
  ScopedMachineStatisticsFolder(const ScopedMachineStatisticsFolder&) = delete;
  ScopedMachineStatisticsFolder& operator=(const ScopedMachineStatisticsFolder&) = delete;

 private:
  std::filesystem::path previous;
};

}  // namespace results
