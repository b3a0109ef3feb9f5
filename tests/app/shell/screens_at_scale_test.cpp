// The program on screens larger than 800 x 600: the frame is the layout
// drawn at the screen's own scale (1440 x 1080 on 1920 x 1080, 1920 x 1440
// on 2560 x 1440), with pictures and letters made for that scale, while
// everything the pupil points at is decided on the layout exactly as on
// 800 x 600.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/game/PictureTables.h"
#include "app/shell/ExitPrompt.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/res/PicturePixels.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

struct ScreenSize {
  const char* name;  // as the reference pictures are named
  double scale;      // the screen's height over 600
};

class ScreensAtScale : public ProgramFixture, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  ScreensAtScale() { window->SetFrameScale(GetParam().scale); }

  void ExpectScaledScreen(const std::string& stem) {
    ExpectScreen(stem + "-" + GetParam().name + ".png");
  }

  void ReachTheGame(const std::u16string& name) {
    ConfirmName(name);
    Wait(1000);
    PressKey(VK_ESCAPE);
    Run(300);
    ASSERT_NE(app->GameScreen(), nullptr);
  }
};

// The start screen, the game screen blank and with painted regions, a
// dialog over it and the end screen, each compared exactly with its picture
// drawn at that scale. The X server's screenshots of the real program are
// compared with the same pictures (tests/xvfb/scripted_run.sh).
TEST_P(ScreensAtScale, EveryScreenIsDrawnAtTheScreensScale) {
  Start();
  ASSERT_TRUE(IsStartScreen(TopScreen()));
  Frame();
  EXPECT_EQ(device->FrameWidth(), std::lround(800 * GetParam().scale));
  EXPECT_EQ(device->FrameHeight(), std::lround(600 * GetParam().scale));
  ExpectScaledScreen("shell-start-screen");

  ReachTheGame(u"Маша");
  ExpectScaledScreen("shell-game");
  for (int k = 0; k < game::kRegionCount; k += 3) PaintRegion(k);
  ExpectScaledScreen("shell-game-painted");
  PressKey(VK_F12);
  const auto prompts = RootLayer(shell::kExitPromptLayer);
  ASSERT_EQ(prompts.size(), 1u);
  ExpectScaledScreen("shell-exit-prompt");
  Click(FindButton(static_cast<IMDialogBase*>(prompts.back()), u"CancelButton"));

  PaintEverything();
  Wait(3000);
  ClickAt(POINT{760, 30});
  Run(300);
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  ExpectScaledScreen("shell-end-screen");
}

// The larger skins cost nothing until a screen shows them: the start
// screen leaves the end screen's buttons undecoded (whose 4 x sets would
// otherwise take start-up time and tens of megabytes on a whiteboard),
// while a pupil can already be hit-tested against them on the layout.
TEST_P(ScreensAtScale, ASkinIsDecodedWhenAScreenFirstShowsIt) {
  Start();
  Frame();
  const auto entryOf = [](const char16_t* name) {
    return engineInstance->Entry(engineInstance->FindTexture(name));
  };
  const IMTextureEntry* print = entryOf(u"PrintButton");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->texture, nullptr) << "decoded before any screen showed it";
  EXPECT_FALSE(print->undecoded.empty());
  EXPECT_GT(print->texelsPerPixel, 1.0f);
  EXPECT_FALSE(print->layoutAlpha.empty()) << "its hit mask is the layout's from the start";
  const IMTextureEntry* background = entryOf(u"DefaultBackGround");
  ASSERT_NE(background, nullptr);
  EXPECT_NE(background->texture, nullptr) << "the start screen shows it";

  ReachTheGame(u"Маша");
  PaintEverything();
  Wait(3000);
  ClickAt(POINT{760, 30});
  Run(300);
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  Frame();
  print = entryOf(u"PrintButton");
  ASSERT_NE(print, nullptr);
  EXPECT_NE(print->texture, nullptr);
  EXPECT_TRUE(print->undecoded.empty());
  EXPECT_EQ(print->textureWidth, static_cast<int32_t>(print->texture->Width()));
}

// The mouse instruction's pictures and the reward's cloud are drawn from
// their set made nearest above the screen's scale, laid out at their
// 800 x 600 size and hit where their 800 x 600 pictures are opaque (every
// hit test reads CpuAlphaAt); each is let go with its screen.
TEST_P(ScreensAtScale, TheInstructionAndTheRewardDrawTheirPicturesFromTheLargerSets) {
  const auto set = static_cast<float>(std::ceil(GetParam().scale));
  const auto expectFromLargerSet = [this, set](std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
      SCOPED_TRACE(platform::Utf16ToUtf8(name));
      const uint32_t handle = engineInstance->FindTexture(name);
      const IMTextureEntry* entry = engineInstance->Entry(handle);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->texelsPerPixel, set);
      IMPicturePixels layout;
      ASSERT_TRUE(DecodeImage(*platform::FindNamedData(name), PixelsTarget(layout)));
      EXPECT_EQ(entry->imageRect, (RECT{0, 0, layout.width, layout.height}));
      int64_t differing = 0;
      for (int32_t y = 0; y < layout.height; ++y) {
        for (int32_t x = 0; x < layout.width; ++x) {
          const uint8_t alpha = layout.bgra[(static_cast<size_t>(y) * layout.width + x) * 4 + 3];
          differing += engineInstance->CpuAlphaAt(handle, x, y) != alpha;
        }
      }
      EXPECT_EQ(differing, 0);
    }
  };
  const auto expectLetGo = [](std::initializer_list<const char16_t*> names) {
    for (const char16_t* name : names) {
      EXPECT_EQ(engineInstance->FindTexture(name), engineInstance->HandleCount())
          << platform::Utf16ToUtf8(name);
    }
  };
  const auto guide = {u"MOUSE_M",     u"MOUSE_MB", u"MOUSE_MB_PR", u"MOUSE_MB_R1",
                      u"MOUSE_MB_R2", u"MOUSE_ML", u"MOUSE_MR",    u"CURSOR"};
  const auto end = {u"KEYBOARDPIC", u"MOUSE", u"KEYSPACE"};

  Start();
  ConfirmName(u"Маша");
  Run(10000);
  expectFromLargerSet(guide);
  Run(28600);
  ASSERT_TRUE(app->IsInstructionFinished());
  expectFromLargerSet(end);
  PressKey(VK_SPACE);
  ASSERT_NE(app->GameScreen(), nullptr);
  Step();
  expectLetGo(guide);
  expectLetGo(end);

  PaintEverything();
  Wait(1000);
  expectFromLargerSet({u"oblako_png"});
  Wait(1500);
  expectLetGo({u"oblako_png"});
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensAtScale,
                         ::testing::Values(ScreenSize{"1920x1080", 1.8},
                                           ScreenSize{"2560x1440", 2.4}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                           return std::string("s") + info.param.name;
                         });

