#pragma once
// The SDL backend's output: the machine's sound device opened through SDL
// at kOutputRate, stereo, 16 bits, when a buffer starts playing, paused
// whenever none plays, and closed again once none has played for a quiet
// while (see OutputRest). SDL's audio thread asks for the next frames in a
// callback, which mixes them under the output's lock; the play cursors
// move as it consumes the buffers.
//
// A thread of the output's own closes the device when the while is over:
// it waits on the current clock during the while, and on nothing but a
// change while the device is closed or playing.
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
#include <thread>
#include <vector>

#include "engine/platform/audio/AudioOutput.h"
#include "engine/platform/audio/OutputRest.h"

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
  // Whether SDL's device is open (playing, or paused for less than the
  // quiet while), and how many times it has been opened.
  bool IsDeviceOpen();
  uint64_t DeviceOpenings();
  // Blocks until the device is closed (true) or `realTimeLimit` has passed
  // (false): how a test learns that the closing thread has woken and done
  // its work after it moved the clock on.
  bool WaitForDeviceClosed(std::chrono::milliseconds realTimeLimit);
  // Closes the device at once if nothing plays, as the quiet while's end
  // does.
  void Rest();

  void PlayingChanged() override;

 private:
  static void Callback(void* userdata, Uint8* stream, int length);
  // Opens SDL's device, paused; false when SDL has none to give.
  bool OpenDevice();
  // With runningMutex held by `order`, which it lets go while SDL closes.
  void CloseDevice(std::unique_lock<std::mutex>& order);
  // The closing thread's work: waits for the end of each quiet while.
  void CloseWhenQuiet();

  SDL_AudioDeviceID device = 0;
  bool subsystemStarted = false;
  // Orders the opening, pauses, resumptions and closing of the device and
  // guards what they decide by (taken before the output's lock, never
  // inside SDL's callback).
  std::mutex runningMutex;
  bool running = false;
  OutputRest rest;
  uint64_t openings = 0;
  int closing = 0;  // devices being closed, with runningMutex let go
  // Wakes the closing thread: a quiet while began, or the output goes.
  std::condition_variable restChanged;
  std::condition_variable closed;
  bool nudged = false;
  bool stopping = false;
  std::thread closer;

  std::condition_variable mixed;
  uint64_t mixedFrames = 0;  // guarded by the output's lock
  std::vector<int16_t> scratch;
};

}  // namespace platform
