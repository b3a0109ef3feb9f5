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

#include <fstream>
#include <functional>
#include <string>

#include "app/results/records/ClassRecords.h"
#include "app/results/workbook/LocalTimeText.h"
#include "app/results/workbook/WorkbookReader.h"
#include "app/results/workbook/WorkbookView.h"
#include "app/results/workbook/XercesSession.h"
#include "tests/app/results/SpreadsheetProgram.h"
#include "tests/app/results/StatisticsSessionSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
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

// --- The view is the records, nothing else --------------------------------------

// A class's folder whose records are stored here directly, each run with its
// start time and a value that names it.
class ViewOfRecordsTest : public ClassFolderTest {
 protected:
  static constexpr std::int64_t kLesson = 1'765'000'000;

  RunRecord Run(const std::u16string& pupil, std::int64_t started, int id) const {
    RunRecord record;
    record.exercise = kWindowTitle;
    record.pupil = pupil;
    record.machine = "class-3";
    record.user = ::geteuid();
    record.started = started;
    record.written = started + 60;
    record.rows = {{{std::u16string(kStringType), std::u16string(kStartTimeCaption)},
                    {std::u16string(kStringType), FormatStartTime(started)}},
                   {{std::u16string(kStringType), std::u16string(kTotalSecondsCaption)},
                    {std::u16string(kNumberType), Decimal(id)}},
                   {}};
    return record;
  }
  std::string Store(const RunRecord& record) {
    const std::string name = NewRunRecordName(record);
    EXPECT_FALSE(PrepareRecordsFolder(Records()));
    EXPECT_FALSE(StoreRecord(Records(), name, record));
    return name;
  }
  ViewUpdate Update() { return UpdateWorkbookView(Workbook(), Records(), kWindowTitle); }

  // The files beside the view that hold what once stood in its place.
  std::vector<fs::path> SetAside() const {
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(ClassFolder())) {
      const std::string name = entry.path().filename().native();
      if (name.starts_with(Workbook().filename().native() + ".")) aside.push_back(entry.path());
    }
    return aside;
  }
};

struct PlantedViewCase {
  const char* name;
  // Spoils the view in a class's folder whose view shows Аня's runs 1 and
  // 3 and Борис's run 2, as a pupil would; returns the bytes planted.
  std::function<std::string(const fs::path& workbook)> plant;
  bool keptAside;  // another program's bytes: kept once beside the view

  friend void PrintTo(const PlantedViewCase& c, std::ostream* out) { *out << c.name; }
};

// The view's bytes with `text` put in before the end of the table that
// follows `sheet`'s name.
std::string InsertIntoSheet(std::string view, const std::string& sheet, const std::string& text) {
  const std::size_t at = view.find("</Table>", view.find("ss:Name=\"" + sheet + "\""));
  return view.insert(at, text);
}

std::string BorisRunFiveTimes(const fs::path& workbook) {
  std::string view = ReadFile(workbook);
  const std::size_t sheet = view.find("ss:Name=\"Борис\"");
  const std::size_t first = view.find("<Row>", sheet);
  const std::string run = view.substr(first, view.find("</Table>", sheet) - first);
  std::string padded = run;
  for (int copy = 1; copy < 5; ++copy) padded += run;
  return InsertIntoSheet(view, "Борис", padded.substr(run.size()));
}

const PlantedViewCase kPlantedViews[] = {
    {"TheIndexDeletedAndAClassmatesSheetPadded",
     [](const fs::path& w) {
       const std::string padded = BorisRunFiveTimes(w);
       WriteFile(w, padded);
       fs::remove(ViewIndexPath(w));
       return padded;
     },
     false},
    {"AFormulaCellPlanted",
     [](const fs::path& w) {
       const std::string planted = InsertIntoSheet(
           ReadFile(w), "Аня",
           "<Row><Cell ss:Formula=\"=1+1\"><Data ss:Type=\"Number\">2</Data></Cell></Row>");
       WriteFile(w, planted);
       return planted;
     },
     false},
    {"AViewOfEmptyRowsLargerThanAnyWorkbook",
     [](const fs::path& w) {
       std::string planted = "<?xml version=\"1.0\"?><Workbook><Worksheet ss:Name=\"Аня\"><Table>";
       std::string empty;
       for (int n = 0; n < (1 << 20) / 6; ++n) empty += "<Row/>";
       while (planted.size() <= kMaxWorkbookBytes) planted += empty;
       WriteFile(w, planted + "</Table></Worksheet></Workbook>");
       return planted + "</Table></Worksheet></Workbook>";
     },
     true},
    {"ATeachersSaveInAnotherFormat",
     [](const fs::path& w) {
       const std::string saved = ReadFile(TestData("binary-spreadsheet.xls"));
       WriteFile(w, saved);
       return saved;
     },
     true},
    {"ATeachersSaveAsXmlSpreadsheet",
     [](const fs::path& w) {
       const std::string saved = ReadFile(TestData("teacher-edited.xls"));
       WriteFile(w, saved);
       return saved;
     },
     true},
};

