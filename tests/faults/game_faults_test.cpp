// Faults of the machine while the colouring game runs on the headless
// window, device and sound output: the device lost and given back, video
// memory too small for the screen, no sound device at all.
//
// Covered elsewhere, piece by piece: the main loop skipping the tree and
// restoring on a paint (main_window_test), textures and video textures
// coming back lazily after a loss and eviction when memory runs out
// (renderer_test), a video decoded but not converted while the device is
// lost (theora_view_test), every sound call failing quietly without a
// device (sound_system_test). Here the whole game screen is looked at.
//
// With PESTREL_FAULT_SCREENSHOTS set to a folder, the frames compared are
// saved there as PNGs.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/AnimationBase.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/render/TheoraView.h"
#include "tests/app/game/game_fixture.h"

namespace {

using namespace game;

class GameFaults : public GameFixture {
 protected:
  void Screenshot(const std::string& name) const {
    if (const char* folder = std::getenv("PESTREL_FAULT_SCREENSHOTS")) {
      device->SaveFramePng(std::string(folder) + "/" + name);
    }
  }
  // Paints the first `count` regions by clicks, each with its first paint.
  void PaintRegions(int count) {
    for (int k = 0; k < count; ++k) {
      const std::optional<POINT> point = ClickablePoint(app.RegionPictures()[k]);
      ASSERT_TRUE(point) << "region " << k;
      ClickAt(WellPoint(kRegions[k].shades[0].paint));
      ClickAt(*point);
      ASSERT_TRUE(app.Coloured()[k]) << "region " << k;
    }
  }
  // A reward cartoon over the picture, as the reward shows one, stepped
  // on to frame `frames`.
  IMAnimationBase<IMTheoraView>* PlayCartoon(int32_t frames) {
    const auto data = platform::FindNamedData(u"bravo_video");
    EXPECT_TRUE(data);
    auto* cartoon = new IMAnimationBase<IMTheoraView>(screen, 50);
    cartoon->Open(data->data(), static_cast<int32_t>(data->size()));
    cartoon->SetRect(RECT{240, 120, 560, 360});
    cartoon->framePeriod = 5000;
    Step();
    cartoon->Play();
    for (int32_t n = 0; n < frames; ++n) {
      clock.AdvanceTicks(83334);  // a twelfth of a second
      Step();
    }
    return cartoon;
  }
  // Makes the whole screen dirty and draws it, with no time passing.
  std::vector<uint32_t> FreshFrame() {
    screen->SetDirty(true);
    Step();
    return device->Frame();
  }
  static size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
  }
};

TEST_F(GameFaults, ADeviceLostMidGameComesBackWithTheWholeScreenVideoIncluded) {
  OpenGameScreen();
  PaintRegions(12);
  MoveTo(400, 520);  // the brush over the palette
  IMAnimationBase<IMTheoraView>* cartoon = PlayCartoon(7);
  ASSERT_EQ(cartoon->GetFrame(), 7);
  const std::vector<uint32_t> before = FreshFrame();
  Screenshot("device-before-loss.png");
  const int presents = device->PresentCount();

  // Lost, and the first two new devices cannot be made: the loop draws
  // nothing and tries again on each paint.
  device->LoseDevices();
  device->FailDeviceCreations(2);
  for (int attempt = 0; attempt < 2; ++attempt) {
    window->PostMessage(WM_PAINT, 0, 0);
    Step();
    EXPECT_TRUE(engineInstance->IsDeviceLost());
  }
  EXPECT_EQ(device->PresentCount(), presents);
  window->PostMessage(WM_PAINT, 0, 0);
  Step();
  ASSERT_FALSE(engineInstance->IsDeviceLost());
  EXPECT_GT(device->PresentCount(), presents);
  Screenshot("device-after-loss.png");
  EXPECT_EQ(Differences(device->Frame(), before), 0u) << "the first frame after the loss";

  // The game goes on: the cartoon plays its next frame and a click paints.
  clock.AdvanceTicks(83334);
  Step();
  EXPECT_EQ(cartoon->GetFrame(), 8);
  const std::optional<POINT> point = ClickablePoint(app.RegionPictures()[20]);
  ASSERT_TRUE(point);
  ClickAt(WellPoint(kRegions[20].shades[0].paint));
  ClickAt(*point);
  EXPECT_TRUE(app.Coloured()[20]);
}

TEST_F(GameFaults, VideoMemoryTooSmallForTheScreenStillShowsItWhole) {
  OpenGameScreen();
  PaintRegions(6);
  MoveTo(400, 520);
  const std::vector<uint32_t> unlimited = FreshFrame();
  // The largest texture the screen uses, twice over: every frame must
  // evict textures and make them again from their copies.
  uint64_t largest = 0;
  for (uint32_t h = 0; h < engineInstance->HandleCount(); ++h) {
    if (const IMTextureEntry* entry = engineInstance->Entry(h)) {
      largest = std::max<uint64_t>(largest, uint64_t{4} * entry->textureWidth * entry->textureHeight);
    }
  }
  ASSERT_GT(largest, 0u);
  ASSERT_GT(device->VideoMemoryInUse(), 2 * largest) << "the budget must be too small";

  // The screen built again under the budget, and the same paints given.
  device->SetVideoMemoryBudget(2 * largest);
  for (int k = 0; k < game::kRegionCount; ++k) app.ForgetColour(k);
  OpenGameScreen();
  PaintRegions(6);
  MoveTo(400, 520);
  const std::vector<uint32_t> limited = FreshFrame();
  Screenshot("video-memory-limited.png");
  EXPECT_LE(device->VideoMemoryInUse(), 2 * largest);
  EXPECT_EQ(Differences(limited, unlimited), 0u);
  // And the next frame, drawn from textures evicted by this one, too.
  EXPECT_EQ(Differences(FreshFrame(), unlimited), 0u);
}

class SilentGame : public GameFaults {
 protected:
  // The engine starts without a sound device: the window is made again
  // after the device is taken away.
  SilentGame() {
    delete root;
    audio->SetDeviceAvailable(false);
    root = CreateMainWindow(u"Игра «Пестрель»", std::nullopt, false);
    Step();
  }
};

TEST_F(SilentGame, WithoutASoundDeviceTheWholePictureCanBeColouredAndRefusalsBlinkAndGo) {
  OpenGameScreen();
  // A refused paint: the warning cannot play, the blink still comes and
  // goes with the time.
  const std::optional<POINT> lamp = ClickablePoint(app.RegionPictures()[10]);
  ASSERT_TRUE(lamp);
  ClickAt(WellPoint(kBlue));
  ClickAt(*lamp);
  EXPECT_FALSE(app.Coloured()[10]);
  ASSERT_NE(app.Blink(), nullptr);
  for (int i = 0; i < 100 && app.Blink(); ++i) {
    clock.Advance(100);
    Step();
  }
  EXPECT_EQ(app.Blink(), nullptr) << "the blink ended without its sound";

  PaintRegions(kRegionCount);
  EXPECT_EQ(app.rewards, 1);
  EXPECT_EQ(audio->Captured().size(), 0u) << "nothing was played anywhere";
}

}  // namespace
