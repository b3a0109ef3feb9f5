// The end screen's Print and Save As buttons in the whole program, driven
// by window messages: each opens its dialog over the end screen, and the
// dialog's own button prints or saves and closes it, leaving the end
// screen and the program as they were; Retry takes an open dialog along.
// Both dialogs are checked over the end screen against
// docs/print-dialog.png and docs/save-as-dialog.png, and the printer
// dialog with a long list scrolled to its default against
// docs/print-dialog-long-list.png.

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "app/results/endscreen/SaveAsDialog.h"
#include "app/results/endscreen/SelectPrinterDialog.h"
#include "engine/platform/print/headless/HeadlessSpooler.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class EndScreenDialogs : public ProgramFixture {
 protected:
  EndScreenDialogs() { platform::InstallSpoolerBackend(spooler); }
  ~EndScreenDialogs() override { platform::InstallSpoolerBackend(nullptr); }

  // A run by `pupil` up to its end screen: the game screen is left
  // unfinished, which ends the run just as the reward's Exit does.
  IMDialogBase* RunToTheEndScreen(const std::u16string& pupil) {
    Start();
    return RunFromTheStartScreen(pupil);
  }
  IMDialogBase* RunFromTheStartScreen(const std::u16string& pupil) {
    ConfirmName(pupil);
    PressKey(VK_ESCAPE);
    EXPECT_NE(app->GameScreen(), nullptr);
    if (app->GameScreen()) app->GameScreen()->Close();
    Step();
    IMDialogBase* end = TopScreen();
    EXPECT_TRUE(end && IsEndScreen(end));
    return end;
  }
  // The open dialog of kind D, wherever it lies in the tree.
  template <class D>
  D* OpenDialog() const {
    return FindFirst<D>(app->Window());
  }
  void AddPrinter(const std::u16string& name) {
    spooler->AddPrinter({.name = name, .paper = {}, .acceptsJobs = true, .output = {}});
  }
  // Lets the printer dialog's calls to the spooler finish, then takes
  // their answers.
  void AnswerPrintTasks() {
    app->PrintTasks().Wait();
    Step();
  }

  std::shared_ptr<platform::HeadlessSpooler> spooler =
      std::make_shared<platform::HeadlessSpooler>();
};

TEST_F(EndScreenDialogs, SaveAsOpensTheDialogAndItsButtonWritesTheStatisticsAtOnce) {
  IMDialogBase* end = RunToTheEndScreen(u"Ваня");
  // The run's rows are in the file as soon as it ends.
  ASSERT_TRUE(std::filesystem::exists(StatisticsFile()));
  EXPECT_THAT(RowsOf(u"Ваня"), SizeIs(4));
  Click(FindButton(end, u"SaveAsButton"));
  auto* dialog = OpenDialog<IMSaveAsDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetPath(), results::StatisticsFilePath(kProgramTitle));
  ExpectScreen("save-as-dialog.png");

  Click(dialog->saveAsButton);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{end});
  EXPECT_EQ(OpenDialog<IMSaveAsDialog>(), nullptr);
  EXPECT_FALSE(quit);
  ASSERT_TRUE(std::filesystem::exists(StatisticsFile()));
  EXPECT_THAT(RowsOf(u"Ваня"), SizeIs(4));

  // A copy elsewhere leaves the statistics file as it is.
  Click(FindButton(end, u"SaveAsButton"));
  dialog = OpenDialog<IMSaveAsDialog>();
  ASSERT_NE(dialog, nullptr);
  Post(WM_CHAR, u'2');
  Step();
  Click(dialog->saveAsButton);
  const std::filesystem::path copy = StatisticsFile().string() + "2";
  EXPECT_TRUE(std::filesystem::exists(copy));
  Click(FindButton(end, u"CloseButton"));
  EXPECT_TRUE(quit);
  Finish();
  EXPECT_THAT(RowsOf(u"Ваня"), SizeIs(4));
}