class PlantedViewTest : public ViewOfRecordsTest,
                        public ::testing::WithParamInterface<PlantedViewCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PlantedViewTest, ::testing::ValuesIn(kPlantedViews),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever stood in the view's place, the next update shows every honest
// run exactly once and nothing else, makes no record, and keeps another
// program's file once, as it was; a copy of the view's own bytes is not
// worth keeping.
TEST_P(PlantedViewTest, TheNextUpdateShowsTheRecordsAndNothingElse) {
  Store(Run(u"Аня", kLesson, 1));
  Store(Run(u"Борис", kLesson + 60, 2));
  Store(Run(u"Аня", kLesson + 120, 3));
  ASSERT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  const std::string honest = ReadFile(Workbook());
  const std::string planted = GetParam().plant(Workbook());

  // A third pupil's run, then another update to see nothing is kept twice.
  Store(Run(u"Вера", kLesson + 180, 4));
  EXPECT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  EXPECT_EQ(Update().outcome, ViewUpdate::Outcome::kUpToDate);

  EXPECT_THAT(RecordNames(), SizeIs(4u)) << "no row of the view became a record";
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1", u"3"));
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), ElementsAre(u"2"));
  EXPECT_THAT(RunIds(Workbook(), u"Вера"), ElementsAre(u"4"));
  const std::string view = ReadFile(Workbook());
  EXPECT_THAT(view, Not(HasSubstr("Formula")));
  EXPECT_LT(view.size(), honest.size() + 2000);
  const std::vector<fs::path> aside = SetAside();
  if (GetParam().keptAside) {
    ASSERT_THAT(aside, SizeIs(1u));
    EXPECT_THAT(aside[0].filename().native(), HasSubstr(".other-program-"));
    EXPECT_TRUE(ReadFile(aside[0]) == planted) << "the file is kept byte for byte";
  } else {
    EXPECT_THAT(aside, IsEmpty());
  }
}

// A record whose file another account owns than the one it names is a
// forgery candidate: it stays out of the view, and is not read again.
TEST_F(ViewOfRecordsTest, AForgedRecordStaysOutOfTheView) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a record another owner";
  Store(Run(u"Аня", kLesson, 1));
  ASSERT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  RunRecord forged = Run(u"Аня", kLesson + 60, 666);
  forged.user = 1001;
  const std::string name = Store(forged);
  ASSERT_EQ(::chown((Records() / name).c_str(), 1002, 1002), 0);
  if (!KeepsWritersOwners(Records())) GTEST_SKIP() << "the file system keeps no writers' owners";

  EXPECT_EQ(Update().outcome, ViewUpdate::Outcome::kUpToDate);
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1"));
  // Settled: the file is not read again at the next save (records are
  // written once; this one now names its owner, and would stand if read).
  forged.user = 1002;
  std::ofstream(Records() / name, std::ios::trunc) << FormatRunRecord(forged);
  EXPECT_EQ(Update().outcome, ViewUpdate::Outcome::kUpToDate);
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1"));
}

struct LateRunCase {
  const char* name;
  const char16_t* pupil;
  ViewUpdate::Outcome outcome;  // appended as text, or built again to keep the order
  std::vector<std::u16string> anya;
  std::vector<std::u16string> boris;

  friend void PrintTo(const LateRunCase& c, std::ostream* out) { *out << c.name; }
};

