// Frames drawn again only where a few views changed: a caret's blink and
// the game's own pointer moving must cost what they cover, and the screen
// must still be, pixel for pixel, the screen drawn whole: on 800 x 600 and
// on frames drawn for larger screens (1.8: 1920 x 1080; 2.7: a scale whose
// pixel edges fall between the layout's in every way), where the parts
// drawn again are the layout's parts at the frame's scale.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/shell/shell_fixture.h"

namespace {

class PartialFrames : public ProgramFixture, public ::testing::WithParamInterface<double> {
 protected:
  PartialFrames() { window->SetFrameScale(GetParam()); }
  // Frame pixels per layout pixel.
  static double Area() { return GetParam() * GetParam(); }

  // Pixels the last present sent to the window.
  int64_t SentArea() const {
    int64_t area = 0;
    for (const RECT& r : device->LastChanged()) area += RectArea(r);
    return area;
  }

  // A view that drew past the part it said it reaches, or a part drawn
  // over what the frame before left wrongly, shows here: the same screen
  // drawn whole must not differ in a single pixel.
  void ExpectSameAsDrawnWhole(const std::string& when) {
    const std::vector<uint32_t> shown = device->Frame();
    const std::vector<uint32_t> whole = Frame();
    ASSERT_EQ(shown.size(), whole.size());
    int64_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) differing += shown[i] != whole[i];
    EXPECT_EQ(differing, 0) << when;
  }
};

// The start screen's caret blinked by redrawing and re-recording the whole
// screen twice a second; now a blink sends the caret's few pixels.
TEST_P(PartialFrames, ACaretBlinkDrawsOnlyTheCaret) {
  Start();
  ASSERT_TRUE(IsStartScreen(TopScreen()));
  Type(u"Маша");
  Wait(2000);
  IMDrawSurface& surface = CurrentDrawSurface();
  const uint64_t before = surface.drawCount;
  Frame();
  const uint64_t wholeFrameDraws = surface.drawCount - before;
  int blinks = 0;
  for (int i = 0; i < 8; ++i) {
    const int32_t presents = device->PresentCount();
    const uint64_t draws = surface.drawCount;
    Wait(260, 260);
    if (device->PresentCount() == presents) continue;
    ++blinks;
    EXPECT_GT(SentArea(), 0);
    EXPECT_LT(SentArea(), 400 * Area()) << "a blink sent " << SentArea() << " pixels";
    // The caret, the field and the letters beside it and what lies under
    // them: a few pictures, not the screen's.
    EXPECT_LE(surface.drawCount - draws, 10u) << "of " << wholeFrameDraws << " in a whole frame";
    ExpectSameAsDrawnWhole("after blink " + std::to_string(blinks));
  }
  EXPECT_GE(blinks, 3);
}

// The game's brush is a view of its own that follows the mouse: a move
// draws again where it was and where it goes, over regions, wells and the
// screen's edges, and nowhere else.
TEST_P(PartialFrames, TheBrushMovingDrawsOnlyWhereItWasAndGoes) {
  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  Run(500);
  const std::vector<POINT> path{{400, 300}, {403, 302}, {420, 60}, {234, 524}, {10, 10},
                                {790, 590}, {0, 300},   {799, 0},  {600, 450}, {601, 450}};
  IMDrawSurface& surface = CurrentDrawSurface();
  const uint64_t before = surface.drawCount;
  Frame();
  const uint64_t wholeFrameDraws = surface.drawCount - before;
  for (const POINT& p : path) {
    const uint64_t draws = surface.drawCount;
    MoveTo(p);
    const std::string where = std::to_string(p.x) + "," + std::to_string(p.y);
    EXPECT_LT(SentArea(), 800 * 600 / 8 * Area()) << "a move to " << where;
    EXPECT_LT((surface.drawCount - draws) * 4, wholeFrameDraws)
        << "a move to " << where << " drew " << surface.drawCount - draws << " pictures";
    ExpectSameAsDrawnWhole("the brush at " + where);
  }
  // A click paints a region: whatever that draws, the screen is the one
  // drawn whole.
  ClickAt(POINT{234, 524});
  ClickAt(POINT{420, 60});
  ExpectSameAsDrawnWhole("after painting the sun");
}

// Every screen of a whole run, looked at as it plays: the instruction's
// guide acting, the game painted to its end, the reward's cartoon and the
// end screen. A view that changed without saying so, which a whole frame
// drawn for some other change used to hide, shows here as a difference.
TEST_P(PartialFrames, AWholeRunLooksAsDrawnWholeAtEveryStep) {
  Start();
  Type(u"Оля");
  ExpectSameAsDrawnWhole("the start screen with a name");
  ConfirmName(u"");
  for (int step = 0; step < 12; ++step) {
    Run(500);
    ExpectSameAsDrawnWhole("the instruction after " + std::to_string((step + 1) * 500) + " ms");
  }
  PressKey(VK_ESCAPE);
  Run(300);
  ExpectSameAsDrawnWhole("the game screen");
  PaintEverything();
  ExpectSameAsDrawnWhole("the picture painted");
  for (int step = 0; step < 10; ++step) {
    Wait(300);
    ExpectSameAsDrawnWhole("the reward after " + std::to_string((step + 1) * 300) + " ms");
  }
  ClickAt(POINT{760, 30});
  Run(300);
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  MoveTo(POINT{100, 510});
  MoveTo(POINT{700, 510});
  ExpectSameAsDrawnWhole("the end screen");
}

INSTANTIATE_TEST_SUITE_P(Scales, PartialFrames, ::testing::Values(1.0, 1.8, 2.7),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "x" + std::to_string(static_cast<int>(info.param * 10));
                         });

}  // namespace
