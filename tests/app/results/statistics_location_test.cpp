// Where the statistics file lives: the machine-wide folder when it is fit
// for the whole class, else the user's own, which is made when missing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

// Sets or clears an environment variable for one test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class StatisticsLocationTest : public ::testing::Test {
 protected:
  fs::path Home() const { return folder_.path() / "home"; }
  TemporaryFolder folder_;
  // Absent unless a test makes it.
  const fs::path machineFolder_ = folder_.path() / "var" / "lib" / "vanto";
  const ScopedMachineStatisticsFolder machineFolderInUse_{machineFolder_};
};

TEST_F(StatisticsLocationTest, IsInTheXdgDataFolderWhichIsMadeWithItsParents) {
  const fs::path data = folder_.path() / "not" / "there";
  const ScopedEnvironment xdg("XDG_DATA_HOME", data.native());
  EXPECT_EQ(ToPath(StatisticsFilePath(kWindowTitle)), data / "VANTO" / "Игра «Пестрель».xls");
  EXPECT_TRUE(fs::is_directory(data / "VANTO"));
}

TEST_F(StatisticsLocationTest, IsUnderTheHomeWhenTheXdgFolderIsUnsetEmptyOrRelative) {
  const ScopedEnvironment home("HOME", Home().native());
  for (const std::optional<std::string>& xdg :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/data")}) {
    const ScopedEnvironment setting("XDG_DATA_HOME", xdg);
    EXPECT_EQ(ToPath(StatisticsFilePath(kWindowTitle)),
              Home() / ".local" / "share" / "VANTO" / "Игра «Пестрель».xls");
  }
  // A data folder made here is private to its user, as XDG asks.
  EXPECT_EQ(fs::status(Home() / ".local" / "share").permissions() & fs::perms::mask,
            fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

TEST_F(StatisticsLocationTest, FallsBackToTheCurrentFolderWhenTheFolderCannotBeMade) {
  const fs::path data = folder_.path() / "data";
  fs::create_directory(data);
  WriteFile(data / "VANTO", "a file in the way");
  const ScopedEnvironment xdg("XDG_DATA_HOME", data.native());
  EXPECT_EQ(StatisticsFilePath(kWindowTitle), u"Игра «Пестрель».xls");
  EXPECT_EQ(ReadFile(data / "VANTO"), "a file in the way");
}

// Another local user may own whatever a symbolic link in the machine
// folder's place points at, and a folder this user cannot write would lose
// every run: in both cases, and with no folder or a file there, the pupil's
// runs go to the user's own folder, and nothing is made in the machine
// folder's place.
TEST_F(StatisticsLocationTest, TheMachineFolderIsTakenOnlyWhenItIsAWritableFolderOfItsOwn) {
  const fs::path data = folder_.path() / "data";
  const ScopedEnvironment xdg("XDG_DATA_HOME", data.native());
  const fs::path elsewhere = folder_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directories(machineFolder_.parent_path());
  // Run as root, the tests would otherwise write into a read-only folder.
  const WithoutPermissionOverride asOrdinaryUser;
  struct Case {
    const char* what;
    std::function<void()> make;
    bool taken;
  };
  const Case cases[] = {
      {"a folder of the users' group, set-group-id",
       [&] {
         fs::create_directory(machineFolder_);
         ::chmod(machineFolder_.c_str(), 02775);
       },
       true},
      {"nothing", [] {}, false},
      {"a read-only folder",
       [&] {
         fs::create_directory(machineFolder_);
         ::chmod(machineFolder_.c_str(), 0555);
       },
       false},
      {"a file", [&] { WriteFile(machineFolder_, "not a folder"); }, false},
      {"a symbolic link to a writable folder",
       [&] { fs::create_directory_symlink(elsewhere, machineFolder_); }, false},
      {"a symbolic link to nowhere",
       [&] { fs::create_directory_symlink(folder_.path() / "nowhere", machineFolder_); }, false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    row.make();
    const fs::file_type before = fs::symlink_status(machineFolder_).type();
    const fs::path expected = row.taken ? machineFolder_ : data / "VANTO";
    EXPECT_EQ(ToPath(StatisticsFilePath(kWindowTitle)), expected / "Игра «Пестрель».xls");
    EXPECT_EQ(fs::symlink_status(machineFolder_).type(), before);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(fs::exists(folder_.path() / "nowhere"));
    ::chmod(machineFolder_.c_str(), 0755);
    fs::remove(machineFolder_);
  }
}

}  // namespace
}  // namespace results::testing
