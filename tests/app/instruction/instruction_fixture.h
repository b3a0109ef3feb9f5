#pragma once
// The game's mouse instruction on the headless window, device and sound
// output with the manual clock: time moves only in RunTo, which steps the
// clock at most 20 ms at a time, lets every playback thread react to each
// step and runs a pass of the main loop after it, as the loop would.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/resources/EmbeddedData.h"
#include "tests/app/game/game_fixture.h"

class InstructionFixture : public GameFixture {
 protected:
  InstructionFixture() { app.AttachWindow(root); }

  // The first instruction's container, opened by the shell, with the
  // instruction started in it; the demonstration's clock starts now.
  IMDialogBase* OpenInstruction() {
    IMDialogBase* container = app.OpenInstruction(App::InstructionCloser::Escape);
    start = clock.Milliseconds();
    app.ShowInstruction(container);
    return container;
  }
  // Moves the clock on to `ms` after the instruction started. A last pass
  // at that time makes live what the timers due then created and removes
  // what they closed.
  void RunTo(uint32_t ms) {
    SettlePlaybackThreads();
    Step();
    for (uint32_t now = clock.Milliseconds() - start; now < ms; now = clock.Milliseconds() - start) {
      AdvanceAndSettle(std::min<uint32_t>(20, ms - now));
      Step();
    }
    Step();
  }
  // Connects a closer to the root's keys, as the shell does: `key` (or any
  // key when 0) closes `container`.
  void CloseOnKey(IMDialogBase* container, uint32_t key) {
    root->ConnectKeyDown(TrackControl<IMKeyboardEvent>(container, [container, key](const IMKeyboardEvent& e) {
      if (key == 0 || e.wParam == key) container->Close();
      return 0L;
    }));
  }
  void PressKey(uint32_t key) {
    window->PostMessage(WM_KEYDOWN, key, 0);
    Step();
  }

  // The live pictures of `container` that show the picture `name`.
  std::vector<IMPicture*> PicturesShowing(IMDialogBase* container, const std::u16string& name) const {
    std::vector<IMPicture*> found;
    for (const auto& [layer, children] : container->GetLayers()) {
      for (IMControl* c : children) {
        auto* picture = dynamic_cast<IMPicture*>(c);
        if (picture && ShownPicture(picture) == name) found.push_back(picture);
      }
    }
    return found;
  }
  bool Holds(IMDialogBase* container, const std::u16string& name) const {
    return !PicturesShowing(container, name).empty();
  }
  bool IsLiveChildOfRoot(IMControl* control) const {
    for (const auto& [layer, children] : root->GetLayers()) {
      for (IMControl* c : children) {
        if (c == control) return true;
      }
    }
    return false;
  }
  // The id of a sound, loaded as the program loads it. Loading drops the
  // slots waiting for the sound's end, so the speech's id is to be taken
  // before the instruction starts.
  uint32_t SoundId(const std::u16string& name) {
    if (const auto bytes = platform::FindNamedData(name)) {
      return engineInstance->LoadSound(name, bytes->data(), bytes->size());
    }
    return engineInstance->LoadSound(name);
  }
  // Counts the plays of a loaded sound from now on.
  void CountPlays(uint32_t id, int* plays) {
    CSoundStream* stream = engineInstance->FindStream(id);
    ASSERT_NE(stream, nullptr);
    stream->playSignal.connect([plays](uint32_t) {
      ++*plays;
      return int32_t{0};
    });
  }

  uint32_t start = 0;
};
