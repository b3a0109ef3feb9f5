// The statistics session: runs go through the pupil's outbox to the class's
// records folder on a thread of their own, wait in the outbox while the
// class's folder does not answer, and arrive once each when it does.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/results/records/RunRecord.h"
#include "tests/app/results/StatisticsSessionSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using RunPlace = StatisticsSession::RunPlace;

using StatisticsSessionTest = ClassFolderTest;

std::size_t Files(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return 0;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST_F(StatisticsSessionTest, ARunGoesThroughTheOutboxIntoTheRecordsAndTheView) {
  auto session = NewSession();
  RecordRun(*session, u"Аня", 7);
  session->WaitForDelivery();
  EXPECT_EQ(session->LastRunPlace(), RunPlace::kDelivered);
  EXPECT_EQ(session->LastRunPlaceLine(), u"Результат сохранён в папке класса.");
  EXPECT_EQ(Files(Outbox()), 0u) << "a delivered record leaves the outbox";
  ASSERT_THAT(RecordNames(), SizeIs(1u));
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"7"));

  // The record: the pupil as typed, the exercise, this machine and account,
  // its four rows; readable by all, and the records folder sticky.
  const ReadRecordResult read = ReadRecord(Records() / RecordNames()[0]);
  ASSERT_TRUE(read.record) << read.skipped;
  EXPECT_EQ(read.record->pupil, u"Аня");
  EXPECT_EQ(read.record->exercise, kWindowTitle);
  EXPECT_EQ(read.record->machine, MachineName());
  EXPECT_EQ(read.record->user, ::geteuid());
  EXPECT_THAT(read.record->rows, SizeIs(4u));
  struct stat info {};
  ASSERT_EQ(::stat(Records().c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_ISVTX, 0u);
  ASSERT_EQ(::stat((Records() / RecordNames()[0]).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(StatisticsSessionTest, ARecordsFolderWithoutTheStickyBitIsMadeSticky) {
  ASSERT_EQ(::mkdir(Records().c_str(), 0775), 0);
  auto session = NewSession();
  RecordRun(*session, u"Аня", 1);
  session->WaitForDelivery();
  struct stat info {};
  ASSERT_EQ(::stat(Records().c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_ISVTX, 0u);
}

// The class's folder removed, then read-only, then back: the runs made
// meanwhile wait in the outbox and arrive at the next start, once each.
TEST_F(StatisticsSessionTest, RunsMadeWhileTheClassFolderIsAwayArriveAtTheNextStartOnceEach) {
  {
    auto session = NewSession();
    RecordRun(*session, u"Аня", 1);
    session->WaitForDelivery();
    ASSERT_EQ(session->LastRunPlace(), RunPlace::kDelivered);
  }
  fs::remove_all(ClassFolder());
  {
    auto session = NewSession();
    RecordRun(*session, u"Аня", 2);
    session->WaitForDelivery();
    EXPECT_EQ(session->LastRunPlace(), RunPlace::kOnThisMachine);
    EXPECT_EQ(session->LastRunPlaceLine(),
              u"Результат сохранён на этом компьютере, в папку класса он попадёт позже.");
    EXPECT_EQ(Files(Outbox()), 1u);
  }
  fs::create_directory(ClassFolder());
  ::chmod(ClassFolder().c_str(), 0555);
  {
    // On this thread, where the permissions bind even a test run as root.
    const StatisticsSession::ScopedInlineDelivery here;
    const WithoutPermissionOverride asPupil;
    auto session = NewSession();
    RecordRun(*session, u"Борис", 3);
    EXPECT_EQ(session->LastRunPlace(), RunPlace::kOnThisMachine);
    EXPECT_EQ(Files(Outbox()), 2u);
  }
  ::chmod(ClassFolder().c_str(), 0755);
  {
    auto session = NewSession();  // the next start
    session->WaitForDelivery();
    EXPECT_EQ(Files(Outbox()), 0u);
  }
  EXPECT_THAT(RecordNames(), SizeIs(2u)) << "the first run went with the folder";
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"2"));
  EXPECT_THAT(RunIds(Workbook(), u"Борис"), ElementsAre(u"3"));
}

TEST_F(StatisticsSessionTest, WithNeitherOutboxNorClassFolderTheRunIsNotSavedAndSaidSo) {
  const StatisticsSession::ScopedInlineDelivery here;
  fs::create_directories(Outbox().parent_path());
  WriteFile(Outbox(), "a file where the outbox belongs");
  fs::create_directories(ClassFolder());
  WriteFile(Records(), "a file where the records belong");
  auto session = NewSession();
  RecordRun(*session, u"Аня", 1);
  EXPECT_EQ(session->LastRunPlace(), RunPlace::kNotSaved);
  EXPECT_THAT(platform::Utf16ToUtf8(session->LastRunPlaceLine()), HasSubstr("Статистика не сохранена: "));

  // Kept in memory, it goes with the next delivery once the folder answers.
  fs::remove(Records());
  RecordRun(*session, u"Аня", 2);
  EXPECT_EQ(session->LastRunPlace(), RunPlace::kDelivered);
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1", u"2"));
}

TEST_F(StatisticsSessionTest, ANewPupilRecordsThePupilBeforeAndANameOfSpacesOpensNoWorkbook) {
  const StatisticsSession::ScopedInlineDelivery here;
  auto session = NewSession();
  session->Open(u"Аня");
  session->AddRow(kStartTimeCaption, u"начало", kStringType);
  session->Open(u"   ");
  EXPECT_EQ(session->Workbook(), nullptr);
  session->AddRow(kStartTimeCaption, u"не записывается", kStringType);
  session->Finish(StatisticsSession::kCloseWait);
  EXPECT_THAT(RecordNames(), SizeIs(1u));
  EXPECT_THAT(StatisticsWorkbook(platform::Utf8ToUtf16(Workbook().native()), u"Аня").Rows(),
              ElementsAre(ElementsAre(std::u16string(kStartTimeCaption), u"начало")));
}

// A run of `pupil` whose total-seconds row says `id`, begun at `started`,
// written straight into `folder` as an earlier start of the program (or
// another machine) left it there.
void PlantRun(const fs::path& folder, const std::u16string& pupil, int id, std::int64_t started) {
  RunRecord run;
  run.exercise = kWindowTitle;
  run.pupil = pupil;
  run.machine = "class-3";
  run.user = ::geteuid();
  run.started = started;
  run.written = started + 60;
  run.rows = {{{u"String", std::u16string(kTotalSecondsCaption)},
               {u"Number", platform::Utf8ToUtf16(std::to_string(id))}},
              {}};
  fs::create_directories(folder);
  WriteFile(folder / NewRunRecordName(run), FormatRunRecord(run));
}

// The total-seconds values of the runs on the session's sheet, in order.
std::vector<std::u16string> SheetIds(const StatisticsSession& session) {
  std::vector<std::u16string> ids;
  for (const auto& row : session.Workbook()->Rows()) {
    if (row.size() == 2 && row[0] == kTotalSecondsCaption) ids.push_back(row[1]);
  }
  return ids;
}

using SheetState = StatisticsSession::SheetState;

// The share hangs from the start: Open and Record return at once, and the
// sheet waits for the pupil's earlier runs; when the folder answers, the
// sheet holds every run of the pupil once, in the order of their starts,
// wherever each was (the records, the outbox, this session), and Retry for
// another pupil reads that pupil's own.
TEST_F(StatisticsSessionTest, TheSheetWaitsForTheEarlierRunsWithoutHoldingUpTheRun) {
  const std::int64_t now = platform::CurrentTime();
  PlantRun(Records(), u"Аня", 1, now - 3000);
  PlantRun(Records(), u"Борис", 10, now - 2500);
  PlantRun(Records(), u"аня ", 2, now - 2000);  // the same pupil, typed otherwise
  PlantRun(Outbox(), u"Аня", 3, now - 1000);    // left by an earlier start
  std::optional<StatisticsSession::ScopedClassFolderHold> hung(std::in_place);
  auto session = NewSession();
  RecordRun(*session, u"Аня", 4);
  EXPECT_EQ(session->LastRunPlace(), RunPlace::kBeingDelivered);
  EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kLoading);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"4"));

  hung.reset();
  session->WaitForDelivery();
  EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kComplete);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"1", u"2", u"3", u"4"));
  EXPECT_EQ(session->LastRunPlace(), RunPlace::kDelivered);
  // Rows added now follow on the same sheet.
  session->AddRow(kTotalSecondsCaption, u"5", kNumberType);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"1", u"2", u"3", u"4", u"5"));

  session->Open(u"Борис");
  session->WaitForDelivery();
  EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kComplete);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"10"));
  session->Open(u"Аня");
  session->WaitForDelivery();
  EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kComplete);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"1", u"2", u"3", u"4", u"5"))
      << "the cut-short run recorded at the change of pupil, once";
}

