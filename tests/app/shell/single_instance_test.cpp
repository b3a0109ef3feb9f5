// One copy of the program per user session: a second copy in the same
// session stops before it opens a window or reads the statistics, while
// pupils in other sessions of the machine, sharing its machine-wide
// workbook, each run their own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "app/shell/SingleInstance.h"
#include "tests/app/shell/shell_fixture.h"
#include "tests/platform/window/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;

constexpr char kLockName[] = ".Игра «Пестрель».xls.running";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether nobody holds a lock on the file at `path`: a lock taken through
// another open of it would refuse this one.
bool Unlocked(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

class SingleInstance : public ::testing::Test {
 protected:
  // A session's runtime folder, private as the login manager makes it.
  fs::path Session(const std::string& name) const {
    const fs::path folder = dataHome.MakeFolder("run-" + name);
    ::chmod(folder.c_str(), 0700);
    return folder;
  }
  void EnterSession(const fs::path& runtime) {
    environment.Set("XDG_RUNTIME_DIR", runtime.native());
  }
  fs::path StatisticsFile() const { return dataHome.folder / "VANTO" / "Игра «Пестрель».xls"; }

  ScopedDataHome dataHome;
  platform::testing::ScopedEnvironment environment;
};

// A lock shared by the whole machine would stop every pupil but the first;
// one not held within a session would let a double click start two copies.
TEST_F(SingleInstance, TheSecondCopyOfASessionWaitsForTheFirstAndOtherSessionsRun) {
  // The sessions share the machine-wide folder: the lock must stay out of it.
  fs::create_directories(dataHome.machineFolder);
  const fs::path session = Session("a");
  EnterSession(session);
  {
    shell::SingleInstanceLock first(kProgramTitle);
    EXPECT_FALSE(first.HeldElsewhere());
    EXPECT_EQ(first.Problem(), "");
    EXPECT_EQ(fs::path(first.Path()), session / kLockName);
    shell::SingleInstanceLock second(kProgramTitle);
    EXPECT_TRUE(second.HeldElsewhere());
    // Another exercise of the series is not held back.
    shell::SingleInstanceLock other(u"Другое упражнение");
    EXPECT_FALSE(other.HeldElsewhere());

    EnterSession(Session("b"));
    shell::SingleInstanceLock otherSession(kProgramTitle);
    EXPECT_FALSE(otherSession.HeldElsewhere());
    EXPECT_EQ(otherSession.Problem(), "");
    EnterSession(session);
  }
  shell::SingleInstanceLock after(kProgramTitle);
  EXPECT_FALSE(after.HeldElsewhere());
  EXPECT_TRUE(fs::is_empty(dataHome.machineFolder));
}

// A session without a usable runtime folder keeps its lock in the user's
// own statistics folder, never in the machine-wide one every session shares.
TEST_F(SingleInstance, WithoutARuntimeFolderTheLockIsInTheUsersOwnFolder) {
  fs::create_directories(dataHome.machineFolder);
  for (const std::optional<std::string>& runtime :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/run"),
        std::optional<std::string>((dataHome.folder / "not-there").native())}) {
    SCOPED_TRACE(runtime.value_or("(unset)"));
    environment.Set("XDG_RUNTIME_DIR", runtime);
    shell::SingleInstanceLock first(kProgramTitle);
    EXPECT_FALSE(first.HeldElsewhere());
    EXPECT_EQ(fs::path(first.Path()), dataHome.folder / "VANTO" / kLockName);
    EXPECT_TRUE(shell::SingleInstanceLock(kProgramTitle).HeldElsewhere());
  }
  EXPECT_TRUE(fs::is_empty(dataHome.machineFolder));
}

