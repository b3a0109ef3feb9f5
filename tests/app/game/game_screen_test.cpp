// The game screen on its real pictures, played with the mouse through
// window messages.

#include <gmock/gmock.h>

#include <string>

#include "engine/render/StateView.h"
#include "tests/app/game/game_fixture.h"
#include "tests/support/golden_image.h"

using namespace game;

namespace {

std::u16string Number(int id) {
  const std::string digits = std::to_string(id);
  return std::u16string(digits.begin(), digits.end());
}

// A paint each region looks good in.
constexpr int kPleasantPaint[kRegionCount] = {
    kLightBlue, kGreen, kGreen,  kGreen, kBlack,  kYellow, kGreen, kYellow, kGreen, kBlue,
    kGreen,     kGreen, kOrange, kYellow, kWhite, kGreen,  kGreen, kBrown,  kRed,   kYellow,
    kBlack,     kGreen, kYellow, kRed,   kYellow, kRed,    kOrange, kRed,   kBrown, kBlack,
    kLightBlue, kBrown, kBlue,   kYellow, kRed,
};

class GameScreen : public GameFixture {
 protected:
  void Frame() {
    root->SetDirty(true);
    Step();
  }
  // Draws the screen afresh and checks it against its picture under docs/.
  void ExpectScreen(const std::string& name) {
    Frame();
    EXPECT_TRUE(golden::MatchesReference(name, *device));
  }
};

TEST_F(GameScreen, EveryRegionCanBeClickedAndPaintedWithEachOfItsPaints) {
  OpenGameScreen();
  ExpectScreen("game-blank.png");
  // Points that stay the region's once its overlay shows, too.
  for (IMPicture* overlay : app.Overlays()) overlay->Show();
  std::array<std::optional<POINT>, kRegionCount> points;
  for (int k = 0; k < kRegionCount; ++k) points[k] = ClickablePoint(app.RegionPictures()[k]);
  for (IMPicture* overlay : app.Overlays()) overlay->Hide();
  for (int k = 0; k < kRegionCount; ++k) {
    const auto& point = points[k];
    ASSERT_TRUE(point) << "region " << k << " (" << kRegions[k].depicts << ") cannot be clicked";
    for (const Shade& shade : kRegions[k].shades) {
      app.ForgetColour(k);
      ClickAt(WellPoint(shade.paint));
      ASSERT_EQ(app.SelectedPaint(), shade.paint);
      ClickAt(*point);
      EXPECT_TRUE(app.Coloured()[k]) << "region " << k << " paint " << shade.paint;
    }
    // Last the paint a child might choose, for the pictures of the result.
    ClickAt(WellPoint(kPleasantPaint[k]));
    ClickAt(*point);
    if (k == 17) ExpectScreen("game-half.png");
  }
  EXPECT_GE(app.rewards, 1);
  ExpectScreen("game-coloured.png");
}

TEST_F(GameScreen, ClicksPassThroughTransparentPixelsToThePictureBelow) {
  OpenGameScreen();
  // Between the apples on the left of the crown lies the crown.
  IMControl* apples = app.RegionPictures()[18];
  const RECT r = apples->GetRect();
  std::optional<POINT> between;
  for (int32_t y = r.top; y < r.bottom && !between; ++y) {
    for (int32_t x = r.left; x < r.right && !between; ++x) {
      if (TopmostAt(POINT{x, y}) == app.RegionPictures()[16]) between = POINT{x, y};
    }
  }
  ASSERT_TRUE(between);
  ClickAt(WellPoint(kGreen));
  ClickAt(*between);
  EXPECT_TRUE(app.Coloured()[16]);
  EXPECT_FALSE(app.Coloured()[18]);

  // Once the walls are painted, their window panes belong to the overlay.
  ClickAt(WellPoint(kRed));
  ClickAt(*ClickablePoint(app.RegionPictures()[24]));
  ASSERT_TRUE(app.Coloured()[24]);
  const auto pane = ClickablePoint(app.Overlays()[kHouseWindows]);
  ASSERT_TRUE(pane);
  ClickAt(WellPoint(kBlue));
  ClickAt(*pane);
  EXPECT_EQ(app.RegionPictures()[24]->colour, 0xFFFF0000u);  // still red
  EXPECT_EQ(app.Blink(), nullptr);
}

// Guards against an overlay created at the wrong point of the build: it
// would lie under a region it should cover, or over one it should not.
TEST_F(GameScreen, OverlaysLieRightAboveTheRegionsTheyFollow) {
  OpenGameScreen();
  const auto& regions = app.RegionPictures();
  const auto& overlays = app.Overlays();
  const auto& layers = screen->GetLayers();
  EXPECT_THAT(layers.at(48),
              ::testing::ElementsAre(overlays[kHouseWindows], regions[26], regions[27]));
  EXPECT_THAT(layers.at(52),
              ::testing::ElementsAre(regions[30], overlays[kCarWindows], regions[31], regions[32],
                                     regions[33], regions[34], overlays[kBoyFace]));
}

TEST_F(GameScreen, RightAndMiddleClicksPaintLikeLeftOnes) {
  OpenGameScreen();
  ClickAt(WellPoint(kGreen));
  ClickAt(*ClickablePoint(app.RegionPictures()[10]), WM_RBUTTONDOWN, MK_RBUTTON);
  EXPECT_TRUE(app.Coloured()[10]);
  ClickAt(*ClickablePoint(app.RegionPictures()[11]), WM_MBUTTONDOWN, MK_MBUTTON);
  EXPECT_TRUE(app.Coloured()[11]);
}

TEST_F(GameScreen, BrushFollowsThePointerInPlaceOfTheSystemCursor) {
  window->PlaceCursor(300, 200);
  OpenGameScreen();
  EXPECT_FALSE(app.Brush()->IsHidden());
  // Its tip under the pointer, as every move puts it: it used to stand at
  // the pointer and jump by its tip's offset at the first move.
  EXPECT_EQ(app.Brush()->GetPosition(), (POINT{295, 163}));
  EXPECT_EQ(window->CursorDisplayCount(), -1);
  MoveTo(310, 250);
  EXPECT_EQ(app.Brush()->GetPosition(), (POINT{305, 213}));
  EXPECT_EQ(app.Brush()->GetRect().right - app.Brush()->GetRect().left, 34);
  // The brush never lies under the pointer.
  EXPECT_NE(TopmostAt(POINT{310, 250}), app.Brush());

  ClickAt(WellPoint(kBlack));
  EXPECT_EQ(ShownPicture(app.Brush()), Number(kBlackBrushPicture));
  EXPECT_EQ(app.Brush()->colour, 0xFFFFFFFFu);
  ClickAt(WellPoint(kOrange));
  EXPECT_EQ(ShownPicture(app.Brush()), Number(kBrushPicture));
  EXPECT_EQ(app.Brush()->colour, 0xFFFF6600u);

  // Off the window the system cursor comes back and the brush goes.
  window->PlaceCursor(-5, 300);
  Step();
  EXPECT_TRUE(app.Brush()->IsHidden());
  EXPECT_EQ(window->CursorDisplayCount(), 0);
}

TEST_F(GameScreen, PointerOutsideKeepsTheSystemCursorUntilItComesIn) {
  OpenGameScreen();
  EXPECT_TRUE(app.Brush()->IsHidden());
  EXPECT_EQ(window->CursorDisplayCount(), 0);
  MoveTo(400, 300);
  EXPECT_FALSE(app.Brush()->IsHidden());
  EXPECT_EQ(window->CursorDisplayCount(), -1);
}

TEST_F(GameScreen, WellsShowTheirRingOnlyUnderThePointer) {
  OpenGameScreen();
  auto* well = dynamic_cast<IMStateView*>(TopmostAt(WellPoint(kRed)));
  ASSERT_NE(well, nullptr);
  EXPECT_EQ(ShownPicture(well), Number(kPaints[kRed].wellPicture));
  MoveTo(WellPoint(kRed).x, WellPoint(kRed).y);
  EXPECT_EQ(ShownPicture(well), Number(kPaints[kRed].highlightedPicture));
  MoveTo(WellPoint(kBlue).x, WellPoint(kBlue).y);
  EXPECT_EQ(ShownPicture(well), Number(kPaints[kRed].wellPicture));
}

TEST_F(GameScreen, NewScreenStartsBlankAndShowsTheKeptPaint) {
  OpenGameScreen();
  ClickAt(WellPoint(kPurple));
  ClickAt(*ClickablePoint(app.RegionPictures()[30]));
  ASSERT_TRUE(app.Coloured()[30]);
  OpenGameScreen();
  EXPECT_FALSE(app.Coloured()[30]);
  EXPECT_EQ(ShownPicture(app.RegionPictures()[30]), Number(kRegions[30].blankPicture));
  EXPECT_TRUE(app.Overlays()[kCarWindows]->IsHidden());
  EXPECT_EQ(app.SelectedPaint(), kPurple);
  EXPECT_EQ(app.Brush()->colour, 0xFF9900CCu);  // the new brush agrees with the kept paint
}

}  // namespace