class LateRunTest : public ViewOfRecordsTest, public ::testing::WithParamInterface<LateRunCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, LateRunTest,
    ::testing::Values(LateRunCase{"OfTheSamePupil", u"Аня", ViewUpdate::Outcome::kRebuilt,
                                  {u"1", u"2", u"3"}, {u"9"}},
                      LateRunCase{"OfAnotherPupil", u"Борис", ViewUpdate::Outcome::kUpdated,
                                  {u"1", u"3"}, {u"9", u"2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A run delivered after a later one takes its place by its start time, as in
// the teacher's copy; the text path appends what keeps each sheet's order
// (a run of another pupil that started earlier among them), and gives the
// file the tree would.
TEST_P(LateRunTest, TakesItsPlaceByStartTime) {
  Store(Run(u"Аня", kLesson, 1));
  Store(Run(u"Борис", kLesson + 30, 9));
  Store(Run(u"Аня", kLesson + 120, 3));
  ASSERT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  Store(Run(GetParam().pupil, kLesson + 60, 2));

  EXPECT_EQ(Update().outcome, GetParam().outcome);
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAreArray(GetParam().anya));
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), ElementsAreArray(GetParam().boris));
  const std::string updated = ReadFile(Workbook());
  fs::remove(ViewIndexPath(Workbook()));
  EXPECT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  EXPECT_EQ(ReadFile(Workbook()), updated);
}

// The earlier version's workbook is imported once: a class's folder whose
// first view had nothing to import is marked so, and a workbook planted
// there later, with the index removed, makes no record.
TEST_F(ViewOfRecordsTest, AFolderWhoseFirstViewHadNothingToImportNeverImports) {
  Store(Run(u"Аня", kLesson, 1));
  ASSERT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  EXPECT_TRUE(fs::exists(ViewImportMarkerPath(Workbook())));
  {
    StatisticsWorkbook earlier(platform::Utf8ToUtf16(Workbook().native()), u"Борис");
    RecordFinishedRun(earlier, 0, 7);
    ASSERT_TRUE(earlier.Save(platform::Utf8ToUtf16((Scratch() / "earlier.xls").native())));
  }
  fs::remove(Workbook());
  fs::remove(ViewIndexPath(Workbook()));
  fs::copy_file(Scratch() / "earlier.xls", Workbook());

  Update();
  EXPECT_THAT(RecordNames(), SizeIs(1u));
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), IsEmpty());
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1"));
}

// An import cut short (a machine switched off half-way: some of the earlier
// runs recorded, no mark made) is finished by the next update, each run
// once, however many alike runs a pupil had.
TEST_F(ViewOfRecordsTest, AnImportCutShortIsFinishedOnce) {
  const std::u16string path = platform::Utf8ToUtf16(Workbook().native());
  {
    StatisticsWorkbook earlier(path, u"Аня");
    for (int run = 0; run < 3; ++run) RecordFinishedRun(earlier, 0, 5);
    ASSERT_TRUE(earlier.Save(platform::Utf8ToUtf16((Scratch() / "earlier.xls").native())));
  }
  fs::copy_file(Scratch() / "earlier.xls", Workbook());
  // The first of them, as the cut import recorded it (its name hangs on
  // the texts only).
  std::vector<RunRecord::Row> run;
  for (const std::vector<std::u16string>& texts : StatisticsWorkbook(path, u"Аня").Rows()) {
    RunRecord::Row& row = run.emplace_back();
    for (const std::u16string& text : texts) row.emplace_back(kStringType, text);
    if (texts.empty()) break;
  }
  ASSERT_THAT(run, SizeIs(4u));
  RunRecord first = Run(u"Аня", 0, 0);
  first.rows = run;
  ASSERT_FALSE(PrepareRecordsFolder(Records()));
  ASSERT_FALSE(StoreRecord(Records(), LegacyRunRecordName(u"Аня", run, 1), first));

  EXPECT_EQ(Update().outcome, ViewUpdate::Outcome::kRebuilt);
  EXPECT_THAT(RecordNames(), SizeIs(3u));
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"5", u"5", u"5"));
  EXPECT_TRUE(fs::exists(ViewImportMarkerPath(Workbook())));
}

}  // namespace
}  // namespace results::testing
