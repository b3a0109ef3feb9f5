// The class's workbook as a view of the run records: hostile and broken
// files in the class's folder, a workbook a spreadsheet program saved over
// the view, and a workbook of the earlier version read into records once.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "app/results/WorkbookView.h"
#include "app/results/XercesSession.h"
#include "tests/app/results/SpreadsheetProgram.h"
#include "tests/app/results/StatisticsSessionSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAre;

// Holds a shared fcntl lock and a shared flock on every file of a folder
// tree from another process (another account when the test runs as root),
// until it is destroyed.
class ReadLocksElsewhere {
 public:
  explicit ReadLocksElsewhere(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(release_) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      if (::geteuid() == 0 && ::setgid(65534) == 0) (void)::setuid(65534);
      std::vector<int> held;
      std::error_code error;
      for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &lock);
        ::flock(fd, LOCK_SH | LOCK_NB);
        held.push_back(fd);
      }
      char byte = 1;
      (void)!::write(ready[1], &byte, 1);
      (void)!::read(release_[0], &byte, 1);
      std::_Exit(0);
    }
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~ReadLocksElsewhere() {
    char byte = 1;
    (void)!::write(release_[1], &byte, 1);
    ::waitpid(child_, nullptr, 0);
    ::close(release_[0]);
    ::close(release_[1]);
  }

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
};

struct HostileCase {
  const char* name;
  // Spoils the class's folder after a first run has been delivered.
  std::function<void(const fs::path& workbook, const fs::path& records)> spoil;
  // How many files of the records folder the teacher's builder skips.
  std::size_t skipped;
  // Whether the view can still be brought up to date.
  bool viewUpdated;

  friend void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }
};

