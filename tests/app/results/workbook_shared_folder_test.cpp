// The statistics file in a folder the whole class shares: programs that save
// in turns keep each other's rows without any lock, nothing is written
// through a planted link, and what a killed save left behind is cleared
// away.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/results/endscreen/SaveProblem.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/WorkbookView.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Row = std::vector<std::u16string>;

constexpr char16_t kBusy[] = u"Статистика не сохранена: файл занят другой программой";
constexpr char16_t kNotAFile[] = u"Статистика не сохранена: на месте файла лежит не файл";

class SharedFolderTest : public StatisticsTest {
 protected:
  std::unique_ptr<StatisticsWorkbook> Open(const char16_t* pupil) {
    return std::make_unique<StatisticsWorkbook>(StatisticsPath(), pupil);
  }
  // One run recorded as a single row whose value names it.
  static void Record(StatisticsWorkbook& workbook, const char16_t* run) {
    workbook.AddRow(u"run", run, kStringType);
  }
  std::vector<Row> RowsOnDisk(const char16_t* pupil) const {
    return StatisticsWorkbook(StatisticsPath(), pupil).Rows();
  }
  fs::path Folder() const { return StatisticsFile().parent_path(); }
};

struct TwoProgramsCase {
  const char* label;
  const char16_t* first;
  const char16_t* second;

  friend void PrintTo(const TwoProgramsCase& c, std::ostream* out) { *out << c.label; }
};

class TwoProgramsTest : public SharedFolderTest,
                        public ::testing::WithParamInterface<TwoProgramsCase> {};

