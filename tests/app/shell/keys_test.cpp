// The global keys and the exit prompt: Enter, Esc, F1, F12 and Ctrl+I in
// every state of a run.

#include <gmock/gmock.h>

#include "app/results/workbook/StatisticsCaptions.h"
#include "app/shell/Credits.h"
#include "app/shell/ExitPrompt.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

class Keys : public ProgramFixture {
 protected:
  // From the start screen into the game, with a pupil's name.
  void ReachTheGame() {
    Start();
    ConfirmName(u"Ваня");
    PressKey(VK_ESCAPE);
    ASSERT_EQ(TopScreen(), app->GameScreen());
  }
  IMDialogBase* Prompt() const {
    const auto prompts = RootLayer(shell::kExitPromptLayer);
    return prompts.empty() ? nullptr : static_cast<IMDialogBase*>(prompts.back());
  }
};

TEST_F(Keys, EnterConfirmsTheStartScreenOnceForItsThreeMessages) {
  Start();
  IMDialogBase* start = TopScreen();
  Type(u"Ваня");
  PressEnter();
  // One instruction container in place of the start screen; one start of
  // the exercise.
  const auto screens = Screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(screens[0], start);
  EXPECT_FALSE(IsStartScreen(screens[0]));
  EXPECT_TRUE(app->IsInstructionRunning());
  // The Enter key's character did not reach any field.
  EXPECT_EQ(app->PupilName(), u"Ваня");
}

TEST_F(Keys, TheStartButtonConfirmsLikeEnter) {
  Start();
  Type(u"Оля");
  Click(FindButton(TopScreen(), u"StartPopStartButton"));
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_FALSE(IsStartScreen(TopScreen()));
  EXPECT_EQ(app->PupilName(), u"Оля");
  ASSERT_NE(app->Workbook(), nullptr);
}

// The Space the closing speech asks for added a space to the name (a
// worksheet "Ваня " beside "Ваня"), and one Enter both closed the help and
// started the exercise: the key that closes the help is the help's.
TEST_F(Keys, TheKeyThatClosesTheHelpOverTheStartScreenIsTheHelps) {
  Start();
  IMEditBar* name = FindFirst<IMEditBar>(TopScreen());
  Type(u"Ваня");
  const auto pressTyping = [this](int32_t vk, char16_t typed) {
    Post(WM_KEYDOWN, static_cast<uint32_t>(vk));
    if (typed != 0) Post(WM_CHAR, typed);
    Step();
    Post(WM_KEYUP, static_cast<uint32_t>(vk));  // let go after a pass
    Step();
  };
  // Each key that may close it, with the character it types (0: none),
  // while the guide acts and once the closing speech asks for the space bar.
  struct Case {
    const char* what;
    int32_t vk;
    char16_t typed;
    bool atItsEnd;
  };
  const Case cases[] = {
      {"Space", VK_SPACE, u' ', false},      {"Enter", VK_RETURN, u'\r', false},
      {"a letter", 0x41, u'а', false},       {"Backspace", VK_BACK, u'\b', false},
      {"Delete", VK_DELETE, 0, false},       {"Esc", VK_ESCAPE, 27, false},
      {"Space at its end", VK_SPACE, u' ', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PressKey(VK_F1);
    ASSERT_TRUE(app->IsInstructionRunning());
    if (c.atItsEnd) {
      Run(39'000);
      ASSERT_TRUE(app->IsInstructionFinished());
      ASSERT_TRUE(app->IsInstructionRunning());
    }
    pressTyping(c.vk, c.typed);
    EXPECT_FALSE(app->IsInstructionRunning());
    EXPECT_TRUE(IsStartScreen(TopScreen()));
    EXPECT_EQ(name->GetText(), u"Ваня");
  }
  EXPECT_EQ(app->ExtraInstructionCalls(), 7);
  // The next key is the name field's again.
  pressTyping(0x41, u'а');
  EXPECT_EQ(name->GetText(), u"Ваняа");
}

TEST_F(Keys, F1DuringTheFirstInstructionIsIgnoredAndNotCounted) {
  Start();
  ConfirmName(u"Ваня");
  IMDialogBase* instruction = TopScreen();
  PressKey(VK_F1);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{instruction});
  EXPECT_EQ(app->ExtraInstructionCalls(), 0);
  // Space does nothing before the instruction has ended; Esc closes it.
  PressKey(VK_ESCAPE);
  EXPECT_EQ(TopScreen(), app->GameScreen());
}

TEST_F(Keys, F1OverTheGameOpensTheInstructionThatTheNextKeyCloses) {
  ReachTheGame();
  IMDialogBase* game = app->GameScreen();
  PressKey(VK_F1);
  // The F1 press itself did not close it.
  ASSERT_EQ(Screens().size(), 2u);
  EXPECT_EQ(Screens()[0], game);
  EXPECT_EQ(app->ExtraInstructionCalls(), 1);
  // F1 again is the next key: it closes rather than opens.
  PressKey(VK_F1);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{game});
  EXPECT_EQ(app->ExtraInstructionCalls(), 1);
  EXPECT_FALSE(app->IsInstructionRunning());
  PressKey(VK_F1);
  EXPECT_EQ(app->ExtraInstructionCalls(), 2);
}