void Nested(const fs::path& workbook) {
  std::string deep = "<?xml version=\"1.0\"?><Workbook>";
  for (int n = 0; n < 100'000; ++n) deep += "<a>";
  for (int n = 0; n < 100'000; ++n) deep += "</a>";
  WriteFile(workbook, deep + "</Workbook>");
}

const HostileCase kHostileCases[] = {
    {"WorkbookTruncatedToATerabyte",
     [](const fs::path& w, const fs::path&) { ASSERT_EQ(::truncate(w.c_str(), 1ll << 40), 0); }, 0,
     true},
    {"AHundredThousandNestedElements", [](const fs::path& w, const fs::path&) { Nested(w); }, 0,
     true},
    {"APipeInTheWorkbooksPlace",
     [](const fs::path& w, const fs::path&) {
       fs::remove(w);
       ASSERT_EQ(::mkfifo(w.c_str(), 0666), 0);
     },
     0, false},
    {"AFolderInTheWorkbooksPlace",
     [](const fs::path& w, const fs::path&) {
       fs::remove(w);
       fs::create_directory(w);
     },
     0, false},
    {"ALinkInTheWorkbooksPlace",
     [](const fs::path& w, const fs::path&) {
       fs::rename(w, w.native() + ".real");
       fs::create_symlink(w.native() + ".real", w);
     },
     0, false},
    {"AnotherUsersPrivateWorkbook",
     [](const fs::path& w, const fs::path&) {
       if (::geteuid() == 0) {
         ASSERT_EQ(::chown(w.c_str(), 65534, 65534), 0);
       }
       ::chmod(w.c_str(), 0600);
     },
     0, false},
    {"ARootOwnedReadOnlyWorkbook", [](const fs::path& w, const fs::path&) { ::chmod(w.c_str(), 0444); },
     0, true},
    {"HostileFilesAmongTheRecords",
     [](const fs::path&, const fs::path& r) {
       ASSERT_EQ(::mkfifo((r / "pipe.run").c_str(), 0666), 0);
       fs::create_directory(r / "folder.run");
       fs::create_symlink("/etc/passwd", r / "link.run");
       WriteFile(r / "huge.run", std::string(2 << 20, 'x'));
       WriteFile(r / "garbage.run", "pestrel-run 1\npupil\tЯ\n");
       WriteFile(r / "later.run", "pestrel-run 9\npupil\tЯ\nend\n");
     },
     6, true},
};

class HostileFilesTest : public ClassFolderTest,
                         public ::testing::WithParamInterface<HostileCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, HostileFilesTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// None of these may abort a process, and a run is always recorded and
// delivered; a read lock held by another account on every file changes
// nothing, since no lock is taken.
TEST_P(HostileFilesTest, TheRunIsRecordedAndDeliveredAndTheBuilderSaysWhatItSkipped) {
  {
    auto session = NewSession();
    RecordRun(*session, u"Аня", 1);
    session->WaitForDelivery();
    ASSERT_EQ(session->LastRunPlace(), StatisticsSession::RunPlace::kDelivered);
  }
  GetParam().spoil(Workbook(), Records());
  struct stat before {};
  ASSERT_EQ(::lstat(Workbook().c_str(), &before), 0);
  const ReadLocksElsewhere locks(ClassFolder());
  {
    const WithoutPermissionOverride asPupil;
    auto session = NewSession();
    RecordRun(*session, u"Аня", 2);
    session->WaitForDelivery();
    EXPECT_EQ(session->LastRunPlace(), StatisticsSession::RunPlace::kDelivered);
  }
  EXPECT_THAT(RecordNames(), SizeIs(2u + GetParam().skipped));
  const ClassWorkbook teachers = BuildClassWorkbook(Records(), kWindowTitle);
  EXPECT_EQ(teachers.runs, 2u);
  EXPECT_THAT(teachers.skipped, SizeIs(GetParam().skipped));

  struct stat after {};
  ASSERT_EQ(::lstat(Workbook().c_str(), &after), 0);
  if (GetParam().viewUpdated) {
    ASSERT_TRUE(S_ISREG(after.st_mode));
    EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1", u"2"));
  } else {
    EXPECT_EQ(after.st_ino, before.st_ino) << "what stood in the view's place is left as it is";
  }
}

TEST_F(ClassFolderTest, AWorkbookASpreadsheetProgramSavedOverTheViewLosesNoRun) {
  const std::optional<fs::path> soffice = FindProgram("soffice");
  if (!soffice) GTEST_SKIP() << "soffice is not installed (tools/install-deps.sh adds libreoffice-calc)";
  auto session = NewSession();
  for (int run = 1; run <= 3; ++run) RecordRun(*session, run % 2 ? u"Аня" : u"Борис", run);
  session->WaitForDelivery();

  // The teacher opens the class's workbook and saves it in the spreadsheet
  // program, over the view, while pupils go on recording runs.
  const fs::path out = Scratch() / "calc";
  fs::create_directory(out);
  const fs::path copy = out / "copy.xls";
  fs::copy_file(Workbook(), copy);
  const fs::path profile = Scratch() / "profile";
  const fs::path log = Scratch() / "soffice.log";
  ASSERT_EQ(RunProgram({soffice->native(), "-env:UserInstallation=file://" + profile.native(),
                        "--headless", "--convert-to", "xml:MS Excel 2003 XML", "--outdir",
                        (out / "saved").native(), copy.native()},
                       log),
            0)
      << ReadFile(log);
  const fs::path saved = out / "saved" / "copy.xml";
  ASSERT_TRUE(fs::exists(saved)) << ReadFile(log);
  RecordRun(*session, u"Аня", 4);
  fs::copy_file(saved, Workbook(), fs::copy_options::overwrite_existing);
  RecordRun(*session, u"Борис", 5);
  session->WaitForDelivery();

  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1", u"3", u"4"));
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), ElementsAre(u"2", u"5"));
  const ClassWorkbook teachers = BuildClassWorkbook(Records(), kWindowTitle);
  EXPECT_EQ(teachers.runs, 5u);
}

