// Input that arrives before a screen has become live: keys a child presses
// while the program is still starting, and keys and clicks queued in the
// same pass as the one that changes the screen. Each batch of messages is
// posted at once and handled in one go, as the window hands over what the
// desktop queued while the program was busy. A key pressed while the start
// screen was still waiting to become live used to crash the program: the
// screen's own Enter handler deleted the screen in the middle of its own
// keyboard routing.

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/results/endscreen/SaveAsDialog.h"
#include "app/results/endscreen/SelectPrinterDialog.h"
#include "app/shell/Credits.h"
#include "app/shell/ExitPrompt.h"
#include "engine/platform/print/headless/HeadlessSpooler.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

class EarlyInput : public ProgramFixture {
 protected:
  EarlyInput() {
    platform::InstallSpoolerBackend(spooler);
    spooler->AddPrinter({.name = u"Кабинет", .paper = {}, .acceptsJobs = true, .output = {}});
  }
  ~EarlyInput() override { platform::InstallSpoolerBackend(nullptr); }

  // The messages of one key press, without a pass after them.
  void QueueKey(int32_t vk, char16_t typed = 0) {
    Post(WM_KEYDOWN, static_cast<uint32_t>(vk));
    if (typed) Post(WM_CHAR, typed);
    Post(WM_KEYUP, static_cast<uint32_t>(vk));
  }
  void QueueText(const std::u16string& text) {
    for (char16_t ch : text) QueueKey(0x41, ch);  // the key code does not matter to the field
  }
  void QueueClick(POINT p) {
    window->PlaceCursor(p.x, p.y);
    Post(WM_MOUSEMOVE, 0, MakeLParam(p.x, p.y));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
    Post(WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
  }

  void ReachTheGame() {
    Start();
    ConfirmName(u"Ваня");
    PressKey(VK_ESCAPE);
    ASSERT_EQ(TopScreen(), app->GameScreen());
  }
  IMDialogBase* ReachTheEndScreen() {
    ReachTheGame();
    app->GameScreen()->Close();
    Step();
    EXPECT_TRUE(IsEndScreen(TopScreen()));
    return TopScreen();
  }
  size_t Overlays(int32_t layer) const { return RootLayer(layer).size(); }

  std::shared_ptr<platform::HeadlessSpooler> spooler =
      std::make_shared<platform::HeadlessSpooler>();
};

TEST_F(EarlyInput, KeysPressedWhileTheProgramStartsReachTheStartScreen) {
  // What the entry point does, with the keys already queued before its
  // loop takes its first pass: a pupil pressing A and Enter, five times.
  app = IMApp<App>::Instance(kProgramTitle, false);
  app->ShowStartScreen();
  for (int i = 0; i < 5; ++i) {
    QueueKey(0x41, u'a');
    QueueKey(VK_RETURN, u'\r');
  }
  Step();
  Wait(200);
  EXPECT_FALSE(quit);
  EXPECT_EQ(app->PupilName(), u"a");
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_FALSE(IsStartScreen(TopScreen()));
  EXPECT_TRUE(app->IsInstructionRunning());
  ASSERT_NE(app->Workbook(), nullptr);
}

TEST_F(EarlyInput, TheNameTypedAndEscPressedInOnePassReachTheGame) {
  Start();
  QueueText(u"Оля");
  QueueKey(VK_RETURN, u'\r');
  QueueKey(VK_ESCAPE, 0x1B);
  Step();
  EXPECT_EQ(app->PupilName(), u"Оля");
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(TopScreen(), app->GameScreen());
}

TEST_F(EarlyInput, TheKeyAfterF1ClosesTheInstructionItOpenedInTheSamePass) {
  ReachTheGame();
  QueueKey(VK_F1);
  QueueKey(VK_SPACE, u' ');
  Step();
  EXPECT_EQ(app->ExtraInstructionCalls(), 1);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{app->GameScreen()});
  EXPECT_FALSE(app->IsInstructionRunning());
}

TEST_F(EarlyInput, F12AndCtrlIInOnePassOpenThePromptAndTheCreditsOnce) {
  ReachTheGame();
  QueueKey(VK_F12);
  QueueKey(VK_F12);
  window->HoldKey(VK_CONTROL, true);
  QueueKey('I', 9);
  QueueKey('I', 9);
  Step();
  window->HoldKey(VK_CONTROL, false);
  EXPECT_EQ(Overlays(shell::kExitPromptLayer), 1u);
  EXPECT_EQ(Overlays(shell::kCreditsLayer), 1u);
}

TEST_F(EarlyInput, KeysRightAfterTheRewardsExitReachTheEndScreen) {
  ReachTheGame();
  PaintEverything();
  QueueClick(POINT{760, 30});  // the reward's Exit picture
  QueueKey(VK_RETURN, u'\r');
  QueueKey(VK_F12);
  Step();
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  EXPECT_EQ(CountScreens(IsEndScreen), 1);
  EXPECT_EQ(Overlays(shell::kExitPromptLayer), 1u);
}

TEST_F(EarlyInput, ThePathTypedAsSaveAsOpensReachesItsField) {
  IMDialogBase* end = ReachTheEndScreen();
  QueueClick(Centre(FindButton(end, u"SaveAsButton")));
  QueueText(u"2");
  Step();
  auto* dialog = FindFirst<IMSaveAsDialog>(end);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetPath(), results::StatisticsFilePath(kProgramTitle) + u"2");
}

TEST_F(EarlyInput, KeysAsThePrintDialogOpensLeaveItOpenAndWorking) {
  IMDialogBase* end = ReachTheEndScreen();
  QueueClick(Centre(FindButton(end, u"PrintButton")));
  QueueKey(VK_RETURN, u'\r');
  QueueKey(VK_ESCAPE, 0x1B);
  Step();
  auto* dialog = FindFirst<IMSelectPrinterDialog>(end);
  ASSERT_NE(dialog, nullptr);
  Click(dialog->closeButton);
  Step();
  EXPECT_EQ(FindFirst<IMSelectPrinterDialog>(end), nullptr);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{end});
}

TEST_F(EarlyInput, ANameTypedAsRetryOpensTheStartScreenStartsTheNextRun) {
  IMDialogBase* end = ReachTheEndScreen();
  QueueClick(Centre(FindButton(end, u"RetryButton")));
  QueueText(u"Петя");
  QueueKey(VK_RETURN, u'\r');
  Step();
  EXPECT_EQ(app->PupilName(), u"Петя");
  EXPECT_EQ(CountScreens(IsStartScreen), 0);
  EXPECT_TRUE(app->IsInstructionRunning());
}

}  // namespace
