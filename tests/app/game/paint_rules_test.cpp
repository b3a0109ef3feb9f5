// The paint rules: which paints each region takes, what each gives it, the
// refusal with its sound and blink, and completion.

#include <gmock/gmock.h>

#include <map>
#include <string>

#include "tests/app/game/game_fixture.h"

using namespace game;

namespace {

std::u16string Number(int id) {
  const std::string digits = std::to_string(id);
  return std::u16string(digits.begin(), digits.end());
}

class PaintRules : public GameFixture {
 protected:
  PaintRules() { OpenGameScreen(); }
  void Paint(int paint, int region) {
    app.SelectPaint(paint);
    app.PaintRegion(region);
  }
};

// The paints each region takes, as digits, region by region: written out
// here on their own so that a slip in the game's table shows.
const char* const kAccepted[kRegionCount] = {
    "4",    "237", "237", "237", "279", "237", "237", "237", "237", "5",           // 0-9
    "3",    "3",   "1",   "2",   "8",   "3",   "3",   "7",   "0123", "0123",       // 10-19
    "89",   "3",   "2",   "0",   "0123456789", "0123456789", "1789", "0123", "27", "9",  // 20-29
    "0123456789", "0123456789", "0123456789", "1279", "0123456789",             // 30-34
};

TEST_F(PaintRules, EveryRegionTakesExactlyItsPaints) {
  for (int k = 0; k < kRegionCount; ++k) {
    for (int p = 0; p < kPaintCount; ++p) {
      const bool expected = std::string(kAccepted[k]).find(char('0' + p)) != std::string::npos;
      // Start each try from an uncoloured region and no blink.
      if (app.Blink()) {
        app.Blink()->Close();
        Step();
      }
      app.ForgetColour(k);
      const std::u16string before = ShownPicture(app.RegionPictures()[k]);
      const uint32_t tintBefore = app.RegionPictures()[k]->colour;
      Paint(p, k);
      EXPECT_EQ(app.Coloured()[k], expected) << "region " << k << " paint " << p;
      EXPECT_EQ(app.Blink() != nullptr, !expected) << "region " << k << " paint " << p;
      if (!expected) {
        EXPECT_EQ(ShownPicture(app.RegionPictures()[k]), before)
            << "region " << k << " paint " << p;
        EXPECT_EQ(app.RegionPictures()[k]->colour, tintBefore) << "region " << k << " paint " << p;
      }
    }
  }
}

TEST_F(PaintRules, AcceptedPaintsGiveTheirShadeAndPicture) {
  struct Case {
    int region, paint;
    int picture;
    uint32_t tint;
  } cases[] = {
      {9, kBlue, 166, 0xFF0000FF},       // the river
      {1, kGreen, 145, 0xFF29CE00},      // meadow
      {0, kLightBlue, 172, 0xFFFFFFFF},  // the sky shows its own colours
      {14, kWhite, 132, 0xFFFFFFFF},     // the cloud
      {21, kGreen, 170, 0xFF15CC00},     // lamps take the brush colour ...
      {22, kYellow, 170, 0xFFFEFE00},
      {23, kRed, 167, 0xFFFF0C0C},       // ... the upper one on its grey blank
      {30, kBlack, 127, 0xFF010101},     // the car body in near-black
      {30, kPurple, 127, 0xFF9900CC},
      {24, kWhite, 156, 0xFFF4F5CF},     // the walls keep their blank picture
      {33, kBrown, 119, 0xFF5E2F00},     // the hair in the brush colour
      {18, kGreen, 104, 0xFF86ED3A},
  };
  for (const auto& c : cases) {
    Paint(c.paint, c.region);
    EXPECT_EQ(ShownPicture(app.RegionPictures()[c.region]), Number(c.picture)) << c.region;
    EXPECT_EQ(app.RegionPictures()[c.region]->colour, c.tint) << c.region;
  }
  // Green then brown on the meadow: the brown shade replaces the green.
  Paint(kBrown, 1);
  EXPECT_EQ(app.RegionPictures()[1]->colour, 0xFF49270Cu);
  EXPECT_TRUE(app.Coloured()[1]);
}

TEST_F(PaintRules, WhiteIsTakenOnlyByItsRegions) {
  std::vector<int> takers;
  for (int k = 0; k < kRegionCount; ++k) {
    if (kRegions[k].ShadeFor(kWhite)) takers.push_back(k);
  }
  EXPECT_THAT(takers, ::testing::ElementsAre(14, 20, 24, 25, 26, 30, 31, 32, 34));
  // The program starts with white: the cloud takes it, the sky does not.
  EXPECT_EQ(app.SelectedPaint(), kWhite);
  app.PaintRegion(14);
  EXPECT_TRUE(app.Coloured()[14]);
  app.PaintRegion(0);
  EXPECT_FALSE(app.Coloured()[0]);
  EXPECT_NE(app.Blink(), nullptr);
}

TEST_F(PaintRules, OverlaysComeWithTheirRegions) {
  EXPECT_TRUE(app.Overlays()[kHouseWindows]->IsHidden());
  EXPECT_TRUE(app.Overlays()[kCarWindows]->IsHidden());
  EXPECT_TRUE(app.Overlays()[kBoyFace]->IsHidden());
  Paint(kRed, 24);
  EXPECT_FALSE(app.Overlays()[kHouseWindows]->IsHidden());
  Paint(kRed, 30);
  EXPECT_FALSE(app.Overlays()[kCarWindows]->IsHidden());
  Paint(kRed, 34);
  EXPECT_FALSE(app.Overlays()[kBoyFace]->IsHidden());
}

// Guards against an overlay row naming a wrong region, or a region left out
// or added: each region's paint is tried alone, with every overlay hidden.
TEST_F(PaintRules, EachOverlayIsShownByItsRegionsAndByNoOther) {
  const std::map<int, Overlay> kShows = {
      {24, kHouseWindows}, {30, kCarWindows}, {33, kBoyFace}, {34, kBoyFace}};
  for (int k = 0; k < kRegionCount; ++k) {
    for (IMPicture* overlay : app.Overlays()) overlay->Hide();
    Paint(kAccepted[k][0] - '0', k);
    for (int o = 0; o < kOverlayCount; ++o) {
      const auto shows = kShows.find(k);
      const bool expected = shows != kShows.end() && shows->second == o;
      EXPECT_EQ(!app.Overlays()[o]->IsHidden(), expected) << "region " << k << " overlay " << o;
    }
  }
}

// The car's windows appear after the completion check and the other overlays
// before it: when its region is the last one painted, the reward opens over
// the picture without the car's windows, with the houses' windows or the
// boy's face.
TEST_F(PaintRules, OnlyTheCarWindowsAppearAfterTheCompletionCheck) {
  const struct {
    int lastRegion;
    Overlay overlay;
    bool shownAtReward;
  } cases[] = {
      {24, kHouseWindows, true},
      {30, kCarWindows, false},
      {33, kBoyFace, true},
      {34, kBoyFace, true},
  };
  for (const auto& c : cases) {
    OpenGameScreen();
    for (int k = 0; k < kRegionCount; ++k) {
      if (k != c.lastRegion) Paint(kAccepted[k][0] - '0', k);
    }
    app.Overlays()[c.overlay]->Hide();  // the boy's other region showed it already
    const int rewardsBefore = app.rewards;
    Paint(kAccepted[c.lastRegion][0] - '0', c.lastRegion);
    ASSERT_EQ(app.rewards, rewardsBefore + 1) << "last region " << c.lastRegion;
    EXPECT_EQ(app.overlayShownAtReward[c.overlay], c.shownAtReward)
        << "last region " << c.lastRegion;
    EXPECT_FALSE(app.Overlays()[c.overlay]->IsHidden()) << "last region " << c.lastRegion;
  }
}

TEST_F(PaintRules, RefusedPaintKeepsTheColourAndBlinksRedThenGoes) {
  Paint(kGreen, 1);
  const uint32_t green = app.RegionPictures()[1]->colour;
  Paint(kBlue, 1);
  EXPECT_EQ(app.RegionPictures()[1]->colour, green);
  EXPECT_TRUE(app.Coloured()[1]);
  WrongPaintBlink* blink = app.Blink();
  ASSERT_NE(blink, nullptr);
  Step();  // the blink becomes live just above the region
  EXPECT_EQ(screen->GetLayer(blink), kRegions[1].layer + 1);
  EXPECT_EQ(blink->GetRect(), app.RegionPictures()[1]->GetRect());

  // Tinted for 2/6 s, then plain and tinted by turns every 1/6 s.
  std::vector<uint32_t> looks;
  for (int sixth = 0; sixth < 7; ++sixth) {
    looks.push_back(blink->colour);
    clock.Advance(167);
    Step();
    if (!app.Blink()) break;
  }
  EXPECT_THAT(looks, ::testing::ElementsAre(kBlinkTint, kBlinkTint, kBlinkPlain, kBlinkTint,
                                            kBlinkPlain, kBlinkTint, kBlinkPlain));
  Step();
  EXPECT_EQ(app.Blink(), nullptr);  // gone one frame after its pass
}

TEST_F(PaintRules, SecondRefusalClosesTheFirstBlinkAndStopsTheFirstWarning) {
  Paint(kBlue, 18);
  WrongPaintBlink* first = app.Blink();
  const uint32_t warning = app.WarningSound();
  ASSERT_NE(warning, 0u);
  EXPECT_TRUE(engineInstance->IsPlaying(warning));
  Step();
  Paint(kBlue, 27);
  ASSERT_NE(app.Blink(), nullptr);
  Step();
  // The first blink left the screen; only the new one is there.
  int blinks = 0;
  bool firstStillThere = false;
  for (const auto& [layer, children] : screen->GetLayers()) {
    for (IMControl* c : children) {
      firstStillThere = firstStillThere || c == first;
      blinks += dynamic_cast<WrongPaintBlink*>(c) != nullptr;
    }
  }
  EXPECT_FALSE(firstStillThere);
  EXPECT_EQ(blinks, 1);
  EXPECT_EQ(app.WarningSound(), warning);  // one name, one id, started again
  EXPECT_TRUE(engineInstance->IsPlaying(warning));
}

TEST_F(PaintRules, ThirtyFiveDistinctRegionsFinishThePictureAndTheLastGivesNoPraise) {
  // Repeated clicks on one region never finish it.
  for (int i = 0; i < 40; ++i) Paint(kGreen, 1);
  EXPECT_EQ(app.rewards, 0);
  for (int k = 0; k < kRegionCount - 1; ++k) {
    Paint(kAccepted[k][0] - '0', k);
    clock.Advance(1);
  }
  EXPECT_EQ(app.rewards, 0);
  // Silence every phrase, then paint the last region: it starts none.
  for (int phrase = 0; phrase < kPraiseSoundCount; ++phrase) {
    engineInstance->Stop(engineInstance->LoadSound(Number(kFirstPraiseSound + phrase)));
  }
  Paint(kAccepted[34][0] - '0', 34);
  EXPECT_EQ(app.rewards, 1);
  EXPECT_EQ(app.rewardScreen, screen);
  for (int phrase = 0; phrase < kPraiseSoundCount; ++phrase) {
    EXPECT_FALSE(engineInstance->IsPlaying(engineInstance->LoadSound(Number(kFirstPraiseSound + phrase))));
  }
}

TEST_F(PaintRules, AcceptedPaintsAreMostlyPraised) {
  int praised = 0;
  for (int i = 0; i < 20; ++i) {
    clock.Advance(1);  // the phrase is chosen from the time
    Paint(kGreen, 1);
    for (int phrase = 0; phrase < kPraiseSoundCount; ++phrase) {
      const uint32_t id = engineInstance->LoadSound(Number(kFirstPraiseSound + phrase));
      if (engineInstance->IsPlaying(id)) {
        ++praised;
        engineInstance->Stop(id);
      }
    }
  }
  EXPECT_GT(praised, 8);
  EXPECT_LT(praised, 20);
}

}  // namespace
