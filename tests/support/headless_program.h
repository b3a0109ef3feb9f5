#pragma once
// The program's headless surroundings for tests that run a whole window:
// the manual clock, the headless window, drawing device and sound output,
// installed for the test's life and taken away after it. A fixture
// deriving from this creates (and deletes) its own main window.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/platform/audio/AudioBackend.h"
#include "engine/platform/audio/headless/HeadlessAudioBackend.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/clock/ManualClock.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/device/DeviceBackend.h"
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"
#include "engine/platform/window/headless/HeadlessWindow.h"
#include "engine/res/ResourceManager.h"

class HeadlessProgramTest : public ::testing::Test {
 protected:
  HeadlessProgramTest() : useClock(clock) {
    window = static_cast<platform::HeadlessWindow*>(
        platform::InstallWindowBackend(std::make_unique<platform::HeadlessWindow>()));
    platform::InstallDeviceBackend(device);
    platform::InstallAudioBackend(audio);
  }
  // Runs after the fixture's own destructor has deleted its window.
  ~HeadlessProgramTest() override {
    platform::InstallAudioBackend(nullptr);
    platform::InstallDeviceBackend(nullptr);
    platform::InstallWindowBackend(nullptr);
  }

  // Waits until every playback thread is blocked in its wake-up wait, so
  // that the next step of the clock wakes each of them. A thread that ends
  // stops counting as playing when it sets its state (its end message
  // queued by then) and never waits again; the count is taken afresh while
  // such a thread is on its way out.
  void SettlePlaybackThreads() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const size_t playing = PlayingCount();
      if (clock.WaitForBlockedWaiters(playing, std::chrono::milliseconds(5)) &&
          PlayingCount() == playing) {
        return;
      }
      ASSERT_LT(std::chrono::steady_clock::now(), limit) << "playback threads did not settle";
    }
  }
  // Moves the clock on by `ms` and waits until every playback thread it
  // woke has done its work and waits again.
  void AdvanceAndSettle(uint32_t ms) {
    const uint64_t completed = clock.CompletedWaits();
    const size_t woken = clock.Advance(ms);
    ASSERT_TRUE(clock.WaitForCompletedWaits(completed + woken));
    SettlePlaybackThreads();
  }
  // The engine's sounds that are playing now.
  size_t PlayingCount() {
    size_t playing = 0;
    if (!engineInstance) return 0;
    for (uint32_t id = 1; id <= engineInstance->LastSoundId(); ++id) {
      playing += engineInstance->IsPlaying(id);
    }
    return playing;
  }

  platform::DebugOutputCapture debugLines;
  platform::ManualClock clock;
  platform::ScopedClock useClock;
  platform::HeadlessWindow* window = nullptr;
  std::shared_ptr<platform::HeadlessDeviceBackend> device =
      std::make_shared<platform::HeadlessDeviceBackend>();
  std::shared_ptr<platform::HeadlessAudioBackend> audio =
      std::make_shared<platform::HeadlessAudioBackend>();
};
