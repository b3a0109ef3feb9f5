#pragma once
// The program's surroundings for the entries that need it running: the
// manual clock, the headless window and device, no sound device, and the
// main window with its engine. Made on first use and kept for the process,
// as the program keeps its window while its screens come and go.

#include "engine/gui/MainWindow.h"
#include "engine/platform/clock/ManualClock.h"
#include "engine/platform/window/headless/HeadlessWindow.h"

namespace fuzz {

struct HeadlessProgram {
  platform::ManualClock& clock;
  platform::HeadlessWindow& window;
  IMWindow* root;

  // Handles what is queued, then one idle pass (update, frame, timers).
  void Step() const;
};

const HeadlessProgram& TheHeadlessProgram();

}  // namespace fuzz
