// The acted-out mouse instruction on its real pictures and sounds: the
// demonstration step by step on the spoken instruction's timeline, its end
// and the ways its container closes early.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/platform/window/VirtualKeys.h"

#include "tests/app/instruction/instruction_fixture.h"

using namespace game;

namespace {

constexpr RECT kCloudRect{173, 52, 355, 114};

class Instruction : public InstructionFixture {
 protected:
  Instruction() {
    speech = SoundId(u"201");
    click = SoundId(u"MOUSE_CLICK_SOUND");
    CountPlays(click, &clicks);
  }

  CursorMouse* Guide() const { return app.InstructionGuide(); }
  POINT TopLeft(IMControl* c) const { return POINT{c->GetRect().left, c->GetRect().top}; }
  // At the end of a glide: the glide's sum of fractional steps may fall a
  // pixel short; the next step places the picture exactly.
  void ExpectAt(IMControl* c, POINT p) const {
    EXPECT_NEAR(TopLeft(c).x, p.x, 1);
    EXPECT_NEAR(TopLeft(c).y, p.y, 1);
  }
  // The click animation lying over the mouse, if one is showing.
  IMAnimationBase<IMSequenceView>* Click(IMDialogBase* container) const {
    for (const auto& [layer, children] : container->GetLayers()) {
      for (IMControl* c : children) {
        if (auto* a = dynamic_cast<IMAnimationBase<IMSequenceView>*>(c);
            a && !dynamic_cast<WrongPaintBlink*>(c)) {
          return a;
        }
      }
    }
    return nullptr;
  }

  uint32_t speech = 0;
  uint32_t click = 0;
  int clicks = 0;
};

TEST_F(Instruction, TheDemonstrationRunsStepByStepOnTheSpeechsTimeline) {
  const int32_t cursorBefore = window->CursorDisplayCount();
  const size_t timersBefore = root->TimerCount();
  IMDialogBase* d = OpenInstruction();
  RunTo(0);
  ASSERT_NE(Guide(), nullptr);
  EXPECT_TRUE(engineInstance->IsPlaying(speech));
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore - 1);
  EXPECT_EQ(root->TimerCount(), timersBefore + 9);
  EXPECT_TRUE(Holds(d, u"211"));
  EXPECT_TRUE(Holds(d, u"212"));
  EXPECT_TRUE(Holds(d, u"213"));
  EXPECT_EQ(d->GetLayer(Guide()->mousePicture), 60000);
  EXPECT_EQ(d->GetLayer(Guide()->cursorPicture), 60000);
  EXPECT_TRUE(Guide()->mousePicture->IsHidden());
  EXPECT_TRUE(Guide()->cursorPicture->IsHidden());

  // The canvas, then the palette, unveiled.
  RunTo(7793);
  EXPECT_TRUE(Holds(d, u"213"));
  RunTo(7794);
  EXPECT_FALSE(Holds(d, u"213"));
  EXPECT_TRUE(Holds(d, u"212"));
  RunTo(14013);
  EXPECT_TRUE(Holds(d, u"212"));
  RunTo(14014);
  EXPECT_FALSE(Holds(d, u"212"));

  // The bucket appears at the palette's right end with the mouse 40 px to
  // its right, and both glide to the yellow well.
  CursorMouse* guide = Guide();
  RunTo(20265);
  EXPECT_TRUE(guide->cursorPicture->IsHidden());
  RunTo(20266);
  EXPECT_FALSE(guide->cursorPicture->IsHidden());
  EXPECT_FALSE(guide->mousePicture->IsHidden());
  EXPECT_EQ(ShownPicture(guide->cursorPicture), u"192");
  EXPECT_EQ(guide->cursorPicture->GetRect(), (RECT{759, 500, 793, 535}));
  EXPECT_EQ(TopLeft(guide->mousePicture), (POINT{799, 500}));
  RunTo(20766);
  EXPECT_GT(TopLeft(guide->cursorPicture).x, 233);
  EXPECT_LT(TopLeft(guide->cursorPicture).x, 759);
  EXPECT_EQ(TopLeft(guide->mousePicture).x, TopLeft(guide->cursorPicture).x + 40);
  RunTo(21300);
  ExpectAt(guide->cursorPicture, POINT{233, 500});
  ExpectAt(guide->mousePicture, POINT{273, 500});

