#pragma once
// The headless backend's output: no sound leaves the machine. The output
// plays at kOutputRate by the current clock, from the moment it was
// opened: whenever a buffer is changed (or the capture is read), it first
// mixes every frame that has become due since, so under the manual clock
// the play cursors move exactly as far as the test has moved time. What it
// mixes is appended to a capture the backend keeps.
//
// It also keeps the state a real device would be in: opened when a buffer
// starts playing, closed once nothing has played for the quiet while (see
// OutputRest). The mixing goes on either way, so the capture is what a
// listener hears: silence while the device is closed.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/platform/audio/AudioOutput.h"
#include "engine/platform/audio/OutputRest.h"

namespace platform {

// Interleaved stereo frames at kOutputRate, as they were mixed.
// A long test that does not listen sets `keep` false: the output still
// mixes (play cursors move as they would) but keeps nothing.
struct MixCapture {
  std::mutex mutex;
  std::vector<int16_t> samples;
  bool keep = true;
};

class ClockedOutput final : public AudioOutput {
 public:
  explicit ClockedOutput(std::shared_ptr<MixCapture> capture);
  // Mixes up to the present first, so the capture holds the output's whole
  // life.
  ~ClockedOutput() override;

  // Mixes what is due now (with the lock taken).
  void Flush();
  // Whether the device is open now, and how many times it was opened.
  bool IsDeviceOpen();
  uint64_t DeviceOpenings();

  void PlayingChanged() override;

 protected:
  void CatchUp() override;

 private:
  std::shared_ptr<MixCapture> capture;
  int64_t originTicks;
  uint64_t mixedFrames = 0;
  std::vector<int16_t> chunk;
  // The device's state; guarded by the output's lock.
  OutputRest rest;
  bool playing = false;
  bool deviceOpen = false;
  uint64_t openings = 0;
};

}  // namespace platform