INSTANTIATE_TEST_SUITE_P(Pupils, TwoProgramsTest,
                         ::testing::Values(TwoProgramsCase{"DifferentPupils", u"Аня", u"Борис"},
                                           TwoProgramsCase{"OnePupil", u"Аня", u"Аня"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Guards against the last writer's document replacing the file: both
// programs read the file before either saved, and each save must keep what
// the other wrote, and write its own rows once, however often it saves.
TEST_P(TwoProgramsTest, SavingInTurnsKeepsEveryRowOnce) {
  const auto first = Open(GetParam().first);
  const auto second = Open(GetParam().second);
  Record(*first, u"first-1");
  ASSERT_TRUE(first->Save());
  Record(*second, u"second-1");
  ASSERT_TRUE(second->Save());
  Record(*first, u"first-2");
  ASSERT_TRUE(first->Save());
  // The own path typed into Save As records too rather than copying.
  Record(*second, u"second-2");
  ASSERT_TRUE(second->Save(StatisticsPath()));
  const std::string written = ReadFile(StatisticsFile());
  ASSERT_TRUE(first->Save()) << "nothing new: the view is only read";
  EXPECT_EQ(ReadFile(StatisticsFile()), written);

  const Row f1{u"run", u"first-1"}, f2{u"run", u"first-2"};
  const Row s1{u"run", u"second-1"}, s2{u"run", u"second-2"};
  if (std::u16string_view(GetParam().first) == GetParam().second) {
    EXPECT_THAT(RowsOnDisk(GetParam().first), ElementsAre(f1, s1, f2, s2));
  } else {
    EXPECT_THAT(RowsOnDisk(GetParam().first), ElementsAre(f1, f2));
    EXPECT_THAT(RowsOnDisk(GetParam().second), ElementsAre(s1, s2));
  }
  // After a save, a workbook shows what the file holds (for Print and Save
  // As), not only what it wrote itself.
  EXPECT_EQ(first->Rows(), RowsOnDisk(GetParam().first));
  EXPECT_EQ(second->Rows(), RowsOnDisk(GetParam().second));
  EXPECT_THAT(DebugLines(), IsEmpty());
}

// Guards against writing this program's rows over a view a crash or another
// machine cut short after it was opened, and against losing anything with
// it: the view is built again from the records, which hold every run, and
// no copy is kept of a file that held nothing else.
TEST_F(SharedFolderTest, AViewCutShortSinceOpeningIsBuiltAgainFromTheRecords) {
  {
    const auto earlier = Open(u"Аня");
    Record(*earlier, u"earlier");
    ASSERT_TRUE(earlier->Save());
  }
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"now");
  const std::string view = ReadFile(StatisticsFile());
  WriteFile(StatisticsFile(), view.substr(0, view.size() / 2));

  ASSERT_TRUE(workbook->Save());
  EXPECT_THAT(RowsOnDisk(u"Аня"), ElementsAre(Row{u"run", u"earlier"}, Row{u"run", u"now"}));
  EXPECT_THAT(Entries(Folder()),
              UnorderedElementsAre(ViewIndexPath(StatisticsFile()).filename(),
                                   ViewImportMarkerPath(StatisticsFile()).filename(), "records",
                                   StatisticsFile().filename()))
      << "a view holds nothing the records do not";
  EXPECT_THAT(DebugLines(), IsEmpty());
}

enum class LinkPlace { kWorkbook, kIndex, kRecordsFolder };

struct PlantedLinkCase {
  const char* label;
  LinkPlace place;

  friend void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.label; }
};

class PlantedLinkTest : public SharedFolderTest,
                        public ::testing::WithParamInterface<PlantedLinkCase> {};

INSTANTIATE_TEST_SUITE_P(Places, PlantedLinkTest,
                         ::testing::Values(PlantedLinkCase{"AtTheWorkbook", LinkPlace::kWorkbook},
                                           PlantedLinkCase{"AtTheIndex", LinkPlace::kIndex},
                                           PlantedLinkCase{"AtTheRecordsFolder",
                                                           LinkPlace::kRecordsFolder}),
                         [](const auto& info) { return std::string(info.param.label); });

// Guards against another user of the shared folder making the program
// write or create a file of the pupil's account through a link. Only a link
// in the records folder's place keeps the run from being recorded.
TEST_P(PlantedLinkTest, IsLeftUntouchedAndNothingIsWrittenThroughIt) {
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  const fs::path victim = Scratch() / "victim";
  const bool atRecords = GetParam().place == LinkPlace::kRecordsFolder;
  if (atRecords) {
    fs::create_directory(victim);
  } else {
    WriteFile(victim, "the pupil's own file");
  }
  const fs::path place = GetParam().place == LinkPlace::kWorkbook ? StatisticsFile()
                         : atRecords                              ? Folder() / "records"
                                                                  : ViewIndexPath(StatisticsFile());
  fs::create_symlink(victim, place);

  EXPECT_EQ(workbook->Save(), !atRecords);
  EXPECT_EQ(workbook->SaveProblem(), atRecords ? kNotAFile : u"");
  EXPECT_EQ(fs::read_symlink(place), victim);
  if (atRecords) {
    EXPECT_THAT(Entries(victim), IsEmpty());
  } else {
    EXPECT_EQ(ReadFile(victim), "the pupil's own file");
  }
  // A link to nowhere is not followed to create its target either.
  fs::remove_all(victim);
  workbook->Save();
  EXPECT_FALSE(fs::exists(victim));

  // Once the link is gone the view (and the run that waited) is written.
  fs::remove(place);
  ASSERT_TRUE(workbook->Save());
  EXPECT_THAT(RowsOnDisk(u"Аня"), ElementsAre(Row{u"run", u"1"}));
}

// Guards against a folder that fills with the halves of killed saves, and
// against removing a file that a save on another machine may be writing
// (its process is not one of this machine's), or another account's.
TEST_F(SharedFolderTest, StaleTemporariesOfThisAccountsKilledSavesAreRemovedByTheNextSave) {
  const std::string prefix = "." + StatisticsFile().filename().native() + ".saving-";
  const std::string young = prefix + "1-0";
  const std::string old = prefix + "1-1";
  const std::string ofAnotherFile = ".other.xls.saving-1-0";
  for (const std::string& name : {young, old, ofAnotherFile}) WriteFile(Folder() / name, "half");
  // Twenty minutes old: a save lasts seconds at most.
  const timespec then[2] = {{std::time(nullptr) - 1200, 0}, {std::time(nullptr) - 1200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (Folder() / old).c_str(), then, 0), 0);
  ASSERT_EQ(::utimensat(AT_FDCWD, (Folder() / ofAnotherFile).c_str(), then, 0), 0);

  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  ASSERT_TRUE(workbook->Save());
  EXPECT_THAT(Entries(Folder()),
              UnorderedElementsAre(ViewIndexPath(StatisticsFile()).filename(),
                                   ViewImportMarkerPath(StatisticsFile()).filename(), ofAnotherFile,
                                   young, "records", StatisticsFile().filename()));
}

// Guards against a view the next pupil's account cannot replace, and
// records anyone could change: a strict umask must not take the group's
// write permission from the shared files, nor the sticky bit from the
// records folder.
TEST_F(SharedFolderTest, TheFilesItCreatesHaveTheirModesUnderAStrictUmask) {
  const mode_t saved = ::umask(077);
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  const bool savedOk = workbook->Save();
  ::umask(saved);
  ASSERT_TRUE(savedOk);
  const fs::path records = Folder() / "records";
  std::vector<std::pair<fs::path, mode_t>> expected = {
      {StatisticsFile(), 0664}, {ViewIndexPath(StatisticsFile()), 0664}, {records, 03775}};
  for (const auto& entry : fs::directory_iterator(records))
    expected.emplace_back(entry.path(), 0644);
  ASSERT_EQ(expected.size(), 4u);
  for (const auto& [file, mode] : expected) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << file;
  }
}