// The folder never answers: the sheet is made from what is known, the
// outbox and this run; the earlier runs join it if they come after all.
TEST_F(StatisticsSessionTest, WithoutAnAnswerTheSheetHoldsTheOutboxAndThisRun) {
  const std::int64_t now = platform::CurrentTime();
  PlantRun(Records(), u"Аня", 1, now - 3000);
  PlantRun(Outbox(), u"Аня", 2, now - 1000);
  std::optional<StatisticsSession::ScopedClassFolderHold> hung(std::in_place);
  auto session = NewSession();
  RecordRun(*session, u"Аня", 3);
  session->GiveUpOnEarlierRuns();
  EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kWithoutEarlierRuns);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"2", u"3"));
  const fs::path copy = Scratch() / "copy.xls";
  ASSERT_TRUE(session->SaveAs(platform::Utf8ToUtf16(copy.native())));
  EXPECT_THAT(RunIds(copy, u"Аня"), ElementsAre(u"2", u"3"));

  hung.reset();
  session->WaitForDelivery();
  EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kComplete);
  EXPECT_THAT(SheetIds(*session), ElementsAre(u"1", u"2", u"3"));
}

// A records folder that cannot be listed is said to be so at once, and the
// sheet shows what is known.
TEST_F(StatisticsSessionTest, AnUnreadableRecordsFolderGivesTheSheetWithoutEarlierRuns) {
  PlantRun(Records(), u"Аня", 1, platform::CurrentTime() - 3000);
  ::chmod(Records().c_str(), 0);
  {
    // On this thread, where the permissions bind even a test run as root.
    const StatisticsSession::ScopedInlineDelivery here;
    const WithoutPermissionOverride asPupil;
    auto session = NewSession();
    RecordRun(*session, u"Аня", 2);
    EXPECT_EQ(session->UpdatePupilSheet(), SheetState::kWithoutEarlierRuns);
    EXPECT_THAT(SheetIds(*session), ElementsAre(u"2"));
  }
  ::chmod(Records().c_str(), 0755);
}