TEST_F(ClassFolderTest, AWorkbookOfTheEarlierVersionIsReadIntoRecordsOnce) {
  const XercesSession xerces;
  // The earlier version's file: runs of two pupils (two of them alike),
  // no records, no index.
  const std::u16string path = platform::Utf8ToUtf16(Workbook().native());
  for (const char16_t* pupil : {u"Аня", u"Борис"}) {
    StatisticsWorkbook earlier(path, pupil);
    RecordFinishedRun(earlier, 0, 5);
    RecordFinishedRun(earlier, 0, 5);
    RecordFinishedRun(earlier, 2, 40);
    ASSERT_TRUE(earlier.Save(platform::Utf8ToUtf16((Scratch() / "copy.xls").native())));
    fs::copy_file(Scratch() / "copy.xls", Workbook(), fs::copy_options::overwrite_existing);
  }
  ASSERT_FALSE(fs::exists(Records()));
  const std::vector<std::vector<std::u16string>> before = StatisticsWorkbook(path, u"Аня").Rows();
  ASSERT_EQ(before.size(), 12u);

  // Two machines take it up at once, then one records a run of its own.
  ViewUpdate first = UpdateWorkbookView(Workbook(), Records(), kWindowTitle);
  ViewUpdate second = UpdateWorkbookView(Workbook(), Records(), kWindowTitle);
  EXPECT_EQ(first.outcome, ViewUpdate::Outcome::kRebuilt);
  EXPECT_EQ(second.outcome, ViewUpdate::Outcome::kUpToDate);
  const std::size_t imported = RecordNames().size();
  EXPECT_EQ(imported, 6u);
  fs::remove(ViewIndexPath(Workbook()));  // as if a second machine had not seen the index
  UpdateWorkbookView(Workbook(), Records(), kWindowTitle);
  EXPECT_EQ(RecordNames().size(), imported) << "the earlier runs are imported once";

  auto session = NewSession();
  RecordRun(*session, u"Аня", 99);
  session->WaitForDelivery();
  std::vector<std::vector<std::u16string>> after = StatisticsWorkbook(path, u"Аня").Rows();
  ASSERT_GE(after.size(), 4u);
  EXPECT_EQ(after[after.size() - 2], (std::vector<std::u16string>{std::u16string(kTotalSecondsCaption), u"99"}));
  after.resize(after.size() - 4);
  std::erase_if(after, [](const auto& row) { return row.empty(); });
  std::vector<std::vector<std::u16string>> kept = before;
  std::erase_if(kept, [](const auto& row) { return row.empty(); });
  EXPECT_EQ(after, kept) << "every earlier row is in the view, in its order";
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), ElementsAre(u"5", u"5", u"40"));
}

// Appending the records a view lacks gives the same file as building it
// again from all of them.
TEST_F(ClassFolderTest, AnUpdatedViewIsTheViewBuiltAgain) {
  const XercesSession xerces;
  auto session = NewSession();
  for (int run = 1; run <= 4; ++run) {
    RecordRun(*session, run % 2 ? u"Аня" : u"Борис", run);
    clock_.Advance(60'000);
  }
  // A new pupil's sheet, text the writer escapes, and a name it must
  // escape in an attribute.
  for (const char16_t* pupil : {u"Вера", u"Гоша & <Ко>", u"Вера"}) {
    session->Open(pupil);
    session->AddRow(u"заметка", u"x & <y> \"z\" 'w'", kStringType);
    session->AddEmptyRow();
    session->Record();
    session->WaitForDelivery();
  }
  session->WaitForDelivery();
  const std::string updated = ReadFile(Workbook());
  fs::remove(ViewIndexPath(Workbook()));
  EXPECT_EQ(UpdateWorkbookView(Workbook(), Records(), kWindowTitle).outcome,
            ViewUpdate::Outcome::kRebuilt);
  EXPECT_EQ(ReadFile(Workbook()), updated);
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), ElementsAre(u"2", u"4"));
}

}  // namespace
}  // namespace results::testing
