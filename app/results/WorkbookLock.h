#pragma once

#include <chrono>
#include <filesystem>
#include <variant>

#include "app/results/WorkbookFile.h"

namespace results {

// The lock under which a program merges its rows into the statistics file,
// so that two programs finishing at the same moment (in two sessions of one
// machine, or on two machines that share the folder) save one after the
// other and each keeps what the other wrote.
//
// It is an exclusive fcntl record lock on the empty file ".<file name>.lock"
// beside the workbook: such locks hold across machines on NFSv4 and SMB
// mounts, and the kernel lets go of them when their process dies, so a
// killed program never leaves the file locked. The lock file itself stays
// for good; removing it would let two programs lock two different files.
class WorkbookLock {
 public:
  // Locks the workbook at `workbook`, trying again until `wait` has passed
  // (a zero wait tries once). The lock file is created when missing,
  // readable by all and writable by the owner and the group whatever the
  // umask, so that every pupil's account can lock it. Fails, with nothing
  // held:
  //  - with EAGAIN when another program holds the lock all that time;
  //  - with NotAFileError() when a symbolic link or anything but a regular
  //    file is in the lock file's place (it is never opened through);
  //  - with the system's error when the lock file cannot be created or
  //    opened for writing (a read-only folder, a missing one).
  static std::variant<WorkbookLock, FileFailure> Take(const std::filesystem::path& workbook,
                                                      std::chrono::milliseconds wait);

  // Unlocks.
  ~WorkbookLock();
  WorkbookLock(WorkbookLock&& other) noexcept;
  WorkbookLock& operator=(WorkbookLock&&) = delete;
  WorkbookLock(const WorkbookLock&) = delete;
  WorkbookLock& operator=(const WorkbookLock&) = delete;

 private:
  explicit WorkbookLock(int fd) : fd_(fd) {}

  int fd_;  // the open lock file, which holds the lock while it is open
};

// ".<file name>.lock" in the workbook's folder.
std::filesystem::path LockFilePath(const std::filesystem::path& workbook);

}  // namespace results