TEST_F(EndScreenDialogs, PrintOpensTheDialogAndItsButtonPrintsOnTheChosenPrinter) {
  for (const char16_t* name : {u"Кабинет информатики", u"Учительская", u"Библиотека"}) {
    AddPrinter(name);
  }
  spooler->SetDefault(u"Учительская");
  IMDialogBase* end = RunToTheEndScreen(u"Ваня");
  Click(FindButton(end, u"PrintButton"));
  auto* dialog = OpenDialog<IMSelectPrinterDialog>();
  ASSERT_NE(dialog, nullptr);
  AnswerPrintTasks();
  ASSERT_NE(dialog->printerList->selected, nullptr);
  EXPECT_EQ(dialog->printerList->selected->GetPlainText(), u"Учительская");
  ExpectScreen("print-dialog.png");

  Click(dialog->printButton);
  AnswerPrintTasks();
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{end});
  EXPECT_EQ(OpenDialog<IMSelectPrinterDialog>(), nullptr);
  EXPECT_FALSE(quit);
  const std::vector<platform::HeadlessSpooler::Job> jobs = spooler->Jobs();
  ASSERT_THAT(jobs, SizeIs(1));
  EXPECT_EQ(jobs[0].printer, u"Учительская");
  EXPECT_EQ(jobs[0].title, u"Print1: Printing");

  // Close prints nothing and leaves the end screen working.
  Click(FindButton(end, u"PrintButton"));
  dialog = OpenDialog<IMSelectPrinterDialog>();
  ASSERT_NE(dialog, nullptr);
  AnswerPrintTasks();
  Click(dialog->closeButton);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{end});
  EXPECT_EQ(OpenDialog<IMSelectPrinterDialog>(), nullptr);
  EXPECT_THAT(spooler->Jobs(), SizeIs(1));
}

// A school's print server gives many queues: the list scrolls, and the
// default one, far down, is chosen and in view; a long name ends in "…"
// before the bar.
TEST_F(EndScreenDialogs, ALongListOfPrintersScrollsToTheDefault) {
  for (int i = 1; i <= 14; ++i) {
    AddPrinter(i == 7 ? u"Кабинет 7, цветной лазерный принтер у окна в конце коридора"
                      : u"Кабинет " + platform::Utf8ToUtf16(std::to_string(i)));
  }
  spooler->SetDefault(u"Кабинет 11");
  IMDialogBase* end = RunToTheEndScreen(u"Ваня");
  Click(FindButton(end, u"PrintButton"));
  auto* dialog = OpenDialog<IMSelectPrinterDialog>();
  ASSERT_NE(dialog, nullptr);
  AnswerPrintTasks();
  ASSERT_EQ(dialog->printerList->items.size(), 14u);
  EXPECT_EQ(dialog->ChosenPrinter(), u"Кабинет 11");
  EXPECT_FALSE(dialog->printerList->scrollBar->IsHidden());
  EXPECT_GT(dialog->printerList->scrollBar->GetScrollPos(), 0);
  EXPECT_EQ(dialog->printerList->items[6]->GetPlainText().back(), u'…');
  ExpectScreen("print-dialog-long-list.png");

  Click(dialog->printButton);
  AnswerPrintTasks();
  EXPECT_EQ(OpenDialog<IMSelectPrinterDialog>(), nullptr);
  const std::vector<platform::HeadlessSpooler::Job> jobs = spooler->Jobs();
  ASSERT_THAT(jobs, SizeIs(1));
  EXPECT_EQ(jobs[0].printer, u"Кабинет 11");
}

// A dialog still open when Retry was pressed stayed in the tree, hidden
// under the screens that followed, until the program ended. The dialogs are
// not modal and lie clear of Retry, so the pupil can press it with either
// up: each must go with its end screen, and the next run must not find it.
TEST_F(EndScreenDialogs, RetryTakesAnOpenDialogAwayWithTheEndScreen) {
  AddPrinter(u"Учительская");
  IMDialogBase* end = RunToTheEndScreen(u"Ваня");
  for (const char16_t* opener : {u"PrintButton", u"SaveAsButton"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(opener));
    Click(FindButton(end, opener));
    ASSERT_TRUE(OpenDialog<IMSelectPrinterDialog>() || OpenDialog<IMSaveAsDialog>());

    Click(FindButton(end, u"RetryButton"));
    ASSERT_EQ(Screens().size(), 1u);
    EXPECT_TRUE(IsStartScreen(TopScreen()));
    EXPECT_EQ(OpenDialog<IMSelectPrinterDialog>(), nullptr);
    EXPECT_EQ(OpenDialog<IMSaveAsDialog>(), nullptr);

    // The keyboard reaches the new start screen, and the run goes on.
    end = RunFromTheStartScreen(u"Оля");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(app->PupilName(), u"Оля");
  }
}

}  // namespace
