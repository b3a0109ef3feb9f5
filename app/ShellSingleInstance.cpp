/*
 * Keeps one copy of an exercise running per statistics folder. The constructor builds a hidden
 * lock-file name from the statistics file, for example "stats.xls" gives ".stats.xls.lock", and
 * takes an exclusive non-blocking flock on it. The open descriptor keeps the lock until the
 * destructor closes it.
 */
#include "app/ShellSingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "app/results/StatisticsLocation.h"
#include "engine/platform/text/Utf.h"

namespace shell {

SingleInstanceLock::SingleInstanceLock(std::u16string_view windowTitle) {
  const std::filesystem::path statistics =
      platform::Utf16ToUtf8(results::StatisticsFilePath(windowTitle));
  const std::filesystem::path folder = statistics.parent_path();
  // Appended rather than "." + name: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
  const std::string lockName =
      std::string(".").append(statistics.filename().string()).append(".lock");
  path = (folder / lockName).string();
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  // Only EWOULDBLOCK, meaning another copy holds the lock, sets heldElsewhere. Any other failure
  // leaves it false, and fd -1 means the destructor closes nothing.
  heldElsewhere = errno == EWOULDBLOCK;
  ::close(fd);
  fd = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd >= 0) ::close(fd);
}

}  // namespace shell
