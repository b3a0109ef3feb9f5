#include "app/results/WorkbookLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

namespace results {

namespace fs = std::filesystem;

namespace {

// How often a held lock is asked for again: often enough that a save of a
// few milliseconds does not keep the next one waiting much longer.
constexpr std::chrono::milliseconds kRetryInterval{20};

FileFailure LockFailure(const fs::path& lockFile, std::error_code error) {
  return FileFailure{"lock", lockFile, error};
}

std::error_code SystemError(int error) { return std::error_code(error, std::generic_category()); }

// Opens the lock file for writing (which an fcntl write lock needs),
// creating it group-writable when it is missing, never through a link.
// Returns the descriptor, or -1 with errno set.
int OpenLockFile(const fs::path& lockFile) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(lockFile.c_str(), kFlags | O_CREAT | O_EXCL, 0664);
  if (fd >= 0) {
    ::fchmod(fd, 0664);  // the umask took its share at the creation
    return fd;
  }
  if (errno != EEXIST) return -1;
  return ::open(lockFile.c_str(), kFlags);
}

// One try at the lock: 0, or the error. The lock belongs to the open file
// (F_OFD_SETLK), so that it conflicts with any other open of the same file,
// in this process too; a kernel without such locks gets a process lock.
int TryLock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
  if (errno == EINVAL && ::fcntl(fd, F_SETLK, &whole) == 0) return 0;
  // Both EAGAIN and EACCES mean that someone else holds it.
  return errno == EACCES ? EAGAIN : errno;
}

}  // namespace

fs::path LockFilePath(const fs::path& workbook) {
  return workbook.parent_path() / ("." + workbook.filename().native() + ".lock");
}

std::variant<WorkbookLock, FileFailure> WorkbookLock::Take(const fs::path& workbook,
                                                           std::chrono::milliseconds wait) {
  const fs::path lockFile = LockFilePath(workbook);
  const int fd = OpenLockFile(lockFile);
  if (fd < 0) {
    const int error = errno;
    return LockFailure(lockFile, error == ELOOP ? NotAFileError() : SystemError(error));
  }
  WorkbookLock lock(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return LockFailure(lockFile, SystemError(errno));
  if (!S_ISREG(info.st_mode)) return LockFailure(lockFile, NotAFileError());

  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const int error = TryLock(fd);
    if (error == 0) return lock;
    if (error != EAGAIN && error != EINTR) return LockFailure(lockFile, SystemError(error));
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return LockFailure(lockFile, SystemError(EAGAIN));
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kRetryInterval, deadline - now));
  }
}

WorkbookLock::~WorkbookLock() {
  if (fd_ >= 0) ::close(fd_);
}

WorkbookLock::WorkbookLock(WorkbookLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

}  // namespace results
