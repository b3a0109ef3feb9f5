#pragma once
// One copy of an exercise per user session. A second copy started in the
// same session while the first runs (a child double-clicking the launcher
// twice) would record the same pupil's runs twice over, so it must stop
// before it opens a window or reads the workbook. Pupils in other sessions
// of the same machine, sharing the machine-wide workbook, each run their
// own copy: saving merges their rows.
//
// The lock is an advisory lock (flock) on a small hidden file named after
// the statistics file (".<file>.running": not the ".<file>.lock" that saves
// lock, which in the user's own folder lies beside it, and which a file
// system that turns flock into fcntl locks would make every save wait for),
// in the session's runtime folder ($XDG_RUNTIME_DIR,
// private to the session and emptied when it ends), or in the user's own
// statistics folder when the session has none. The system releases it when
// the process ends, however it ends, so a crashed copy never locks the next
// one out.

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

  // Another running copy holds the lock: this one must stop.
  bool HeldElsewhere() const { return heldElsewhere; }
  // Why no lock could be had at all (a read-only folder, a symbolic link or
  // a folder in the lock file's place), or empty when there is none. Such a
  // copy runs unguarded: better a program without the guard than none, and
  // a link is never followed to lock or create whatever it points at.
  const std::string& Problem() const { return problem; }
  // Where the lock lives.
  const std::string& Path() const { return path; }

 private:
  int fd = -1;
  bool heldElsewhere = false;
  std::string problem;
  std::string path;
};

}  // namespace shell