  // The first click: the left button lit over the mouse, with the click.
  RunTo(25803);
  EXPECT_EQ(Click(d), nullptr);
  EXPECT_EQ(clicks, 0);
  RunTo(25804);
  auto* lit = Click(d);
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(d->GetLayer(lit), 60001);
  EXPECT_EQ(lit->GetRect(), guide->mousePicture->GetRect());
  EXPECT_EQ(lit->GetRect().right - lit->GetRect().left, 46);
  EXPECT_EQ(ShownPicture(lit), u"MOUSE_ML");
  EXPECT_EQ(clicks, 1);
  RunTo(25804 + 170);
  ASSERT_EQ(Click(d), lit);
  EXPECT_EQ(ShownPicture(lit), u"MOUSE_M");
  RunTo(25804 + 360);
  EXPECT_EQ(Click(d), nullptr);
  EXPECT_EQ(clicks, 1);

  // The bucket takes the yellow paint and goes to the sun.
  RunTo(26803);
  EXPECT_EQ(guide->cursorPicture->colour, 0xFFFFFFFFu);
  RunTo(26804);
  EXPECT_EQ(guide->cursorPicture->colour, 0xFFFEFE00u);
  EXPECT_EQ(TopLeft(guide->cursorPicture), (POINT{233, 500}));  // placed exactly
  EXPECT_EQ(TopLeft(guide->mousePicture), (POINT{273, 500}));
  RunTo(27900);
  ExpectAt(guide->cursorPicture, POINT{420, 65});
  ExpectAt(guide->mousePicture, POINT{460, 65});
  RunTo(31263);
  EXPECT_EQ(clicks, 1);
  RunTo(31264);
  EXPECT_EQ(clicks, 2);

  // The sun turns yellow where the picture has its outline, and the
  // bucket goes on to the cloud.
  RunTo(32263);
  EXPECT_FALSE(Holds(d, u"176"));
  RunTo(32264);
  const auto suns = PicturesShowing(d, u"176");
  ASSERT_EQ(suns.size(), 1u);
  EXPECT_EQ(suns[0]->GetRect(), (RECT{366, 26, 474, 134}));
  EXPECT_EQ(TopLeft(guide->cursorPicture), (POINT{420, 65}));
  RunTo(33400);
  ExpectAt(guide->cursorPicture, POINT{302, 65});
  RunTo(36934);
  EXPECT_EQ(clicks, 2);
  RunTo(36935);
  EXPECT_EQ(clicks, 3);

  // Yellow on the cloud: the warning and the red blink.
  RunTo(37933);
  EXPECT_EQ(app.Blink(), nullptr);
  RunTo(37934);
  EXPECT_EQ(TopLeft(guide->cursorPicture), (POINT{302, 65}));
  EXPECT_EQ(TopLeft(guide->mousePicture), (POINT{342, 65}));
  ASSERT_NE(app.Blink(), nullptr);
  EXPECT_EQ(app.Blink()->GetParent(), d);
  EXPECT_EQ(d->GetLayer(app.Blink()), 2);
  EXPECT_EQ(app.Blink()->GetRect(), kCloudRect);
  EXPECT_EQ(ShownPicture(app.Blink()), u"131");
  EXPECT_EQ(app.Blink()->colour, kBlinkTint);
  EXPECT_TRUE(engineInstance->IsPlaying(app.WarningSound()));
  EXPECT_EQ(app.instructionEnds, 0);

  // The speech ends: the guide goes, the pointer comes back and the end of
  // the instruction follows in the same container, above its body.
  const uint32_t closing = SoundId(u"ENDHELPSOUND");
  int closingPlays = 0;
  CountPlays(closing, &closingPlays);
  RunTo(38600);
  EXPECT_FALSE(engineInstance->IsPlaying(speech));
  EXPECT_EQ(app.instructionEnds, 1);
  EXPECT_EQ(app.instructionEndScreen, d);
  EXPECT_EQ(Guide(), nullptr);
  EXPECT_FALSE(Holds(d, u"CURSOR"));
  EXPECT_FALSE(Holds(d, u"192"));
  EXPECT_FALSE(Holds(d, u"MOUSE_M"));
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(closingPlays, 1);
  EXPECT_TRUE(engineInstance->IsPlaying(closing));
  const struct {
    const char16_t* name;
    RECT rect;
  } pictures[] = {{u"KEYBOARDPIC", {107, 347, 631, 577}},
                  {u"MOUSE", {500, 209, 746, 455}},
                  {u"KEYSPACE", {237, 502, 349, 516}}};
  for (const auto& p : pictures) {
    const auto found = PicturesShowing(d, p.name);
    ASSERT_EQ(found.size(), 1u) << std::string(p.name, p.name + 5);
    EXPECT_EQ(found[0]->GetRect(), p.rect);
    EXPECT_EQ(d->GetLayer(found[0]), 1000);
  }
  // Only the space bar's blink is left of the timers.
  EXPECT_EQ(root->TimerCount(), timersBefore + 1);

