// The teacher's copy: pestrel-statistics builds a workbook from the records
// alone, a sheet of the whole class first, and says what it skipped; it
// refuses a folder the program refuses and writes nothing when there is
// nothing to show; a record another account wrote is listed apart; forged
// numbers cannot overflow; the copy opens in the desktop's spreadsheet
// program through its entry.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <xercesc/dom/DOM.hpp>

#include "app/results/workbook/WorkbookReader.h"
#include "tests/app/results/SpreadsheetProgram.h"
#include "tests/app/results/StatisticsSessionSupport.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers
// above declare.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kCopiesFolder[] = "Статистика ВАНТО";

MATCHER_P(HasText, part, "") { return arg.find(part) != std::u16string::npos; }

// Sets an environment variable for the programs a test runs; the old
// value comes back at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class ClassWorkbookTest : public ClassFolderTest {
 protected:
  // A record of `pupil` that started at `started`, written straight into
  // the records folder and owned by `owner`.
  fs::path Plant(const std::string& name, RunRecord record, uid_t owner = 0) {
    if (!fs::exists(Records())) {
      fs::create_directory(Records());
      ::chmod(Records().c_str(), 03775);
    }
    const fs::path file = Records() / name;
    WriteFile(file, FormatRunRecord(record));
    EXPECT_EQ(::chown(file.c_str(), owner, 0), 0) << file;
    return file;
  }
  static RunRecord Run(const std::u16string& pupil, std::int64_t started, std::u16string length,
                       std::u16string calls = u"0", std::uint32_t user = 0) {
    RunRecord record;
    record.exercise = kWindowTitle;
    record.pupil = pupil;
    record.machine = "class-3";
    record.user = user;
    record.started = started;
    record.written = started;
    const std::u16string s(kStringType), n(kNumberType);
    record.rows = {{{s, std::u16string(kExtraInstructionCallsCaption)}, {n, std::move(calls)}},
                   {{s, std::u16string(kTotalSecondsCaption)}, {n, std::move(length)}},
                   {}};
    return record;
  }

  int RunStatistics(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), PESTREL_STATISTICS_PROGRAM);
    return RunProgram(arguments, Log());
  }
  fs::path Log() const { return Scratch() / "log"; }
  std::string Said() const { return ReadFile(Log()); }

  static std::vector<std::vector<std::u16string>> SheetRows(xercesc::DOMDocument& document,
                                                            std::size_t sheet) {
    return RowTextsBelow(WorksheetsOf(document).elements.at(sheet));
  }

  // Headless, as the tests run: no window is ever tried.
  const ScopedEnvironment noDisplay_{"DISPLAY", nullptr};
  const ScopedEnvironment noWayland_{"WAYLAND_DISPLAY", nullptr};
};

