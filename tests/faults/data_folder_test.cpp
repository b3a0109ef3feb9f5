// The data folder the statistics live in, read-only or gone: the workbook
// still opens, a save that cannot happen fails with one debug line and
// keeps the document, and nothing is written anywhere else.
//
// Already covered elsewhere: a data folder that does not exist yet is made
// with its parents, a file in the way of the statistics folder sends the
// file to the current folder (statistics_location_test); a read-only
// statistics folder, a read-only file, a full disk, a folder or a missing
// folder as the Save As target (workbook_save_test).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/app/results/StatisticsTestSupport.h"
#include "tests/platform/window/ScopedEnvironment.h"

namespace results::testing {
namespace {

using ::testing::HasSubstr;

class DataFolderTest : public StatisticsTest {
 protected:
  // Runs the test in a current folder of its own, as the program may be
  // started from anywhere.
  void SetUp() override {
    ASSERT_TRUE(fs::create_directory(Scratch() / "current"));
    previous_ = fs::current_path();
    fs::current_path(Scratch() / "current");
  }
  void TearDown() override { fs::current_path(previous_); }

  platform::testing::ScopedEnvironment environment_;

 private:
  fs::path previous_;
};

TEST_F(DataFolderTest, AReadOnlyDataHomeSendsTheFileToTheCurrentFolder) {
  const fs::path home = Scratch() / "locked";
  fs::create_directory(home);
  ::chmod(home.c_str(), 0555);
  environment_.Set("XDG_DATA_HOME", home.native());
  const WithoutPermissionOverride asOrdinaryUser;

  const std::u16string path = StatisticsFilePath(kWindowTitle);
  EXPECT_EQ(path, u"Игра «Пестрель».xls");
  EXPECT_TRUE(fs::is_empty(home));
  {
    StatisticsWorkbook workbook(path, u"Аня");
    RecordFinishedRun(workbook, 0, 20);
    ASSERT_TRUE(workbook.Save());
  }
  EXPECT_EQ(StatisticsWorkbook(path, u"Аня").Rows().size(), 4u);
  EXPECT_TRUE(fs::exists(Scratch() / "current" / "Игра «Пестрель».xls"));

  // And with the current folder read-only too, the run is lost but nothing
  // breaks: one line says why.
  fs::remove(Scratch() / "current" / "Игра «Пестрель».xls");
  fs::remove_all(Scratch() / "current" / "records");
  ::chmod((Scratch() / "current").c_str(), 0555);
  StatisticsWorkbook workbook(path, u"Аня");
  RecordStart(workbook);
  EXPECT_FALSE(workbook.Save());
  ::chmod((Scratch() / "current").c_str(), 0755);
  ASSERT_EQ(DebugLines().size(), 1u) << platform::Utf16ToUtf8(DebugLines().front());
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("Permission denied"));
}

TEST_F(DataFolderTest, AStatisticsFolderRemovedDuringTheRunFailsTheSaveAndKeepsTheDocument) {
  const std::u16string path = StatisticsPath();
  {
    StatisticsWorkbook earlier(path, u"Аня");
    RecordFinishedRun(earlier, 1, 30);
    ASSERT_TRUE(earlier.Save());
  }
  StatisticsWorkbook workbook(path, u"Аня");
  RecordFinishedRun(workbook, 2, 40);
  // (Asking for the path again would make the folder again.)
  const fs::path folder = ToPath(path).parent_path();
  fs::remove_all(folder);

  EXPECT_FALSE(workbook.Save());
  EXPECT_FALSE(fs::exists(folder)) << "nothing is made in its place";
  ASSERT_EQ(DebugLines().size(), 1u) << platform::Utf16ToUtf8(DebugLines().back());
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("No such file or directory"));
  // Both runs are still in the document: Save As reaches another folder.
  const fs::path copy = Scratch() / "copy.xls";
  ASSERT_TRUE(workbook.Save(platform::Utf8ToUtf16(copy.native())));
  EXPECT_EQ(StatisticsWorkbook(platform::Utf8ToUtf16(copy.native()), u"Аня").Rows().size(), 8u);
}

}  // namespace
}  // namespace results::testing
