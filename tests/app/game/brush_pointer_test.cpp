// The paint bucket as the display's own pointer: where the display shows
// colour pointers the pointer carries the brush, made from the brush's own
// pixels at the screen's scale and tinted for the paint, and the drawn
// brush stays hidden; elsewhere the drawn brush is all (game_screen_test).

#include <gmock/gmock.h>

#include "app/pieces/DecimalText.h"
#include "engine/platform/device/raster/PixelMath.h"
#include "engine/res/PicturePixels.h"
#include "tests/app/game/game_fixture.h"

using namespace game;
using PointerLook = platform::HeadlessWindow::PointerLook;

namespace {

class BrushPointerTest : public GameFixture {
 protected:
  BrushPointerTest() { window->OfferPointerImages(true); }

  const platform::PointerImage& Shown() const {
    static const platform::PointerImage none;
    const auto& image = window->PointerImageShown();
    return image ? *image : none;
  }
  // Pixel (x, y) of an image as 0xAARRGGBB.
  static uint32_t At(const platform::PointerImage& image, int32_t x, int32_t y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
  static uint32_t At(const IMPicturePixels& picture, int32_t x, int32_t y) {
    const uint8_t* p = picture.bgra.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
};

TEST_F(BrushPointerTest, ThePointerIsTheBrushAndAMoveCostsNoFrameNorPicture) {
  window->PlaceCursor(300, 200);
  OpenGameScreen();
  EXPECT_EQ(window->Pointer(), PointerLook::Image);
  EXPECT_TRUE(app.IsBrushThePointer());
  EXPECT_TRUE(app.Brush()->IsHidden());
  // The display counter keeps the game's hide, as with the drawn brush.
  EXPECT_EQ(window->CursorDisplayCount(), -1);
  EXPECT_EQ(window->PointerImageChanges(), 1);

  const int32_t presents = window->PresentCount();
  for (int i = 0; i < 20; ++i) MoveTo(300 + 7 * i, 200 + 5 * i);
  EXPECT_EQ(window->PresentCount(), presents);
  EXPECT_EQ(window->PointerImageChanges(), 1);
  EXPECT_TRUE(app.Brush()->IsHidden());

  // Off the window: the pointer's own arrow, shown.
  window->PlaceCursor(-5, 300);
  Step();
  EXPECT_EQ(window->Pointer(), PointerLook::Arrow);
  EXPECT_EQ(window->CursorDisplayCount(), 0);
  EXPECT_TRUE(app.Brush()->IsHidden());
  // And back.
  MoveTo(400, 300);
  EXPECT_EQ(window->Pointer(), PointerLook::Image);
  EXPECT_EQ(window->CursorDisplayCount(), -1);
}

TEST_F(BrushPointerTest, ThePictureIsTheBrushTintedAsDrawnWithItsTipAsTheHotSpot) {
  OpenGameScreen();
  MoveTo(400, 300);
  struct Case {
    int paint;
    int picture;
    uint32_t tint;
  };
  for (const Case& c :
       {Case{kOrange, kBrushPicture, 0xFFFF6600u}, Case{kBlack, kBlackBrushPicture, 0xFFFFFFFFu},
        Case{kLightBlue, kBrushPicture, kPaints[kLightBlue].brushColour}}) {
    SCOPED_TRACE(c.paint);
    ClickAt(WellPoint(c.paint));
    ASSERT_EQ(window->Pointer(), PointerLook::Image);
    const platform::PointerImage& image = Shown();
    const std::optional<IMPicturePixels> brush = PicturePixelsAtScale(DecimalText(c.picture), 1.0);
    ASSERT_TRUE(brush.has_value());
    ASSERT_EQ(brush->width, 34);
    ASSERT_EQ(brush->height, 35);
    // The tip lies 2 px below the bucket: transparent rows reach down to it.
    EXPECT_EQ(image.width, 34);
    EXPECT_EQ(image.height, 38);
    EXPECT_EQ(image.hotSpot, (POINT{kBrushTipX, kBrushTipY}));
    for (int32_t y = 0; y < image.height; ++y) {
      for (int32_t x = 0; x < image.width; ++x) {
        const uint32_t expected =
            y < 35 ? platform::raster::Modulate(At(*brush, x, y), c.tint) : 0u;
        ASSERT_EQ(At(image, x, y), expected) << x << ", " << y;
      }
    }
  }
}

TEST_F(BrushPointerTest, EachLookIsMadeOnceAndOnlyAPaintChangeSendsAPicture) {
  OpenGameScreen();
  MoveTo(400, 300);
  ClickAt(WellPoint(kRed));
  const auto red = window->PointerImageShown();
  const int32_t changes = window->PointerImageChanges();
  ClickAt(WellPoint(kRed));  // the same paint again: nothing new
  EXPECT_EQ(window->PointerImageChanges(), changes);
  ClickAt(WellPoint(kGreen));
  EXPECT_EQ(window->PointerImageChanges(), changes + 1);
  EXPECT_NE(window->PointerImageShown(), red);
  ClickAt(WellPoint(kRed));
  EXPECT_EQ(window->PointerImageChanges(), changes + 2);
  // The kept picture, not a new one: the display has it already.
  EXPECT_EQ(window->PointerImageShown(), red);
}

TEST_F(BrushPointerTest, ThePictureIsMadeAtTheScreensScale) {
  // A 1920 x 1080 screen shows the 800 x 600 picture 1.8 times as large.
  window->SetDisplayScale(1.8);
  window->PlaceCursor(300, 200);
  OpenGameScreen();
  const platform::PointerImage& image = Shown();
  EXPECT_EQ(image.width, 61);   // 34 x 1.8
  EXPECT_EQ(image.height, 68);  // to the tip, 37 x 1.8 below the top
  EXPECT_EQ(image.hotSpot, (POINT{9, 67}));
  // Its pixels come from the brush at that scale, tinted.
  const std::optional<IMPicturePixels> brush = PicturePixelsAtScale(u"192", 1.8);
  ASSERT_TRUE(brush.has_value());
  ASSERT_EQ(brush->width, 61);
  ASSERT_EQ(brush->height, 63);
  for (int32_t y = 0; y < brush->height; y += 5) {
    for (int32_t x = 0; x < brush->width; x += 5) {
      ASSERT_EQ(At(image, x, y), platform::raster::Modulate(At(*brush, x, y), app.Brush()->colour));
    }
  }
}

TEST_F(BrushPointerTest, TheDrawnBrushTakesOverWhereThePointerCannotShowIt) {
  window->PlaceCursor(300, 200);
  OpenGameScreen();
  MoveTo(320, 240);
  ASSERT_TRUE(app.IsBrushThePointer());
  // The display can no longer show the picture (as a display without
  // colour pointers never could): the next look is drawn, where the
  // brush's tip belongs.
  window->OfferPointerImages(false);
  ClickAt(WellPoint(kYellow));
  EXPECT_FALSE(app.IsBrushThePointer());
  EXPECT_EQ(window->Pointer(), PointerLook::Hidden);
  EXPECT_FALSE(app.Brush()->IsHidden());
  const POINT well = WellPoint(kYellow);
  EXPECT_EQ(app.Brush()->GetPosition(), (POINT{well.x - kBrushTipX, well.y - kBrushTipY}));
  EXPECT_EQ(app.Brush()->colour, kPaints[kYellow].brushColour);
  MoveTo(350, 260);
  EXPECT_EQ(app.Brush()->GetPosition(), (POINT{345, 223}));
}

TEST_F(BrushPointerTest, TheScreenAndWhatCoversItGiveThePointerBack) {
  window->PlaceCursor(300, 200);
  OpenGameScreen();
  ASSERT_EQ(window->Pointer(), PointerLook::Image);
  // A full-screen container above the game screen takes the hover from it.
  auto* cover = new IMDialogBase(root, std::nullopt, 1099);
  Step();
  MoveTo(310, 210);
  EXPECT_EQ(window->Pointer(), PointerLook::Arrow);
  cover->Close();
  Step();
  MoveTo(320, 220);
  EXPECT_EQ(window->Pointer(), PointerLook::Image);
  // The screen closing (the reward's Exit, Retry) gives it back as well.
  screen->Close();
  screen = nullptr;
  Step();
  EXPECT_NE(window->Pointer(), PointerLook::Image);
  EXPECT_EQ(window->CursorDisplayCount(), 0);
}

}  // namespace
