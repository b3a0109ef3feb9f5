// Saves that cannot happen: each one fails without ending the program,
// without touching the old file, and with the run kept for a later try.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class StatisticsSaveTest : public StatisticsTest {
 protected:
  // A file from an earlier run, and the workbook of the current one with a
  // row the file does not have yet.
  void SetUp() override {
    {
      StatisticsWorkbook earlier(StatisticsPath(), u"Аня");
      RecordFinishedRun(earlier, 1, 30);
      ASSERT_TRUE(earlier.Save());
    }
    old_ = ReadFile(StatisticsFile());
    oldEntries_ = Entries(Folder());
    workbook_ = std::make_unique<StatisticsWorkbook>(StatisticsPath(), u"Аня");
    RecordStart(*workbook_);
  }

  fs::path Folder() const { return StatisticsFile().parent_path(); }
  fs::path Records() const { return Folder() / "records"; }

  // The old file is as it was and nothing else appeared beside it or
  // among the records.
  void ExpectOldFileUntouched() const {
    EXPECT_EQ(ReadFile(StatisticsFile()), old_);
    EXPECT_EQ(Entries(Folder()), oldEntries_);
    EXPECT_EQ(Entries(Records()).size(), 1u);
  }

  // The document still holds the new row: it reaches a file that can be
  // written.
  void ExpectDocumentKept() {
    const fs::path elsewhere = Scratch() / "copy.xls";
    ASSERT_TRUE(workbook_->Save(platform::Utf8ToUtf16(elsewhere.native())));
    EXPECT_EQ(StatisticsWorkbook(platform::Utf8ToUtf16(elsewhere.native()), u"Аня").Rows().size(),
              5u);
  }

  std::string old_;
  std::vector<std::string> oldEntries_;
  std::unique_ptr<StatisticsWorkbook> workbook_;
};

TEST_F(StatisticsSaveTest, IntoAReadOnlyRecordsFolderFailsWithOneDebugLine) {
  ::chmod(Records().c_str(), 0555);
  {
    const WithoutPermissionOverride asOrdinaryUser;
    EXPECT_FALSE(workbook_->Save());
  }
  ::chmod(Records().c_str(), 03775);
  ExpectOldFileUntouched();
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("Permission denied"));
  EXPECT_EQ(workbook_->SaveProblem(), u"Статистика не сохранена: нет права записи в папку");
  ExpectDocumentKept();
  // The run is still unrecorded and is recorded at the next save.
  ASSERT_TRUE(workbook_->Save());
  EXPECT_EQ(workbook_->SaveProblem(), u"");
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 5u);
}

// The view's folder read-only: the run is recorded, and the view brought up
// to date once the folder may be written again.
TEST_F(StatisticsSaveTest, IntoAReadOnlyViewFolderRecordsTheRunAndLeavesTheView) {
  ::chmod(Folder().c_str(), 0555);
  {
    const WithoutPermissionOverride asOrdinaryUser;
    EXPECT_TRUE(workbook_->Save());
  }
  ::chmod(Folder().c_str(), 0755);
  EXPECT_EQ(ReadFile(StatisticsFile()), old_);
  EXPECT_EQ(Entries(Records()).size(), 2u);
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("Permission denied"));
  ASSERT_TRUE(workbook_->Save());
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 5u);
}

// A view made read-only (or restored as root's 0644) holds nothing the
// records do not: it is replaced like any other, not written in place.
TEST_F(StatisticsSaveTest, OverAViewMadeReadOnlyTheNewViewTakesItsPlace) {
  ::chmod(StatisticsFile().c_str(), 0444);
  {
    const WithoutPermissionOverride asOrdinaryUser;
    EXPECT_TRUE(workbook_->Save());
  }
  EXPECT_THAT(DebugLines(), ::testing::IsEmpty());
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 5u);
}

TEST_F(StatisticsSaveTest, OnAFullDiskFailsAndRemovesItsHalfWrittenFile) {
  {
    const FileSizeLimit diskNearlyFull(100);
    EXPECT_FALSE(workbook_->Save());
  }
  ExpectOldFileUntouched();
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("cannot write"));
  EXPECT_EQ(workbook_->SaveProblem(), u"Статистика не сохранена: нет места на диске");
  EXPECT_THAT(Entries(Records()), ::testing::SizeIs(1u)) << "no half-written record is left";
  // Once there is room again the same workbook saves in full.
  ASSERT_TRUE(workbook_->Save());
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 5u);
}

