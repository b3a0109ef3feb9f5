#include "fuzz/HeadlessProgram.h"

#include <memory>
#include <optional>

#include "engine/platform/audio/AudioBackend.h"
#include "engine/platform/audio/headless/HeadlessAudioBackend.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/device/DeviceBackend.h"
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"

namespace fuzz {

void HeadlessProgram::Step() const {
  while (RunMessageLoopPass(root) == LoopPass::Message) {
  }
}

namespace {

// What the program's surroundings are made of, in the order they are made.
struct Surroundings {
  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  HeadlessProgram program{clock, MakeWindow(), nullptr};

  static platform::HeadlessWindow& MakeWindow() {
    auto* window = static_cast<platform::HeadlessWindow*>(
        platform::InstallWindowBackend(std::make_unique<platform::HeadlessWindow>()));
    window->PlaceCursor(-100, -100);
    platform::InstallDeviceBackend(std::make_shared<platform::HeadlessDeviceBackend>());
    // Silent: no sound threads start.
    auto audio = std::make_shared<platform::HeadlessAudioBackend>();
    audio->SetDeviceAvailable(false);
    platform::InstallAudioBackend(audio);
    return *window;
  }
};

}  // namespace

const HeadlessProgram& TheHeadlessProgram() {
  // Never destroyed: the fuzzer ends the process without unwinding, and
  // the regression test ends with the process too. The pointer keeps it
  // reachable for the leak check.
  static Surroundings* surroundings = [] {
    auto* made = new Surroundings;
    made->program.root = CreateMainWindow(u"Игра «Пестрель»", std::nullopt, false);
    made->program.Step();
    return made;
  }();
  return surroundings->program;
}

}  // namespace fuzz