// Guards against a records folder another program finds half made: under a
// strict umask it would be 0700 until its maker set its mode, refusing every
// other account's records meanwhile (and for good had the maker been killed
// in between). Programs start at the same moment, each making the folder of
// the round, and each must find it with its whole mode.
TEST_F(SharedFolderTest, ProgramsMakingTheRecordsFolderAtOnceEachFindItWhole) {
  constexpr int kPrograms = 4;
  constexpr int kRounds = 200;
  auto* round = static_cast<std::atomic<int>*>(::mmap(nullptr, sizeof(std::atomic<int>),
                                                      PROT_READ | PROT_WRITE,
                                                      MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(round, MAP_FAILED);
  new (round) std::atomic<int>(-1);
  const auto folderOf = [this](int r) { return Folder() / ("class-" + std::to_string(r)); };
  for (int r = 0; r < kRounds; ++r) fs::create_directory(folderOf(r));
  std::vector<pid_t> programs;
  for (int program = 0; program < kPrograms; ++program) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::umask(077);
      for (int r = 0; r < kRounds; ++r) {
        while (round->load() < r) {
        }
        const fs::path records = folderOf(r) / "records";
        struct stat info {};
        if (PrepareRecordsFolder(records) || ::stat(records.c_str(), &info) != 0) std::_Exit(1);
        if ((info.st_mode & 07777) != 03775) std::_Exit(2);
      }
      std::_Exit(0);
    }
    programs.push_back(child);
  }
  for (int r = 0; r < kRounds; ++r) {
    round->store(r);
    std::this_thread::yield();
  }
  for (const pid_t program : programs) {
    int status = 0;
    ::waitpid(program, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a program found the records folder "
        << (WEXITSTATUS(status) == 2 ? "without its mode" : "missing");
  }
  for (int r = 0; r < kRounds; ++r) {
    EXPECT_THAT(Entries(folderOf(r)), ElementsAre("records")) << "nothing half made is left";
  }
  ::munmap(round, sizeof(std::atomic<int>));
}

TEST(SaveProblemTest, SaysWhyInWordsATeacherKnows) {
  const std::u16string noSpace = u"Статистика не сохранена: нет места на диске";
  const std::u16string noRight = u"Статистика не сохранена: нет права записи в папку";
  const std::u16string other = u"Статистика не сохранена: ошибка записи";
  const std::vector<std::pair<std::error_code, std::u16string>> cases = {
      {std::error_code(ENOSPC, std::generic_category()), noSpace},
      {std::error_code(EDQUOT, std::generic_category()), noSpace},
      {std::error_code(EFBIG, std::generic_category()), noSpace},
      {std::error_code(EROFS, std::generic_category()), noRight},
      {std::error_code(EACCES, std::generic_category()), noRight},
      {std::error_code(EPERM, std::generic_category()), noRight},
      {std::error_code(EISDIR, std::generic_category()), kNotAFile},
      {std::error_code(ELOOP, std::generic_category()), kNotAFile},
      {NotAFileError(), kNotAFile},
      {std::error_code(EAGAIN, std::generic_category()), kBusy},
      {std::error_code(EIO, std::generic_category()), other},
      {std::error_code(ENOENT, std::generic_category()), other},
  };
  for (const auto& [error, line] : cases) {
    EXPECT_EQ(SaveProblemLine(error), line) << error.message();
  }
}

}  // namespace
}  // namespace results::testing