  // Closing the container ends nothing a second time, and takes the
  // blink's timer and the closing speech with it.
  d->Close();
  RunTo(38800);
  EXPECT_EQ(app.instructionEnds, 1);
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore);
  EXPECT_FALSE(IsLiveChildOfRoot(d));
  EXPECT_EQ(root->TimerCount(), timersBefore);
  EXPECT_FALSE(engineInstance->IsPlaying(closing));
}

TEST_F(Instruction, AtItsEndTheSpaceBarFlashesUntilSpaceClosesTheContainer) {
  IMDialogBase* d = OpenInstruction();
  PressKey(VK_SPACE);  // nothing yet: the instruction has not ended
  RunTo(38300);
  ASSERT_EQ(app.instructionEnds, 0);
  // The speech's end comes with the loop's next pass after it ran out.
  uint32_t ended = 38300;
  while (app.instructionEnds == 0 && ended < 38600) RunTo(ended += 10);
  ASSERT_EQ(app.instructionEnds, 1);
  const auto bars = PicturesShowing(d, u"KEYSPACE");
  ASSERT_EQ(bars.size(), 1u);
  IMPicture* bar = bars[0];
  // Shown for 500 ms from its creation, then hidden and shown by turns.
  std::vector<bool> shown;
  for (uint32_t t = ended + 250; t < ended + 3000; t += 500) {
    RunTo(t);
    shown.push_back(!bar->IsHidden());
  }
  EXPECT_THAT(shown, ::testing::ElementsAre(true, false, true, false, true, false));
  EXPECT_TRUE(IsLiveChildOfRoot(d));
  PressKey('A');
  EXPECT_TRUE(IsLiveChildOfRoot(d));
  PressKey(VK_SPACE);
  EXPECT_FALSE(app.IsInstructionRunning());
  RunTo(ended + 3100);
  EXPECT_FALSE(IsLiveChildOfRoot(d));
}

TEST_F(Instruction, EscAtTenSecondsStopsEverythingAndHandsOverOnce) {
  const int32_t cursorBefore = window->CursorDisplayCount();
  const size_t timersBefore = root->TimerCount();
  IMDialogBase* d = OpenInstruction();
  CloseOnKey(d, 27);
  RunTo(10000);
  // What the container holds while it closes, after the instruction's own
  // closing steps.
  bool canvasVeiled = true, paletteVeiled = false, guideThere = true, endShown = true;
  int endsAtClose = -1;
  d->ConnectClosing([&](const IMEvent&) {
    canvasVeiled = Holds(d, u"213");
    paletteVeiled = Holds(d, u"212");
    guideThere = Guide() != nullptr;
    // The demonstration's timers are gone by now; a timer left would be
    // the blink of an end shown on the closing container.
    endShown = root->TimerCount() != timersBefore;
    endsAtClose = app.instructionEnds;
    return 0L;
  });
  const uint32_t closing = SoundId(u"ENDHELPSOUND");
  int closingPlays = 0;
  CountPlays(closing, &closingPlays);
  PressKey(27);
  EXPECT_FALSE(canvasVeiled);
  EXPECT_TRUE(paletteVeiled);
  EXPECT_FALSE(guideThere);
  EXPECT_EQ(endsAtClose, 1);
  EXPECT_EQ(app.instructionEndScreen, d);
  EXPECT_FALSE(engineInstance->IsPlaying(speech));
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore);
  EXPECT_EQ(root->TimerCount(), timersBefore);
  // A closing container gets no closing speech and no keyboard.
  EXPECT_FALSE(endShown);

  // Nothing of the demonstration runs later, and the speech's end (its
  // stop) finishes nothing again.
  RunTo(40000);
  EXPECT_FALSE(IsLiveChildOfRoot(d));
  EXPECT_EQ(app.instructionEnds, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(closingPlays, 0);
  EXPECT_EQ(app.Blink(), nullptr);
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore);
}