TEST_F(ClassWorkbookTest, TheProgramWritesTheClassSheetAndEveryPupilsRunsAndSaysWhatItSkipped) {
  {
    auto session = NewSession();
    const int lengths[] = {30, 50, 40};
    for (int run = 0; run < 3; ++run) {
      clock_.Advance(3600 * 1000);
      RecordRun(*session, u"Аня", lengths[run]);
    }
    RecordRun(*session, u"Борис", 20);
    session->WaitForDelivery();
  }
  WriteFile(Records() / "garbage.run", "not a record");
  const fs::path output = Scratch() / "для учителя.xls";
  ASSERT_EQ(RunStatistics({"--folder", ClassFolder().native(), "--output", output.native()}), 0)
      << Said();
  EXPECT_THAT(Said(), HasSubstr((Records() / "garbage.run").native() +
                                " skipped: not a record of a run\n"));

  const XercesSession xerces;
  ParsedWorkbook parsed = ParseWorkbook(ReadFile(output), u"copy");
  ASSERT_NE(parsed.document, nullptr) << platform::Utf16ToUtf8(parsed.problem);
  EXPECT_THAT(WorksheetsOf(*parsed.document).names, ElementsAre(u"Класс", u"Аня", u"Борис"));
  const auto classRows = SheetRows(*parsed.document, 0);
  ASSERT_EQ(classRows.size(), 5u);
  EXPECT_EQ(classRows[1], (std::vector<std::u16string>{u"Аня", u"3", u"01-January-2000 01:00",
                                                       u"01-January-2000 03:00", u"40", u"40",
                                                       u"0"}));
  EXPECT_EQ(classRows[2][0], u"Борис");
  EXPECT_THAT(classRows[4], ElementsAre(HasText(u"Пропущено файлов")));
  // Every run's rows, and beside its first where it came from: the
  // machine, and the account by its name where this machine knows it.
  const auto anya = SheetRows(*parsed.document, 1);
  ASSERT_EQ(anya.size(), 12u);
  const std::u16string machine = u"Компьютер: " + platform::Utf8ToUtf16(MachineName());
  for (const std::size_t first : {0u, 4u, 8u}) {
    EXPECT_THAT(anya[first], ElementsAre(kStartTimeCaption, HasText(u"January-2000"), machine,
                                         u"Учётная запись: root"));
  }
  EXPECT_EQ(anya[1].size(), 2u);

  // Never over a file that is there: the teacher may have edited it.
  ASSERT_NE(RunStatistics({"--folder", ClassFolder().native(), "--output", output.native()}), 0);
  EXPECT_THAT(Said(), HasSubstr("такой файл уже есть"));
  EXPECT_EQ(ParseWorkbook(ReadFile(output), u"copy").document != nullptr, true);

  if (const std::optional<fs::path> ssconvert = FindProgram("ssconvert")) {
    const fs::path sheets = Scratch() / "sheets";
    fs::create_directory(sheets);
    ASSERT_EQ(RunProgram({ssconvert->native(), "--export-file-per-sheet", output.native(),
                          (sheets / "%s.csv").native()},
                         Log()),
              0)
        << Said();
    EXPECT_EQ(ReadCsv(sheets / "Класс.csv").size(), 5u);
  }
}

// A folder the program would refuse, or one that holds no records of the
// exercise, stops the teacher's tool with a message that says which folder
// and what to do; no workbook is written, so none is opened.
class ClassWorkbookFolderTest;
struct FolderCase {
  const char* name;
  // Makes the class folder's state; gives the --folder argument.
  std::function<fs::path(ClassWorkbookFolderTest&)> make;
  std::vector<std::string> said;  // in the message, "@" for the class folder

  friend void PrintTo(const FolderCase& folder, std::ostream* out) { *out << folder.name; }
};

class ClassWorkbookFolderTest : public ClassWorkbookTest,
                                public ::testing::WithParamInterface<FolderCase> {
 public:
  fs::path Class() const { return ClassFolder(); }
  fs::path RecordsFolder() const { return Records(); }
  fs::path Elsewhere() const { return Scratch() / "elsewhere"; }
  void PlantOne(std::u16string_view exercise = kWindowTitle) {
    RunRecord record = Run(u"Аня", 946684800, u"30");
    record.exercise = exercise;
    Plant("a.run", record);
  }
  void MakeEmptyRecords() {
    fs::create_directory(Records());
    ::chmod(Records().c_str(), 03775);
  }
};

