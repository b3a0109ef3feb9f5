#pragma once
// The SDL backend's output: the machine's sound device opened through SDL
// at kOutputRate, stereo, 16 bits, from the first buffer that plays on, and
// paused whenever none plays. SDL's audio thread asks for the next frames
// in a callback, which mixes them under the output's lock; the play
// cursors move as it consumes the buffers.
//
// SDL's own environment variables pick the driver, so the disk driver
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=path) records the output to a
// raw file instead of playing it.

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/audio/AudioOutput.h"

namespace platform {

class SdlOutput final : public AudioOutput {
  struct Key {};

 public:
  // A running output, or null with a reason in `error` when SDL has no
  // sound device to open.
  static std::shared_ptr<SdlOutput> Open(std::string* error);

  explicit SdlOutput(Key) {}
  // Closes the device; SDL's audio thread has stopped calling back when it
  // returns.
  ~SdlOutput() override;

  // Frames the callback has mixed so far.
  uint64_t MixedFrames();
  // Blocks until at least `frames` frames have been mixed (true) or
  // `realTimeLimit` has passed (false). The device runs in real time, so
  // this is how a test of it knows the output got that far.
  bool WaitForMixedFrames(uint64_t frames, std::chrono::milliseconds realTimeLimit);
  // Whether SDL's audio thread is running, which it does only while some
  // buffer plays: mixing silence would cost a little of the processor all
  // the time the program sits idle.
  bool IsRunning();

  void PlayingChanged() override;

 private:
  static void Callback(void* userdata, Uint8* stream, int length);
  // Opens SDL's device, paused; false when SDL has none to give.
  bool OpenDevice();

  SDL_AudioDeviceID device = 0;
  bool subsystemStarted = false;
  // Orders the opening, pauses and resumptions of the device (taken
  // before the output's lock, never inside SDL's callback).
  std::mutex runningMutex;
  bool running = false;
  std::condition_variable mixed;
  uint64_t mixedFrames = 0;  // guarded by the output's lock
  std::vector<int16_t> scratch;
};

}  // namespace platform
