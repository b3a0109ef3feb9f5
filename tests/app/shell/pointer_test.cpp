// The system pointer through whole runs: hidden where the game's brush
// stands for it, shown on every other screen and overlay.

#include <gtest/gtest.h>

#include "app/shell/Credits.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

class PointerInProgram : public ProgramFixture {
 protected:
  bool PointerShown() const { return window->CursorDisplayCount() >= 0; }
};

// The arrow stayed beside the brush for the whole game: the sequencer and
// the end of the instruction each showed the pointer with no hide to match
// it, and the exit prompt showed it and never took it back, so the game's
// one hide never brought the count below zero. Two laps: the first
// instruction skipped with Esc, then played to its end and closed with
// Space; each lap ends on the start screen through the end screen's Retry.
TEST_F(PointerInProgram, HiddenOverTheGameAndShownOnEveryOtherScreen) {
  Start();
  for (const bool playedToItsEnd : {false, true}) {
    SCOPED_TRACE(playedToItsEnd ? "the instruction played to its end" : "the instruction skipped");
    ASSERT_TRUE(IsStartScreen(TopScreen()));
    MoveTo(POINT{400, 300});
    EXPECT_TRUE(PointerShown()) << "on the start screen";

    ConfirmName(u"Ваня");
    Run(1000);
    // The guide's own pointer acts the instruction out.
    EXPECT_FALSE(PointerShown()) << "while the guide acts";
    if (playedToItsEnd) {
      Run(38'000);
      ASSERT_TRUE(app->IsInstructionFinished());
      EXPECT_TRUE(PointerShown()) << "while the closing speech asks for the space bar";
      PressKey(VK_SPACE);
    } else {
      PressKey(VK_ESCAPE);
    }
    ASSERT_EQ(TopScreen(), app->GameScreen());
    Step();
    EXPECT_FALSE(PointerShown()) << "over the game, where the pointer rested";
    MoveTo(POINT{420, 320});
    EXPECT_FALSE(PointerShown()) << "over the game after a move";

    PressKey(VK_F12);
    EXPECT_TRUE(PointerShown()) << "on the exit prompt, the pointer not moved";
    Click(FindButton(app->ExitPrompt(), u"CancelButton"));
    EXPECT_EQ(app->ExitPrompt(), nullptr);
    EXPECT_FALSE(PointerShown()) << "over the game after Cancel, the pointer not moved since";

    PressCtrlI();
    const auto credits = RootLayer(shell::kCreditsLayer);
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_TRUE(PointerShown()) << "on the credits";
    Click(FindButton(static_cast<IMDialogBase*>(credits[0]), u"ExitButton"));
    ASSERT_TRUE(RootLayer(shell::kCreditsLayer).empty());
    EXPECT_FALSE(PointerShown()) << "over the game after the credits";

    PaintEverything();
    EXPECT_TRUE(PointerShown()) << "on the reward, come over the pointer at rest";
    Run(3000);
    // The reward's Exit picture, in the top-right corner.
    MoveTo(POINT{760, 30});
    EXPECT_TRUE(PointerShown()) << "on the reward's Exit";
    ClickAt(POINT{760, 30});
    ASSERT_TRUE(IsEndScreen(TopScreen()));
    EXPECT_TRUE(PointerShown()) << "on the end screen";

    Click(FindButton(TopScreen(), u"RetryButton"));
    EXPECT_TRUE(PointerShown()) << "on the start screen again";
  }
}

}  // namespace