TEST_F(Instruction, RepeatedOverTheGameItLeavesTheGamesColoursAlone) {
  OpenGameScreen();
  app.SelectPaint(kGreen);
  app.PaintRegion(1);
  app.SelectPaint(kBlue);
  app.PaintRegion(9);
  app.SelectPaint(kRed);
  Step();
  std::array<std::u16string, kRegionCount> pictures;
  std::array<uint32_t, kRegionCount> tints{};
  for (int k = 0; k < kRegionCount; ++k) {
    pictures[k] = ShownPicture(app.RegionPictures()[k]);
    tints[k] = app.RegionPictures()[k]->colour;
  }
  const auto coloured = app.Coloured();
  const int32_t cursorBefore = window->CursorDisplayCount();

  // The repeated instruction lies over the game screen, closed by any key.
  IMDialogBase* f = OpenInstruction();
  CloseOnKey(f, 0);
  RunTo(38000);
  ASSERT_NE(app.Blink(), nullptr);
  EXPECT_EQ(app.Blink()->GetParent(), f);
  EXPECT_TRUE(Holds(f, u"176"));
  EXPECT_FALSE(Holds(screen, u"176"));
  RunTo(38600);
  EXPECT_EQ(app.instructionEnds, 1);
  EXPECT_EQ(app.instructionEndScreen, f);
  EXPECT_TRUE(Holds(f, u"KEYBOARDPIC"));

  // Space is any key here: the two closers it reaches close once.
  PressKey(VK_SPACE);
  RunTo(39000);
  EXPECT_FALSE(IsLiveChildOfRoot(f));
  EXPECT_TRUE(IsLiveChildOfRoot(screen));
  EXPECT_EQ(app.instructionEnds, 1);
  for (int k = 0; k < kRegionCount; ++k) {
    EXPECT_EQ(ShownPicture(app.RegionPictures()[k]), pictures[k]) << "region " << k;
    EXPECT_EQ(app.RegionPictures()[k]->colour, tints[k]) << "region " << k;
  }
  EXPECT_EQ(app.Coloured(), coloured);
  EXPECT_EQ(app.SelectedPaint(), kRed);
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore);
}

TEST_F(Instruction, TheEndOfAnEarlierStoppedSpeechDoesNotEndTheNextInstruction) {
  IMDialogBase* first = OpenInstruction();
  RunTo(5000);
  // Closed, and a new instruction begun, before the loop has handled the
  // first speech's end.
  first->Close();
  IMDialogBase* second = OpenInstruction();
  RunTo(100);
  EXPECT_EQ(app.instructionEnds, 1);
  EXPECT_EQ(app.instructionEndScreen, first);
  EXPECT_TRUE(engineInstance->IsPlaying(speech));
  ASSERT_NE(Guide(), nullptr);
  EXPECT_EQ(Guide()->container, second);
  RunTo(38600);
  EXPECT_EQ(app.instructionEnds, 2);
  EXPECT_EQ(app.instructionEndScreen, second);
}

TEST_F(Instruction, WithoutASoundDeviceTheDemonstrationRunsAndTheCloseEndsIt) {
  // A window of its own, opened where there is no sound device.
  delete root;
  audio->SetDeviceAvailable(false);
  root = CreateMainWindow(u"Игра «Пестрель»", std::nullopt, false);
  app.AttachWindow(root);
  Step();
  ASSERT_FALSE(engineInstance->HasSoundDevice());
  const int32_t cursorBefore = window->CursorDisplayCount();
  const size_t timersBefore = root->TimerCount();

  IMDialogBase* d = OpenInstruction();
  CloseOnKey(d, 27);
  RunTo(38000);
  EXPECT_FALSE(Holds(d, u"213"));
  EXPECT_FALSE(Holds(d, u"212"));
  EXPECT_TRUE(Holds(d, u"176"));
  ASSERT_NE(app.Blink(), nullptr);
  EXPECT_EQ(app.Blink()->GetParent(), d);
  // No speech, so no end of it: the instruction waits for its container.
  RunTo(45000);
  EXPECT_EQ(app.instructionEnds, 0);
  ASSERT_NE(Guide(), nullptr);
  EXPECT_EQ(TopLeft(Guide()->cursorPicture), (POINT{302, 65}));  // placed for the blink

  PressKey(27);
  EXPECT_EQ(app.instructionEnds, 1);
  EXPECT_EQ(Guide(), nullptr);
  RunTo(45100);
  EXPECT_FALSE(IsLiveChildOfRoot(d));
  EXPECT_EQ(window->CursorDisplayCount(), cursorBefore);
  EXPECT_EQ(root->TimerCount(), timersBefore);
}

}  // namespace
