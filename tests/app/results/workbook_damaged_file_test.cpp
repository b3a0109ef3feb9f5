// A statistics file the workbook cannot use is never read into the document;
// a damaged one is kept aside under a new name before the view built from
// the records takes its place, and one that cannot be read (a read error)
// is no damaged one and stays as it is.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class WorkbookDamagedFileTest : public StatisticsTest,
                                public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    // What the entities of some fixtures reach for lies beside the file,
    // watched so that the test learns if anything so much as opens it.
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch_, 0);
    for (const char* secret : {"secret.txt", "secret.dtd"}) {
      const fs::path path = StatisticsFile().parent_path() / secret;
      fs::copy_file(TestData(secret), path);
      ASSERT_GE(::inotify_add_watch(watch_, path.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
  }
  void TearDown() override { ::close(watch_); }

  bool SecretsTouched() const {
    char events[4096];
    return ::read(watch_, events, sizeof events) > 0;
  }

 private:
  int watch_ = -1;
};

INSTANTIATE_TEST_SUITE_P(WorkbookFixtures, WorkbookDamagedFileTest,
                         ::testing::Values("truncated.xls", "external-entity.xls",
                                           "external-entity-absolute.xls", "external-dtd.xls",
                                           "parameter-entity.xls", "document-type.xls",
                                           "entity-expansion.xls", "other-root.xls",
                                           "binary-spreadsheet.xls", "unknown-xml-version.xls"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '-');
                           return name;
                         });

TEST_P(WorkbookDamagedFileTest, IsReadAsNothingThenKeptAsideWhenTheViewTakesItsPlace) {
  const std::string damaged = ReadFile(TestData(GetParam()));
  WriteFile(StatisticsFile(), damaged);

  StatisticsWorkbook workbook(StatisticsPath(), u"Аня");
  EXPECT_FALSE(SecretsTouched()) << "the parser opened a file the workbook refers to";
  EXPECT_EQ(ReadFile(StatisticsFile()), damaged) << "opening changes no file";
  EXPECT_THAT(workbook.Rows(), IsEmpty()) << "nothing of the damaged file is read";
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("is unreadable ("))
      << "and says what was wrong";

  // Perhaps a workbook of the earlier version that lost its end: its bytes
  // are kept before the view built from the records takes its place.
  RecordFinishedRun(workbook, 0, 5);
  ASSERT_TRUE(workbook.Save());
  const fs::path aside = StatisticsFile().native() + ".unreadable-2000-01-01-00-00-05";
  EXPECT_EQ(ReadFile(aside), damaged);
  const std::string saved = ReadFile(StatisticsFile());
  EXPECT_THAT(saved, Not(HasSubstr("SECRET-MARKER")));
  EXPECT_THAT(saved, Not(HasSubstr("root:")));
  EXPECT_THAT(saved, Not(HasSubstr("DOCTYPE")));
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 4u);
  EXPECT_FALSE(SecretsTouched());
}

using WorkbookUnreadableFileTest = WorkbookDamagedFileTest;

// A file this account may not read for a moment (or a share that answers
// EIO or ESTALE) is no damaged file: it stays where and as it is, and the
// run is recorded all the same.
TEST_F(WorkbookUnreadableFileTest, AFileNobodyMayReadIsLeftAsItIsAndTheRunIsRecorded) {
  const std::string good = ReadFile(TestData("teacher-edited.xls"));
  WriteFile(StatisticsFile(), good);
  ::chmod(StatisticsFile().c_str(), 0);
  {
    const WithoutPermissionOverride asOrdinaryUser;
    StatisticsWorkbook workbook(StatisticsPath(), u"Аня");
    EXPECT_THAT(workbook.Rows(), IsEmpty());
    RecordStart(workbook);
    EXPECT_TRUE(workbook.Save());
  }
  ::chmod(StatisticsFile().c_str(), 0644);
  EXPECT_EQ(ReadFile(StatisticsFile()), good);
  EXPECT_THAT(Entries(StatisticsFile().parent_path()),
              ElementsAre("records", "secret.dtd", "secret.txt", StatisticsFile().filename()))
      << "nothing was moved aside";
  EXPECT_EQ(Entries(StatisticsFile().parent_path() / "records").size(), 1u);
  ASSERT_EQ(DebugLines().size(), 2u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("Permission denied"));
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[1]), HasSubstr("left as it is"));
}

// Guards against a report that points the teacher at the wrong place of a
// hand-edited file: it names the line of the first error.
TEST_F(WorkbookUnreadableFileTest, TheReportNamesTheLineOfTheFirstError) {
  WriteFile(StatisticsFile(),
            "<?xml version=\"1.0\"?>\n<Workbook>\n\n\n<Row></Cell>\n</Workbook>\n");
  StatisticsWorkbook workbook(StatisticsPath(), u"Аня");
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("(line 5: "));
}

TEST_F(WorkbookUnreadableFileTest, AFolderInTheFilesPlaceIsLeftAloneAndTheRunRecorded) {
  fs::create_directory(StatisticsFile());
  WriteFile(StatisticsFile() / "inside.txt", "kept");
  StatisticsWorkbook workbook(StatisticsPath(), u"Аня");
  RecordStart(workbook);
  EXPECT_TRUE(workbook.Save());
  EXPECT_EQ(workbook.SaveProblem(), u"");
  EXPECT_EQ(ReadFile(StatisticsFile() / "inside.txt"), "kept");
  EXPECT_EQ(Entries(StatisticsFile().parent_path() / "records").size(), 1u);
  ASSERT_EQ(DebugLines().size(), 2u) << "one line at opening, one for the view left alone";
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[1]), HasSubstr("is not a file"));
}

TEST_F(WorkbookUnreadableFileTest, ADamagedFileThatCannotBeMovedAsideIsNeverOverwritten) {
  const std::string damaged = ReadFile(TestData("truncated.xls"));
  WriteFile(StatisticsFile(), damaged);
  const fs::path folder = StatisticsFile().parent_path();
  ::chmod(folder.c_str(), 0555);
  const WithoutPermissionOverride asOrdinaryUser;

  StatisticsWorkbook workbook(StatisticsPath(), u"Аня");
  RecordFinishedRun(workbook, 0, 5);
  // A read-only folder takes no record: the run stays with the workbook,
  // and the damaged file where it is.
  EXPECT_FALSE(workbook.Save());
  EXPECT_EQ(workbook.SaveProblem(), u"Статистика не сохранена: нет права записи в папку");
  EXPECT_EQ(ReadFile(StatisticsFile()), damaged);
  ::chmod(folder.c_str(), 0755);
  ASSERT_TRUE(workbook.Save());
  EXPECT_EQ(ReadFile(StatisticsFile().native() + ".unreadable-2000-01-01-00-00-05"), damaged);
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), 4u);
}

}  // namespace
}  // namespace results::testing