// What the pupil points at is decided on the layout: points on the edges of
// every region (the last of it and the first beyond it, across and down
// from its middle) and around the rim of every paint well hit on a frame
// drawn for 1920 x 1080 exactly what they hit on 800 x 600, and a click on
// the edge of each region paints that region.
class HitsAtScale : public ProgramFixture {
 protected:
  void ReachTheGame() {
    Start();
    ConfirmName(u"Петя");
    Wait(1000);
    PressKey(VK_ESCAPE);
    Run(300);
    ASSERT_NE(app->GameScreen(), nullptr);
  }
  // The game screen's child under each point, as its place in the screen's
  // layers (bottom first); -1 where there is none.
  std::vector<int> WhatIsUnder(const std::vector<POINT>& points) const {
    std::vector<IMControl*> children;
    for (const auto& [layer, list] : app->GameScreen()->GetLayers()) {
      children.insert(children.end(), list.begin(), list.end());
    }
    std::vector<int> under;
    for (const POINT& p : points) {
      int found = -1;
      for (int i = static_cast<int>(children.size()) - 1; i >= 0 && found < 0; --i) {
        if (children[static_cast<size_t>(i)]->HitTest(p.x, p.y)) found = i;
      }
      under.push_back(found);
    }
    return under;
  }
  IMControl* TopmostAt(POINT p) const {
    const auto& layers = app->GameScreen()->GetLayers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      for (auto c = layer->second.rbegin(); c != layer->second.rend(); ++c) {
        if ((*c)->HitTest(p.x, p.y)) return *c;
      }
    }
    return nullptr;
  }
  // From a region's point outwards, across and down: the last point of the
  // region and the first that is not.
  void AddEdges(int region, std::vector<POINT>* points, std::vector<POINT>* inside) {
    const POINT from = RegionPoint(region);
    IMControl* picture = app->RegionPictures()[static_cast<size_t>(region)];
    const POINT steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const POINT& step : steps) {
      POINT p = from;
      while (p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600 &&
             TopmostAt(POINT{p.x + step.x, p.y + step.y}) == picture) {
        p = POINT{p.x + step.x, p.y + step.y};
      }
      points->push_back(p);
      points->push_back(POINT{p.x + step.x, p.y + step.y});
      inside->push_back(p);
    }
  }
};

TEST_F(HitsAtScale, EdgesAndRimsHitWhatTheyHitOn800x600) {
  ReachTheGame();
  std::vector<POINT> table;
  std::vector<POINT> inside;
  for (int k = 0; k < game::kRegionCount; ++k) AddEdges(k, &table, &inside);
  for (const game::PaintRow& well : game::kPaints) {
    for (int radius = 26; radius <= 32; ++radius) {
      for (int step = 0; step < 16; ++step) {
        const double angle = step * 3.14159265358979 / 8;
        table.push_back(
            POINT{well.x + 29 + static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                  well.y + 29 + static_cast<int32_t>(std::lround(radius * std::sin(angle)))});
      }
    }
  }
  const std::vector<int> onLayoutScreen = WhatIsUnder(table);
  ASSERT_EQ(device->FrameWidth(), 800);

  // The same program again, on a frame for 1920 x 1080.
  app->Window()->Close();
  Finish();
  window->ClearQueue();
  quit = false;
  window->SetFrameScale(1.8);
  ReachTheGame();
  ASSERT_EQ(device->FrameWidth(), 1440);
  const std::vector<int> onLargeScreen = WhatIsUnder(table);
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(onLargeScreen[i], onLayoutScreen[i])
        << "at " << table[i].x << "," << table[i].y << " on 1920 x 1080";
  }
  // A click on the very edge paints the region, and only it.
  for (int k = 0; k < game::kRegionCount; ++k) {
    const int paint = game::kRegions[k].shades.front().paint;
    ClickAt(POINT{game::kPaints[paint].x + 29, game::kPaints[paint].y + 29});
    const auto before = app->Coloured();
    ClickAt(inside[static_cast<size_t>(k) * 4]);
    auto expected = before;
    expected[static_cast<size_t>(k)] = true;
    EXPECT_EQ(app->Coloured(), expected) << "a click on the left edge of region " << k;
  }
}

}  // namespace