TEST_F(StatisticsSaveTest, CutOffBeforeTheRenameLeavesTheOldFileWhole) {
  // The process dies inside the write of the new content, as it would in a
  // crash or a power cut; the old file must come through whole.
  // Forked, so that the child saves over this very file.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        const FileSizeLimit killedWhenFull(100, /*killed=*/true);
        workbook_->Save();
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(ReadFile(StatisticsFile()), old_);
  EXPECT_THAT(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows(), ::testing::SizeIs(4))
      << "the file still reads as the earlier run's";
}

struct TargetCase {
  const char* name;
  const char* relativePath;  // under the scratch folder

  friend void PrintTo(const TargetCase& target, std::ostream* out) { *out << target.name; }
};

class StatisticsSaveAsTest : public StatisticsSaveTest,
                             public ::testing::WithParamInterface<TargetCase> {};

INSTANTIATE_TEST_SUITE_P(StatisticsTargets, StatisticsSaveAsTest,
                         ::testing::Values(TargetCase{"MissingFolder", "no/such/folder/copy.xls"},
                                           TargetCase{"AFolder", "folder"},
                                           TargetCase{"AFolderWithSlash", "folder/"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StatisticsSaveAsTest, ToATargetThatCannotBeAFileFailsCleanly) {
  fs::create_directory(Scratch() / "folder");
  const std::vector<std::string> scratchBefore = Entries(Scratch());
  const fs::path target = Scratch() / GetParam().relativePath;
  EXPECT_FALSE(workbook_->Save(platform::Utf8ToUtf16(target.native())));
  EXPECT_EQ(Entries(Scratch()), scratchBefore);
  EXPECT_TRUE(fs::is_empty(Scratch() / "folder"));
  EXPECT_EQ(DebugLines().size(), 1u);
  ExpectOldFileUntouched();
  ExpectDocumentKept();
}

TEST_F(StatisticsSaveTest, ElsewhereLeavesTheWorkbooksOwnPathAndFile) {
  const std::u16string copy = platform::Utf8ToUtf16((Scratch() / "copy.xls").native());
  ASSERT_TRUE(workbook_->Save(copy));
  EXPECT_EQ(workbook_->GetPath(), StatisticsPath());
  ExpectOldFileUntouched();
  ASSERT_TRUE(workbook_->Save());
  EXPECT_EQ(ReadFile(StatisticsFile()), ReadFile(ToPath(copy)));
}

TEST_F(StatisticsSaveTest, TheViewIsReadableByAllAndTheRecordsByAllButTheirWriter) {
  // A view any account of the class may replace, and records nobody but
  // their writer may change.
  ::chmod(StatisticsFile().c_str(), 0640);
  ASSERT_TRUE(workbook_->Save());
  EXPECT_EQ(fs::status(StatisticsFile()).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::group_write | fs::perms::others_read);
  for (const auto& entry : fs::directory_iterator(Records())) {
    EXPECT_EQ(entry.status().permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 5u);
}

TEST_F(StatisticsSaveTest, ElsewhereThroughALinkKeepsTheLinkAndTheLinkedFilesPermissions) {
  // A copy the teacher keeps elsewhere behind a link stays linked. (The
  // workbook's own file is never written through a link: see
  // workbook_shared_folder_test.)
  const fs::path real = Scratch() / "kept-elsewhere.xls";
  const fs::path link = Scratch() / "copy.xls";
  WriteFile(real, "old copy");
  ::chmod(real.c_str(), 0664);
  fs::create_symlink(real, link);
  ASSERT_TRUE(workbook_->Save(platform::Utf8ToUtf16(link.native())));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::group_write | fs::perms::others_read);
  EXPECT_EQ(StatisticsWorkbook(platform::Utf8ToUtf16(real.native()), u"Аня").Rows().size(), 5u);
}

}  // namespace
}  // namespace results::testing
