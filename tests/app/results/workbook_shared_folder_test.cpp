// The statistics file in a folder the whole class shares: programs that save
// it in turns keep each other's rows, a save waits for the lock and says why
// when it fails, nothing is written through a planted link, and what a
// killed save left behind is cleared away.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/results/SaveProblem.h"
#include "app/results/WorkbookFile.h"
#include "app/results/WorkbookLock.h"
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

// Holds the workbook's lock as another program would, through a descriptor
// of its own.
class HeldLock {
 public:
  explicit HeldLock(const fs::path& workbook)
      : fd_(::open(LockFilePath(workbook).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664)) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &whole), 0) << std::strerror(errno);
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
};

class SharedFolderTest : public StatisticsTest {
 protected:
  std::unique_ptr<StatisticsWorkbook> Open(const char16_t* pupil) {
    auto workbook = std::make_unique<StatisticsWorkbook>(StatisticsPath(), pupil);
    workbook->SetLockWait(std::chrono::milliseconds(0));
    return workbook;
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
  // The own path typed into Save As merges too rather than copying.
  Record(*second, u"second-2");
  ASSERT_TRUE(second->Save(StatisticsPath()));
  const std::string written = ReadFile(StatisticsFile());
  ASSERT_TRUE(first->Save()) << "nothing new: the file is only read";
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

// Guards against a save that writes while another program is in the middle
// of its own, and against the rows of a save that could not wait being lost.
TEST_F(SharedFolderTest, WhileAnotherProgramHoldsTheLockTheSaveFailsAndTheNextOneWritesTheRows) {
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  {
    const HeldLock otherProgram(StatisticsFile());
    EXPECT_FALSE(workbook->Save());
    EXPECT_EQ(workbook->SaveProblem(), kBusy);
    EXPECT_FALSE(fs::exists(StatisticsFile()));
  }
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("cannot lock"));
  Record(*workbook, u"2");
  ASSERT_TRUE(workbook->Save());
  EXPECT_EQ(workbook->SaveProblem(), u"");
  EXPECT_THAT(RowsOnDisk(u"Аня"), ElementsAre(Row{u"run", u"1"}, Row{u"run", u"2"}));
}

// Guards against writing this program's rows over a file that became
// unreadable after it was opened, and against losing them with it.
TEST_F(SharedFolderTest, AFileDamagedSinceOpeningIsMovedAsideAndTheRowsWrittenToANewOne) {
  {
    const auto earlier = Open(u"Аня");
    Record(*earlier, u"earlier");
    ASSERT_TRUE(earlier->Save());
  }
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"now");
  const std::string damaged = ReadFile(TestData("truncated.xls"));
  WriteFile(StatisticsFile(), damaged);

  ASSERT_TRUE(workbook->Save());
  EXPECT_EQ(ReadFile(StatisticsFile().native() + ".unreadable-2000-01-01-00-00-00"), damaged);
  EXPECT_THAT(RowsOnDisk(u"Аня"), ElementsAre(Row{u"run", u"now"}));
  ASSERT_EQ(DebugLines().size(), 1u);
  EXPECT_THAT(platform::Utf16ToUtf8(DebugLines()[0]), HasSubstr("is unreadable ("));
}

struct PlantedLinkCase {
  const char* label;
  bool atLockFile;  // else at the workbook

  friend void PrintTo(const PlantedLinkCase& c, std::ostream* out) { *out << c.label; }
};

class PlantedLinkTest : public SharedFolderTest,
                        public ::testing::WithParamInterface<PlantedLinkCase> {};

INSTANTIATE_TEST_SUITE_P(Places, PlantedLinkTest,
                         ::testing::Values(PlantedLinkCase{"AtTheWorkbook", false},
                                           PlantedLinkCase{"AtTheLockFile", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Guards against another user of the shared folder making the program
// write, create or lock a file of the pupil's account through a link.
TEST_P(PlantedLinkTest, IsLeftUntouchedAndTheSaveFailsWithTheReason) {
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  const fs::path victim = Scratch() / "victim.txt";
  WriteFile(victim, "the pupil's own file");
  const fs::path place = GetParam().atLockFile ? LockFilePath(StatisticsFile()) : StatisticsFile();
  fs::create_symlink(victim, place);

  EXPECT_FALSE(workbook->Save());
  EXPECT_EQ(workbook->SaveProblem(), kNotAFile);
  EXPECT_EQ(fs::read_symlink(place), victim);
  EXPECT_EQ(ReadFile(victim), "the pupil's own file");
  // A link to nowhere is not followed to create its target either.
  fs::remove(victim);
  EXPECT_FALSE(workbook->Save());
  EXPECT_FALSE(fs::exists(victim));

  // Once the link is gone the row that waited is saved.
  fs::remove(place);
  ASSERT_TRUE(workbook->Save());
  EXPECT_THAT(RowsOnDisk(u"Аня"), ElementsAre(Row{u"run", u"1"}));
}

// Guards against a save that takes its lock on something planted in the lock
// file's place that is not a file.
TEST_F(SharedFolderTest, APipeInTheLockFilesPlaceFailsTheSave) {
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  ASSERT_EQ(::mkfifo(LockFilePath(StatisticsFile()).c_str(), 0666), 0);
  EXPECT_FALSE(workbook->Save());
  EXPECT_EQ(workbook->SaveProblem(), kNotAFile);
  EXPECT_FALSE(fs::exists(StatisticsFile()));
}

// Guards against a folder that fills with the halves of killed saves, and
// against removing the file of a save that may still be under way.
TEST_F(SharedFolderTest, StaleTemporariesOfKilledSavesAreRemovedByTheNextSave) {
  const pid_t gone = ::fork();
  if (gone == 0) std::_Exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string prefix = "." + StatisticsFile().filename().native() + ".saving-";
  const std::string ofGone = prefix + std::to_string(gone) + "-0";
  const std::string ofLiving = prefix + std::to_string(::getppid()) + "-0";
  const std::string ofLivingButOld = prefix + std::to_string(::getppid()) + "-1";
  const std::string ofAnotherFile = ".other.xls.saving-" + std::to_string(gone) + "-0";
  for (const std::string& name : {ofGone, ofLiving, ofLivingButOld, ofAnotherFile}) {
    WriteFile(Folder() / name, "half");
  }
  // Two minutes old: a save lasts seconds at most.
  const timespec old[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (Folder() / ofLivingButOld).c_str(), old, 0), 0);

  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  ASSERT_TRUE(workbook->Save());
  EXPECT_THAT(Entries(Folder()),
              UnorderedElementsAre(LockFilePath(StatisticsFile()).filename(), ofAnotherFile,
                                   ofLiving, StatisticsFile().filename()));
}

// Guards against a file the next pupil's account cannot save: a strict
// umask must not take the group's write permission from what the program
// creates in the shared folder.
TEST_F(SharedFolderTest, TheFilesItCreatesAreGroupWritableUnderAStrictUmask) {
  const mode_t saved = ::umask(077);
  const auto workbook = Open(u"Аня");
  Record(*workbook, u"1");
  const bool savedOk = workbook->Save();
  ::umask(saved);
  ASSERT_TRUE(savedOk);
  for (const fs::path& file : {StatisticsFile(), LockFilePath(StatisticsFile())}) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u) << file;
  }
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
