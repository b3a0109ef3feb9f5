#pragma once
// One copy of an exercise at a time. A second copy started while the first
// runs (a child double-clicking the launcher twice) would read the
// statistics workbook, and the copy closed last would write it over the
// other's rows; so it must stop before it opens a window or reads the
// workbook.
//
// The lock is an advisory lock (flock) on a small file beside the
// statistics file it protects, hidden with a leading dot: a copy using
// another statistics folder is not held back. The system releases it when
// the process ends, however it ends, so a crashed copy never locks the
// next one out.

#include <string>
#include <string_view>

namespace shell {

class SingleInstanceLock {
 public:
  // Tries to take the lock of the exercise whose window is titled
  // `windowTitle`.
  explicit SingleInstanceLock(std::u16string_view windowTitle);
  // Releases the lock (the lock file stays: removing it would race with a
  // copy just starting).
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // Another running copy holds the lock: this one must stop. false too when
  // no lock file could be made at all (a read-only folder): better a
  // program without the guard than none.
  bool HeldElsewhere() const { return heldElsewhere; }
  // Where the lock lives.
  const std::string& Path() const { return path; }

 private:
  int fd = -1;
  bool heldElsewhere = false;
  std::string path;
};

}  // namespace shell