TEST_F(Keys, F12TwiceOpensOnePromptAndCancelLeavesTheScreenAsItWas) {
  ReachTheGame();
  const std::vector<uint32_t> before = Frame();
  PressKey(VK_F12);
  PressKey(VK_F12);
  ASSERT_EQ(RootLayer(shell::kExitPromptLayer).size(), 1u);
  ExpectScreen("shell-exit-prompt.png");
  Click(FindButton(Prompt(), u"CancelButton"));
  EXPECT_TRUE(RootLayer(shell::kExitPromptLayer).empty());
  EXPECT_EQ(app->ExitPrompt(), nullptr);
  EXPECT_EQ(TopScreen(), app->GameScreen());
  // Park the pointer where it was, off the window, for an equal frame.
  MoveTo(POINT{-100, -100});
  EXPECT_TRUE(Frame() == before);
  // The prompt opens again afterwards.
  PressKey(VK_F12);
  EXPECT_EQ(RootLayer(shell::kExitPromptLayer).size(), 1u);
}

TEST_F(Keys, RetryOnTheStartScreenOnlyRemovesThePrompt) {
  Start();
  IMDialogBase* start = TopScreen();
  PressKey(VK_F12);
  Click(FindButton(Prompt(), u"RetryButton"));
  EXPECT_TRUE(RootLayer(shell::kExitPromptLayer).empty());
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{start});
}

TEST_F(Keys, RetryDuringTheFirstInstructionOnlyRemovesThePrompt) {
  Start();
  ConfirmName(u"Ваня");
  IMDialogBase* instruction = TopScreen();
  PressKey(VK_F12);
  Click(FindButton(Prompt(), u"RetryButton"));
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{instruction});
  PressKey(VK_ESCAPE);
  EXPECT_EQ(TopScreen(), app->GameScreen());
}

TEST_F(Keys, RetryDuringTheGameWritesTheClosingRowsAndStartsOverAboveTheEndScreen) {
  ReachTheGame();
  Wait(12'000, 1000);
  PressKey(VK_F12);
  Click(FindButton(Prompt(), u"RetryButton"));
  const auto screens = Screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(IsEndScreen(screens[0]));
  EXPECT_TRUE(IsStartScreen(screens[1]));
  const auto rows = app->Workbook()->Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].front(), results::kExtraInstructionCallsCaption);
  EXPECT_EQ(rows[2].back(), u"12");
  EXPECT_TRUE(rows[3].empty());

  // Confirming the new start screen runs the instruction and a new game.
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  EXPECT_EQ(TopScreen(), app->GameScreen());
  EXPECT_FALSE(IsEndScreen(app->GameScreen()));
}

TEST_F(Keys, RetryOnTheEndScreensPromptStartsOverEvenThoughTheGameHasGone) {
  ReachTheGame();
  PaintEverything();
  ClickAt(POINT{760, 30});
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  PressKey(VK_F12);
  Click(FindButton(Prompt(), u"RetryButton"));
  const auto screens = Screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_TRUE(IsEndScreen(screens[0]));
  EXPECT_TRUE(IsStartScreen(screens[1]));
  // No second set of closing rows.
  EXPECT_EQ(app->Workbook()->Rows().size(), 4u);
}

TEST_F(Keys, CloseInThePromptEndsTheProgram) {
  Start();
  PressKey(VK_F12);
  Click(FindButton(Prompt(), u"CloseButton"));
  EXPECT_TRUE(quit);
}

TEST_F(Keys, CtrlIOpensTheCreditsAboveThePromptAndGivesThePointerBack) {
  ReachTheGame();
  MoveTo(POINT{400, 300});
  // The game hides the pointer under its brush.
  const int32_t hidden = window->CursorDisplayCount();
  PressKey(VK_F12);
  // The prompt takes the pointer from the game, which gives it back.
  MoveTo(POINT{400, 310});
  EXPECT_GT(window->CursorDisplayCount(), hidden);

  // I alone does nothing.
  PressKey('I');
  EXPECT_TRUE(RootLayer(shell::kCreditsLayer).empty());

  const int32_t beforeCredits = window->CursorDisplayCount();
  PressCtrlI();
  ASSERT_EQ(RootLayer(shell::kCreditsLayer).size(), 1u);
  EXPECT_GT(window->CursorDisplayCount(), 1);
  auto* credits = static_cast<IMDialogBase*>(RootLayer(shell::kCreditsLayer)[0]);
  EXPECT_TRUE(Shows(credits, u"ЛУМИРА"));
  ExpectScreen("shell-credits.png");
  // A second Ctrl+I while they are open does nothing.
  PressCtrlI();
  EXPECT_EQ(RootLayer(shell::kCreditsLayer).size(), 1u);

  Click(FindButton(credits, u"ExitButton"));
  EXPECT_TRUE(RootLayer(shell::kCreditsLayer).empty());
  EXPECT_EQ(RootLayer(shell::kExitPromptLayer).size(), 1u);
  EXPECT_EQ(window->CursorDisplayCount(), beforeCredits);
  // And they open again.
  PressCtrlI();
  EXPECT_EQ(RootLayer(shell::kCreditsLayer).size(), 1u);
}

TEST_F(Keys, CtrlIComesWithTheLowerCaseAndCyrillicCodesOfTheKey) {
  Start();
  for (uint32_t code : {0x69u, 0xD8u, 0xF8u, 0x149u}) {
    window->HoldKey(VK_CONTROL, true);
    Post(WM_KEYDOWN, code);
    Step();
    window->HoldKey(VK_CONTROL, false);
    ASSERT_EQ(RootLayer(shell::kCreditsLayer).size(), 1u) << code;
    Click(FindButton(static_cast<IMDialogBase*>(RootLayer(shell::kCreditsLayer)[0]),
                     u"ExitButton"));
    EXPECT_TRUE(RootLayer(shell::kCreditsLayer).empty());
  }
}

}  // namespace
