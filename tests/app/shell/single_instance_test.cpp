// One copy of the program at a time: a second copy stops before it opens a
// window or reads the statistics.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ShellSingleInstance.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

TEST(SingleInstance, TheSecondLockWaitsForTheFirstToGo) {
  ScopedDataHome dataHome;
  {
    shell::SingleInstanceLock first(kProgramTitle);
    EXPECT_FALSE(first.HeldElsewhere());
    // Beside the statistics file, hidden.
    EXPECT_EQ(std::filesystem::path(first.Path()).parent_path(), dataHome.folder / "VANTO");
    EXPECT_EQ(std::filesystem::path(first.Path()).filename().string()[0], '.');
    shell::SingleInstanceLock second(kProgramTitle);
    EXPECT_TRUE(second.HeldElsewhere());
    // Another exercise of the series is not held back.
    shell::SingleInstanceLock other(u"Другое упражнение");
    EXPECT_FALSE(other.HeldElsewhere());
  }
  shell::SingleInstanceLock after(kProgramTitle);
  EXPECT_FALSE(after.HeldElsewhere());
}

// The real program, started while the lock is held: it must stop at once,
// with no window (it would need a display) and without touching the
// statistics file.
TEST(SingleInstance, ASecondCopyOfTheProgramStopsBeforeItsWindowAndTheWorkbook) {
  ScopedDataHome dataHome;
  shell::SingleInstanceLock running(kProgramTitle);
  ASSERT_FALSE(running.HeldElsewhere());
  const std::filesystem::path statistics = dataHome.folder / "VANTO" / "Игра «Пестрель».xls";
  std::ofstream(statistics) << "not a workbook";
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '") +
                              PESTREL_EXECUTABLE + "' 2>&1";
  FILE* child = ::popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, child)) output += buffer;
  const int status = ::pclose(child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("already running"), std::string::npos) << output;
  // Not read, so not set aside as unreadable either.
  std::ifstream in(statistics);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "not a workbook");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dataHome.folder / "VANTO"),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