// Choosing the class's folder may fail on the delivery thread (here: no
// memory left); the program goes on, and the run is delivered to the folder
// the session started with.
TEST_F(StatisticsSessionTest, WhatTheDeliveryThreadThrowsEndsNothing) {
  fs::create_directories(Outbox().parent_path());
  StatisticsSession session(kWindowTitle, Places(), nullptr,
                            []() -> StatisticsSession::ChosenFolder { throw std::bad_alloc(); });
  RecordRun(session, u"Аня", 1);
  session.WaitForDelivery();
  EXPECT_EQ(session.LastRunPlace(), RunPlace::kDelivered);
  EXPECT_THAT(RunIds(Workbook(), u"Аня"), ElementsAre(u"1"));
}

TEST(RunRecordTest, SurvivesItsFileWithEveryCharacterAndRowShape) {
  RunRecord record;
  record.exercise = u"Игра «Пестрель»";
  record.pupil = u"Аня\t\\n\"Ё\" 😀\r\n";
  record.machine = "class-3";
  record.user = 1001;
  record.started = 946684800;
  record.written = 946684895;
  record.order = 42;
  record.rows = {{{u"String", u"a\tb"}, {u"Number", u"5"}}, {}, {{u"String", u""}}};
  const ParsedRunRecord parsed = ParseRunRecord(FormatRunRecord(record));
  ASSERT_TRUE(parsed.record) << parsed.problem;
  EXPECT_EQ(*parsed.record, record);
}

TEST(RunRecordTest, WhatIsNotAWholeRecordIsRefusedWithTheReason) {
  RunRecord record;
  record.pupil = u"Аня";
  const std::string whole = FormatRunRecord(record);
  const std::pair<std::string, const char*> cases[] = {
      {"", "not a record of a run"},
      {"<?xml version=\"1.0\"?><Workbook/>", "not a record of a run"},
      {whole.substr(0, whole.size() - 4), "cut short"},
      {"pestrel-run 2\npupil\tЯ\nend\n", "a record of a later version of the program"},
      {"pestrel-run 1\nexercise\tx\nend\n", "no pupil"},
      {"pestrel-run 1\npupil\t\\q\nend\n", "line 2 does not parse"},
      {"pestrel-run 1\npupil\tЯ\nrow\tString\nend\n", "line 3 does not parse"},
      {"pestrel-run 1\npupil\tЯ\nuser\t-1\nend\n", "line 3 does not parse"},
      {std::string(kMaxRunRecordBytes + 1, 'x'), "larger than any record"},
  };
  for (const auto& [bytes, problem] : cases) {
    const ParsedRunRecord parsed = ParseRunRecord(bytes);
    EXPECT_FALSE(parsed.record) << bytes.substr(0, 60);
    EXPECT_EQ(parsed.problem, problem) << bytes.substr(0, 60);
  }
  EXPECT_TRUE(ParseRunRecord("pestrel-run 1\npupil\tЯ\nfuture\tfield\nend\n").record)
      << "a later version's extra line is ignored";
}

TEST(RunRecordTest, NamesAreNewEachTimeAndSortByTime) {
  RunRecord record;
  record.machine = "m";
  record.written = 946684800;
  const std::string first = NewRunRecordName(record);
  EXPECT_NE(NewRunRecordName(record), first);
  EXPECT_TRUE(first.starts_with("20000101T000000Z-m-u0-p")) << first;
  EXPECT_TRUE(first.ends_with(".run"));
  record.written += 1;
  EXPECT_LT(first, NewRunRecordName(record));
}

}  // namespace
}  // namespace results::testing