TEST_P(ClassWorkbookFolderTest, StopsWithWhereItLookedAndWritesNothing) {
  const fs::path folder = GetParam().make(*this);
  const fs::path home = Scratch() / "home";
  fs::create_directories(home);
  const fs::path noPrograms = Scratch() / "no-programs";
  fs::create_directories(noPrograms);
  const ScopedEnvironment homeIs("HOME", home.c_str());
  const ScopedEnvironment pathIs("PATH", noPrograms.c_str());

  EXPECT_EQ(RunStatistics({"--folder", folder.native()}), 1) << Said();
  for (std::string expected : GetParam().said) {
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) {
      expected.replace(at, 1, ClassFolder().native());
    }
    EXPECT_THAT(Said(), HasSubstr(expected));
  }
  EXPECT_THAT(Said(), Not(HasSubstr("записаны в")));
  EXPECT_FALSE(fs::exists(home / kCopiesFolder)) << "a workbook was written";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ClassWorkbookFolderTest,
    ::testing::Values(
        FolderCase{"SymlinkedRecords",
                   [](ClassWorkbookFolderTest& test) {
                     test.PlantOne();
                     fs::rename(test.RecordsFolder(), test.Elsewhere());
                     fs::create_directory_symlink(test.Elsewhere(), test.RecordsFolder());
                     return test.Class();
                   },
                   {"@/records: это не папка, а ссылка", "sudo mv '@/records' '@/records.planted'",
                    "sudo install -d -o root -g users -m 3775 '@/records'"}},
        FolderCase{"SymlinkedClassFolder",
                   [](ClassWorkbookFolderTest& test) {
                     test.PlantOne();
                     const fs::path link = test.Elsewhere();
                     fs::create_directory_symlink(test.Class(), link);
                     return link;
                   },
                   {"/elsewhere: это не папка, а ссылка", "pestrel-statistics --folder"}},
        FolderCase{"RecordsOwnedByAPupil",
                   [](ClassWorkbookFolderTest& test) {
                     test.PlantOne();
                     EXPECT_EQ(::chown(test.RecordsFolder().c_str(), 4242, 4242), 0);
                     return test.Class();
                   },
                   {"@/records: её владелец — учётная запись 4242",
                    "sudo chown root:users '@/records'", "sudo chmod 3775 '@/records'"}},
        FolderCase{"RecordsNotSticky",
                   [](ClassWorkbookFolderTest& test) {
                     test.PlantOne();
                     ::chmod(test.RecordsFolder().c_str(), 0777);
                     return test.Class();
                   },
                   {"@/records: в неё могут писать все, но у неё нет sticky-бита",
                    "sudo chmod 3775 '@/records'"}},
        FolderCase{"MissingFolder",
                   [](ClassWorkbookFolderTest& test) { return test.Class() / "klas"; },
                   {"Папка класса @/klas не найдена", "pestrel-statistics --folder"}},
        FolderCase{"NoRecordsFolder", [](ClassWorkbookFolderTest& test) { return test.Class(); },
                   {"Папка класса @: в ней нет папки с результатами «records»",
                    "pestrel-statistics --folder",
                    "sudo install -d -o root -g users -m 3775 '@/records'"}},
        FolderCase{"TheRecordsFolderItself",
                   [](ClassWorkbookFolderTest& test) {
                     test.PlantOne();
                     return fs::path(test.RecordsFolder().native() + "/");
                   },
                   {"укажите папку над ней:\n  pestrel-statistics --folder @\n"}},
        FolderCase{"EmptyRecords",
                   [](ClassWorkbookFolderTest& test) {
                     test.MakeEmptyRecords();
                     return test.Class();
                   },
                   {"В папке с результатами @/records нет результатов упражнения",
                    "pestrel-statistics --folder"}},
        FolderCase{"OnlyOtherExercises",
                   [](ClassWorkbookFolderTest& test) {
                     test.PlantOne(u"Другая игра");
                     return test.Class();
                   },
                   {"нет результатов упражнения «Игра «Пестрель»»"}}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// Where the file system keeps each writer as the owner of the file, a
// record whose file another account owns is a forgery candidate: on its own
// sheet with who owns the file and whom it names, and nowhere else.
TEST_F(ClassWorkbookTest, ARecordAnotherAccountWroteIsListedApartAndNotCounted) {
  if (!KeepsWritersOwners(Scratch())) GTEST_SKIP() << "this file system keeps no owners";
  Plant("own.run", Run(u"Аня", 946684800, u"30", u"1", 4243), 4243);
  Plant("root.run", Run(u"Аня", 946688400, u"50", u"2", 0), 0);
  // A pupil of account 4242 wrote runs in root's name and in Борис's.
  const fs::path asRoot = Plant("forged-1.run", Run(u"Аня", 946692000, u"1", u"9", 0), 4242);
  const fs::path asBoris = Plant("forged-2.run", Run(u"Борис", 946695600, u"2", u"9", 4244), 4242);
  const fs::path output = Scratch() / "copy.xls";
  ASSERT_EQ(RunStatistics({"--folder", ClassFolder().native(), "--output", output.native()}), 0)
      << Said();
  EXPECT_THAT(Said(), HasSubstr("Записей, сделанных не той учётной записью, что в них указана: 2"));

  const XercesSession xerces;
  ParsedWorkbook parsed = ParseWorkbook(ReadFile(output), u"copy");
  ASSERT_NE(parsed.document, nullptr);
  EXPECT_THAT(WorksheetsOf(*parsed.document).names,
              ElementsAre(u"Класс", u"Аня", u"Подозрительные записи"));
  const auto classRows = SheetRows(*parsed.document, 0);
  ASSERT_GE(classRows.size(), 2u);
  EXPECT_EQ(classRows[1], (std::vector<std::u16string>{u"Аня", u"2", u"01-January-2000 00:00",
                                                       u"01-January-2000 01:00", u"50", u"40",
                                                       u"3"}));
  EXPECT_THAT(classRows.back(), ElementsAre(HasText(u"«Подозрительные записи»")));
  const auto anya = SheetRows(*parsed.document, 1);
  EXPECT_THAT(anya[0], ElementsAre(kExtraInstructionCallsCaption, u"1", u"Компьютер: class-3",
                                   u"Учётная запись: 4243"));
  EXPECT_THAT(anya[3], ElementsAre(kExtraInstructionCallsCaption, u"2", u"Компьютер: class-3",
                                   u"Учётная запись: root"));

  EXPECT_THAT(SheetRows(*parsed.document, 2),
              ElementsAre(ElementsAre(u"Файл", u"Владелец файла", u"Учётная запись в записи",
                                      u"Компьютер", u"Ученик", u"Начало"),
                          ElementsAre(platform::Utf8ToUtf16(asRoot.native()), u"4242", u"root",
                                      u"class-3", u"Аня", u"01-January-2000 02:00"),
                          ElementsAre(platform::Utf8ToUtf16(asBoris.native()), u"4242", u"4244",
                                      u"class-3", u"Борис", u"01-January-2000 03:00")));
}

// Numbers in a record are a pupil's to forge: whatever they are, the class
// sheet is made without overflow (the sanitizers fail the test on any) and
// shows what can be shown.
struct ForgedRun {
  std::int64_t started;
  std::u16string length;
  std::u16string calls;
};
struct ForgedCase {
  const char* name;
  std::vector<ForgedRun> runs;  // in the order they started
  // First and last run, last length, median, calls in all.
  std::vector<std::u16string> shown;

  friend void PrintTo(const ForgedCase& forged, std::ostream* out) { *out << forged.name; }
};

class ClassWorkbookForgedTest : public ClassWorkbookTest,
                                public ::testing::WithParamInterface<ForgedCase> {};

TEST_P(ClassWorkbookForgedTest, TheClassSheetIsMadeWithoutOverflow) {
  int n = 0;
  for (const ForgedRun& run : GetParam().runs) {
    Plant("r" + std::to_string(n++) + ".run", Run(u"Аня", run.started, run.length, run.calls));
  }
  const ClassWorkbook workbook = BuildClassWorkbook(Records(), kWindowTitle);
  ASSERT_EQ(workbook.runs, GetParam().runs.size());
  const auto rows = SheetRows(*workbook.document, 0);
  ASSERT_GE(rows.size(), 2u);
  std::vector<std::u16string> shown(rows[1].begin() + 2, rows[1].end());
  EXPECT_EQ(shown, GetParam().shown);
}

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
const std::u16string kMaxText = u"9223372036854775807";
const std::u16string kMinText = u"-9223372036854775808";

INSTANTIATE_TEST_SUITE_P(
    Forged, ClassWorkbookForgedTest,
    ::testing::Values(
        ForgedCase{"HugeLengthsAndCalls",
                   {{946684800, kMaxText, kMaxText}, {946688400, kMaxText, kMaxText}},
                   {u"01-January-2000 00:00", u"01-January-2000 01:00", kMaxText, kMaxText,
                    kMaxText}},
        ForgedCase{"MedianOfTwoHugeLengths",
                   {{946684800, u"9223372036854775806", u"1"}, {946688400, kMaxText, u"2"}},
                   {u"01-January-2000 00:00", u"01-January-2000 01:00", kMaxText,
                    u"9223372036854775806", u"3"}},
        ForgedCase{"NegativeLengthsAndCallsAreLeftOut",
                   {{946684800, u"10", u"4"}, {946688400, kMinText, kMinText},
                    {946692000, u"-5", u"-1"}},
                   {u"01-January-2000 00:00", u"01-January-2000 02:00", u"", u"10", u"4"}},
        ForgedCase{"LengthsThatAreNoNumbers",
                   {{946684800, u"abc", u"x"}, {946688400, u"1e3", u" 2"},
                    {946692000, u"9223372036854775808", u"٣"}, {946695600, u"", u"+1"},
                    {946699200, u"12", u"0"}},
                   {u"01-January-2000 00:00", u"01-January-2000 04:00", u"12", u"12", u"0"}},
        ForgedCase{"NoLengthAtAll",
                   {{946684800, u"no", u"1"}},
                   {u"01-January-2000 00:00", u"01-January-2000 00:00", u"", u"", u"1"}},
        // With no start row, the record's own time: far out of the
        // calendar gives "?", before 1970 or unknown nothing.
        ForgedCase{"StartTimesAtTheEnds",
                   {{kMin, u"1", u"1"}, {-1, u"2", u"1"}, {kMax, u"3", u"1"}},
                   {u"", u"?", u"3", u"2", u"3"}}),
    [](const ::testing::TestParamInfo<ForgedCase>& info) { return info.param.name; });

// The copy opens in the program the desktop names for its type, started
// through that program's desktop entry; without one, in a spreadsheet
// program that is installed; with none, the teacher is told where it is.
struct OpenCase {
  const char* name;
  // Programs on PATH: name and the script's body.
  std::vector<std::pair<std::string, std::string>> programs;
  // What the launcher reports, "@" for the workbook, "%" for the desktop
  // entry; empty when nothing may be launched.
  std::string launched;
  std::string said;

  friend void PrintTo(const OpenCase& open, std::ostream* out) { *out << open.name; }
};

class ClassWorkbookOpenTest : public ClassWorkbookTest,
                              public ::testing::WithParamInterface<OpenCase> {};

// Each fake program writes what it was asked into the pipe "launched".
constexpr char kReport[] = "echo \"${0##*/} $*\" > \"$LAUNCH_REPORT\"\n";
constexpr char kGioNamingCalc[] =
    "if [ \"$1\" = mime ]; then echo 'Default application for “application/vnd.ms-excel”: "
    "calc-test.desktop'; echo 'Registered applications:'; exit 0; fi\n";
constexpr char kGioNamingNone[] =
    "if [ \"$1\" = mime ]; then echo 'No default applications for “application/vnd.ms-excel”'; "
    "exit 0; fi\n";

TEST_P(ClassWorkbookOpenTest, OpensTheCopyInTheSpreadsheetProgramOfTheDesktop) {
  Plant("a.run", Run(u"Аня", 946684800, u"30"));
  const fs::path bin = Scratch() / "bin";
  fs::create_directories(bin);
  for (const auto& [name, body] : GetParam().programs) {
    WriteFile(bin / name, "#!/bin/sh\n" + body + kReport);
    ::chmod((bin / name).c_str(), 0755);
  }
  const fs::path entry = DataFolder() / "applications" / "calc-test.desktop";
  fs::create_directories(entry.parent_path());
  WriteFile(entry, "[Desktop Entry]\nType=Application\nName=Calc\nExec=calc %f\n");
  const fs::path report = Scratch() / "launched";
  ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0);
  // Opened before the program runs, so that a launcher's report never
  // waits for a reader, even one made after the program ended.
  const int reader = ::open(report.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const fs::path home = Scratch() / "home";
  fs::create_directories(home);
  const ScopedEnvironment homeIs("HOME", home.c_str());
  const ScopedEnvironment pathIs("PATH", bin.c_str());
  const ScopedEnvironment reportTo("LAUNCH_REPORT", report.c_str());

  ASSERT_EQ(RunStatistics({"--folder", ClassFolder().native()}), 0) << Said();
  ASSERT_EQ(Entries(home / kCopiesFolder).size(), 1u);
  const fs::path copy = home / kCopiesFolder / Entries(home / kCopiesFolder).front();
  std::string said = GetParam().said;
  if (const std::size_t at = said.find('@'); at != std::string::npos) said.replace(at, 1, copy.native());
  EXPECT_THAT(Said(), HasSubstr(said));

  std::string launched;
  pollfd ready{reader, POLLIN, 0};
  // A detached program reports after the tool has ended: wait for it.
  if (!GetParam().launched.empty() && ::poll(&ready, 1, 60'000) == 1) {
    char buffer[4096];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    if (got > 0) launched.assign(buffer, static_cast<std::size_t>(got));
  }
  std::string expected = GetParam().launched;
  for (const auto& [mark, text] : {std::pair{'@', copy.native()}, std::pair{'%', entry.native()}}) {
    if (const std::size_t at = expected.find(mark); at != std::string::npos) {
      expected.replace(at, 1, text);
    }
  }
  EXPECT_EQ(launched, expected);
  ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Launchers, ClassWorkbookOpenTest,
    ::testing::Values(
        OpenCase{"TheEntryXdgMimeNames",
                 {{"xdg-mime", "echo calc-test.desktop; exit 0\n"},
                  {"gio", kGioNamingNone},
                  {"localc", ""}},
                 "gio launch % @\n", "gio launch"},
        OpenCase{"TheEntryGioNames",
                 {{"gio", kGioNamingCalc}, {"gnumeric", ""}},
                 "gio launch % @\n", "gio launch"},
        OpenCase{"TheEntryThroughGtkLaunch",
                 {{"xdg-mime", "echo calc-test.desktop; exit 0\n"}, {"gtk-launch", ""}},
                 "gtk-launch calc-test.desktop @\n", "gtk-launch"},
        OpenCase{"CalcWithoutADefault",
                 {{"xdg-mime", "exit 0\n"}, {"gio", kGioNamingNone}, {"localc", ""},
                  {"gnumeric", ""}},
                 "localc @\n", "localc"},
        OpenCase{"GnumericWithoutCalc",
                 {{"gio", kGioNamingNone}, {"gnumeric", ""}},
                 "gnumeric @\n", "gnumeric"},
        OpenCase{"NothingToOpenItWith",
                 {{"gio", kGioNamingNone}},
                 "", "Программа для таблиц не найдена. Рабочая книга сохранена здесь:\n@\n"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// The copy finds each pupil's sheet from maps rather than a search per
// record; it must name and share sheets as the workbook does however the
// names were typed.
TEST_F(ClassWorkbookTest, PupilsShareAndNameSheetsAsTheWorkbookDoes) {
  const std::u16string names[] = {
      u"Аня",  u" аня ", u"АНЯ", u"Аня\tБорисовна", u"аня  борисовна", u"A:b?", u"a_b_",
      u"History", u"", u"Ученик", u"Очень длинное имя ученика, длиннее тридцати одного знака",
      u"очень длинное имя ученика, длиннее тридцати одного", u"日本", u"??", u"Класс"};
  XercesPtr<xercesc::DOMDocument> expected = LoadTemplate();
  int n = 0;
  for (const std::u16string& name : names) {
    RunRecord record = Run(name, 946684800 + n, u"1");
    Plant("p" + std::to_string(n++) + ".run", record);
    AppendRecord(*expected, record);
  }
  std::vector<std::u16string> sheets = WorksheetsOf(*expected).names;
  sheets.insert(sheets.begin(), u"Класс (2)");
  const ClassWorkbook workbook = BuildClassWorkbook(Records(), kWindowTitle);
  EXPECT_EQ(WorksheetsOf(*workbook.document).names, sheets);
}

// Past the cap of records read, the rest are left unread, and the copy says
// how many.
TEST_F(ClassWorkbookTest, RecordsPastTheCapAreLeftUnreadAndTheClassSheetSaysSo) {
  for (int n = 0; n < 3; ++n) Plant("r" + std::to_string(n) + ".run", Run(u"Аня", 946684800 + n, u"1"));
  const ClassWorkbook workbook = BuildClassWorkbook(Records(), kWindowTitle, 2);
  EXPECT_EQ(workbook.runs, 2u);
  EXPECT_EQ(workbook.unread, 1u);
  EXPECT_THAT(workbook.skipped, ElementsAre(HasSubstr("1 records past the first 2 left unread")));
  const auto rows = SheetRows(*workbook.document, 0);
  ASSERT_FALSE(rows.empty());
  EXPECT_THAT(rows.back(), ElementsAre(HasText(u"ещё 1 сверх предела не прочитаны")));
}

// A private X server for the test (Xvfb), ended with it; not started where
// Xvfb is not installed.
class PrivateXServer {
 public:
  PrivateXServer() {
    const std::optional<fs::path> xvfb = FindProgram("Xvfb");
    int ends[2];
    if (!xvfb || ::pipe(ends) != 0) return;
    // Xvfb picks a free display and writes its number to the descriptor.
    const std::string fd = std::to_string(ends[1]);
    std::vector<std::string> arguments = {xvfb->native(), "-displayfd", fd, "-nolisten", "tcp",
                                          "-screen", "0", "800x600x24"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) pid_ = 0;
    std::string number;
    pollfd ready{ends[0], POLLIN, 0};
    while (pid_ != 0 && ::poll(&ready, 1, 30'000) == 1) {
      char c = 0;
      if (::read(ends[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(ends[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N", or empty when there is no server.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// The window's UTF-8 title, or empty.
std::string TitleOf(::Display* display, Window window) {
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return title;
}

// Started from the menu, with no terminal to read, the tool's message
// comes in a window on the teacher's display, which stays until the
// teacher closes it; the message is on stderr as well.
TEST_F(ClassWorkbookTest, FromTheMenuItsMessageComesInAWindow) {
  const PrivateXServer server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb (tools/install-deps.sh adds it)";
  ::Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_NE(display, nullptr);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  // Under `timeout`, so that a window that never closes fails the test
  // rather than holding it.
  const ScopedEnvironment displayIs("DISPLAY", server.Display().c_str());
  const std::string missing = (ClassFolder() / "klas").native();
  std::vector<std::string> arguments = {"/usr/bin/timeout", "60", PESTREL_STATISTICS_PROGRAM,
                                        "--window", "--folder", missing};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, Log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  constexpr char kTitle[] = "Статистика упражнений ВАНТО";
  Window window = None;
  pollfd events{ConnectionNumber(display), POLLIN, 0};
  while (window == None && (XPending(display) > 0 || ::poll(&events, 1, 30'000) == 1)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && TitleOf(display, event.xmap.window) == kTitle) {
      window = event.xmap.window;
    }
  }
  ASSERT_NE(window, None) << "no window titled " << kTitle << "; said: " << Said();
  // The teacher presses Enter on it.
  XKeyEvent key{};
  key.display = display;
  key.window = window;
  key.root = DefaultRootWindow(display);
  key.keycode = XKeysymToKeycode(display, XK_Return);
  key.same_screen = True;
  for (const int type : {KeyPress, KeyRelease}) {
    key.type = type;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&key));
  }
  XFlush(display);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_THAT(Said(), HasSubstr("Папка класса " + missing + " не найдена"));
  XCloseDisplay(display);
}

TEST_F(ClassWorkbookTest, WithoutRecordsTheClassSheetHasItsHeadingsOnly) {
  const XercesSession xerces;
  const ClassWorkbook workbook = BuildClassWorkbook(Records(), kWindowTitle);
  EXPECT_EQ(workbook.runs, 0u);
  EXPECT_FALSE(workbook.failure);
  ASSERT_THAT(WorksheetsOf(*workbook.document).names, ElementsAre(u"Класс"));
  EXPECT_EQ(SheetRows(*workbook.document, 0).size(), 1u);
}

}  // namespace
}  // namespace results::testing
