// Print and Save As on the end screen show the pupil's earlier runs, read
// from the class's folder on the statistics session's own thread. With the
// folder not answering, the run goes on as ever; the buttons say that the
// earlier runs are still on their way and go on by themselves when they
// come, or with what is known once the wait is over.

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>

#include "app/results/endscreen/EndScreen.h"
#include "app/results/endscreen/SaveAsDialog.h"
#include "app/results/endscreen/SelectPrinterDialog.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/records/RunRecord.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/print/headless/HeadlessSpooler.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using ::testing::ElementsAre;

class EarlierRuns : public ProgramFixture {
 protected:
  EarlierRuns() {
    platform::InstallSpoolerBackend(spooler);
    spooler->AddPrinter({.name = u"Учительская", .paper = {}, .acceptsJobs = true, .output = {}});
    spooler->SetDefault(u"Учительская");
  }
  ~EarlierRuns() override { platform::InstallSpoolerBackend(nullptr); }

  // A run of `pupil` an hour ago, in the class's records, whose
  // total-seconds row says `seconds`.
  void PlantEarlierRun(const std::u16string& pupil, const std::u16string& seconds) {
    results::RunRecord run;
    run.exercise = kProgramTitle;
    run.pupil = pupil;
    run.machine = "class-3";
    run.user = ::geteuid();
    run.started = platform::CurrentTime() - 3600;
    run.written = run.started + 60;
    run.rows = {{{u"String", std::u16string(results::kTotalSecondsCaption)}, {u"Number", seconds}}, {}};
    const std::filesystem::path records = StatisticsFile().parent_path() / results::kRecordsFolderName;
    std::filesystem::create_directories(records);
    std::string name = results::NewRunRecordName(run);
    ASSERT_FALSE(results::CreateFileOnce(records, name, results::FormatRunRecord(run), 0644));
  }

  IMDialogBase* RunToTheEndScreen(const std::u16string& pupil) {
    Start();
    ConfirmName(pupil);
    EXPECT_TRUE(app->IsInstructionRunning()) << "the start waits for nothing";
    PressKey(VK_ESCAPE);
    if (app->GameScreen()) app->GameScreen()->Close();
    Step();
    IMDialogBase* end = TopScreen();
    EXPECT_TRUE(end && IsEndScreen(end));
    return end;
  }

  // Whether `container` shows `text` now (a hidden line keeps its text).
  static bool ShowsNow(IMDialogBase* container, const std::u16string& text) {
    bool shown = false;
    ForEach(container, [&](IMControl* c) {
      auto* view = dynamic_cast<IMTextView*>(c);
      if (view && view->GetPlainText() == text && !c->IsHidden()) shown = true;
    });
    return shown;
  }

  // The total-seconds values of the pupil's sheet.
  std::vector<std::u16string> SheetSeconds() const {
    std::vector<std::u16string> seconds;
    for (const auto& row : app->Workbook()->Rows()) {
      if (row.size() == 2 && row[0] == results::kTotalSecondsCaption) seconds.push_back(row[1]);
    }
    return seconds;
  }

  std::shared_ptr<platform::HeadlessSpooler> spooler =
      std::make_shared<platform::HeadlessSpooler>();
};

TEST_F(EarlierRuns, PrintWaitsForThemAndOpensItsDialogWhenTheyCome) {
  PlantEarlierRun(u"Ваня", u"777");
  std::optional<results::StatisticsSession::ScopedClassFolderHold> hung(std::in_place);
  IMDialogBase* end = RunToTheEndScreen(u"Ваня");
  Click(FindButton(end, u"PrintButton"));
  EXPECT_EQ(FindFirst<IMSelectPrinterDialog>(end), nullptr);
  EXPECT_TRUE(ShowsNow(end, shell::kEarlierRunsLoadingText));
  // Pressed again while waiting: still one dialog when they come.
  Click(FindButton(end, u"PrintButton"));

  hung.reset();
  // The session's thread wakes the loop so; a pass takes the runs and
  // opens the dialog, the next shows it.
  Post(WM_NULL, 0);
  Step();
  Step();
  auto* dialog = FindFirst<IMSelectPrinterDialog>(end);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(ShowsNow(end, shell::kEarlierRunsLoadingText));
  EXPECT_EQ(SheetSeconds().front(), u"777");
  EXPECT_EQ(SheetSeconds().size(), 2u) << "the earlier run, then this one";
  app->PrintTasks().Wait();
  Step();
  Click(dialog->printButton);
  app->PrintTasks().Wait();
  Step();
  EXPECT_EQ(spooler->Jobs().size(), 1u);
}

TEST_F(EarlierRuns, SaveAsGoesOnWithWhatIsKnownWhenTheyDoNotComeInTime) {
  PlantEarlierRun(u"Ваня", u"777");
  const results::StatisticsSession::ScopedClassFolderHold hung;
  IMDialogBase* end = RunToTheEndScreen(u"Ваня");
  Click(FindButton(end, u"SaveAsButton"));
  EXPECT_TRUE(ShowsNow(end, shell::kEarlierRunsLoadingText));
  const auto wait = results::StatisticsSession::kEarlierRunsWait.count();
  Wait(wait - 100);
  EXPECT_EQ(FindFirst<IMSaveAsDialog>(end), nullptr);
  // The other buttons answer meanwhile: F12 opens the exit prompt.
  PressKey(VK_F12);
  EXPECT_NE(app->ExitPrompt(), nullptr);
  Click(FindButton(app->ExitPrompt(), u"CancelButton"));

  Wait(200);
  auto* dialog = FindFirst<IMSaveAsDialog>(end);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(ShowsNow(end, shell::kEarlierRunsLoadingText));
  EXPECT_TRUE(ShowsNow(end, shell::kEarlierRunsUnreadText));
  EXPECT_EQ(SheetSeconds().size(), 1u) << "this run alone";
  Post(WM_CHAR, u'2');
  Step();
  Click(dialog->saveAsButton);
  const StatisticsWorkbook copy(results::StatisticsFilePath(kProgramTitle) + u"2", u"Ваня");
  EXPECT_EQ(copy.Rows().size(), 4u);
}

}  // namespace