// A lock file made mode 0600 (a umask of 077 did that too) could not even be
// opened by another account that meets it; flock needs only read access.
TEST_F(SingleInstance, TheLockFileIsReadableByAllWhateverTheUmask) {
  EnterSession(Session("a"));
  const mode_t previous = ::umask(077);
  const shell::SingleInstanceLock lock(kProgramTitle);
  ::umask(previous);
  ASSERT_FALSE(lock.HeldElsewhere());
  EXPECT_EQ(fs::status(lock.Path()).permissions(), static_cast<fs::perms>(0644));
}

// Something planted in the lock file's place is neither followed, locked,
// created nor waited on: the copy runs without the guard and says why.
TEST_F(SingleInstance, APlantedLinkFolderOrPipeIsLeftAloneAndTheCopyRuns) {
  const fs::path session = Session("a");
  EnterSession(session);
  const fs::path lockFile = session / kLockName;
  const fs::path target = dataHome.MakeFolder("elsewhere") / "someone's file";
  std::ofstream(target) << "kept";
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a symbolic link to a file", [&] { fs::create_symlink(target, lockFile); }},
      {"a symbolic link to nowhere",
       [&] { fs::create_symlink(target.parent_path() / "made through the link", lockFile); }},
      {"a folder", [&] { fs::create_directory(lockFile); }},
      {"a named pipe", [&] { ::mkfifo(lockFile.c_str(), 0644); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    row.plant();
    const fs::file_type planted = fs::symlink_status(lockFile).type();
    shell::SingleInstanceLock first(kProgramTitle);
    EXPECT_FALSE(first.HeldElsewhere());
    EXPECT_NE(first.Problem(), "");
    EXPECT_FALSE(shell::SingleInstanceLock(kProgramTitle).HeldElsewhere());
    EXPECT_EQ(fs::symlink_status(lockFile).type(), planted);
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_TRUE(Unlocked(target));
    EXPECT_FALSE(fs::exists(target.parent_path() / "made through the link"));
    fs::remove(lockFile);
  }
}

// The real program, started in a session of its own. It has no display, so
// a copy that gets past the lock stops at its window; the lock, taken before
// the window, has been decided by then. None reads the statistics file.
TEST_F(SingleInstance, TheProgramStopsOnlyWhenItsOwnSessionRunsACopy) {
  const fs::path running = Session("running");
  EnterSession(running);
  const shell::SingleInstanceLock held(kProgramTitle);
  ASSERT_FALSE(held.HeldElsewhere());
  fs::create_directories(StatisticsFile().parent_path());
  std::ofstream(StatisticsFile()) << "not a workbook";
  const fs::path elsewhere = dataHome.MakeFolder("elsewhere") / "someone's file";
  std::ofstream(elsewhere) << "kept";

  const fs::path otherSession = Session("other");
  const fs::path plantedSession = Session("planted");
  fs::create_symlink(elsewhere, plantedSession / kLockName);
  struct Case {
    const char* what;
    fs::path session;
    bool stops;
    const char* says;
  };
  const Case cases[] = {
      {"the same session", running, true, "already running"},
      {"another session", otherSession, false, ""},
      {"a link in the lock's place", plantedSession, false, "runs without it"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 XDG_RUNTIME_DIR='" +
        row.session.native() + "' '" + PESTREL_EXECUTABLE + "' 2>&1";
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, child)) output += buffer;
    const int status = ::pclose(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) == 0, row.stops) << output;
    EXPECT_EQ(output.find("already running") != std::string::npos, row.stops) << output;
    EXPECT_NE(output.find(row.says), std::string::npos) << output;
    // Not read, so not set aside as unreadable either.
    EXPECT_EQ(ReadAll(StatisticsFile()), "not a workbook");
    EXPECT_EQ(std::distance(fs::directory_iterator(StatisticsFile().parent_path()),
                            fs::directory_iterator()),
              1);
  }
  // The copy of the other session took a lock of its own there; the link
  // was not written through.
  EXPECT_TRUE(fs::is_regular_file(otherSession / kLockName));
  EXPECT_EQ(ReadAll(elsewhere), "kept");
  EXPECT_TRUE(Unlocked(elsewhere));
}

}  // namespace
