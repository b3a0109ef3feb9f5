#include "app/shell/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/results/records/StatisticsLocation.h"
#include "engine/platform/text/Utf.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Readable by everyone who can reach the folder: flock needs no more than a
// descriptor open for reading, so another account meeting the file (a home
// or data folder shared between accounts) can still open it and lock it.
constexpr mode_t kLockFileMode = 0644;

// The session's runtime folder when it names one that exists (XDG asks to
// ignore a relative one), else the user's own statistics folder, never the
// machine-wide one, which every session shares. Empty: the current folder.
fs::path LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code error;
  if (runtime != nullptr && runtime[0] == '/' && fs::is_directory(runtime, error)) return runtime;
  return results::UserStatisticsFolder();
}

// Opens the lock file, creating it when missing, without following a
// symbolic link and without blocking on a pipe put in its place. Returns -1
// with `problem` set when that is not possible or it is no regular file.
int OpenLockFile(const std::string& path, std::string& problem) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  // O_EXCL fails on a symbolic link of that name instead of creating its target.
  int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kLockFileMode);
  if (fd >= 0) {
    ::fchmod(fd, kLockFileMode);  // whatever the umask took away
  } else if (errno == EEXIST) {
    fd = ::open(path.c_str(), kFlags);
  }
  if (fd < 0) {
    problem = errno == ELOOP ? "a symbolic link is in its place" : std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    problem = "it is not a regular file";
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock(std::u16string_view windowTitle) {
  // Appended rather than "." + name: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
  const std::string lockName =
      std::string(".")
          .append(platform::Utf16ToUtf8(results::StatisticsFileName(windowTitle)))
          .append(".running");
  path = (LockFolder() / lockName).string();
  fd = OpenLockFile(path, problem);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
  heldElsewhere = errno == EWOULDBLOCK;
  if (!heldElsewhere) problem = std::strerror(errno);
  ::close(fd);
  fd = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd >= 0) ::close(fd);
}

}  // namespace shell
