/*
 * The headless output mixes by the clock. CatchUp runs under the lock on every Enter: it converts
 * the ticks since construction into frames due at kOutputRate and mixes the missing ones in
 * chunks, appending them to the shared capture. It then closes the simulated device once
 * OutputRest reports that the quiet while is over.
 */
#include "engine/platform/audio/headless/ClockedOutput.h"

#include <algorithm>

#include "engine/platform/clock/CurrentClock.h"

namespace platform {

namespace {
// Frames mixed in one go: bounds the scratch memory of a long catch-up.
constexpr uint64_t kChunkFrames = 4096;
}  // namespace

ClockedOutput::ClockedOutput(std::shared_ptr<MixCapture> capture)
    : capture(std::move(capture)), originTicks(QueryPerformanceCounter()) {}

ClockedOutput::~ClockedOutput() {
  const std::lock_guard guard(mutex);
  // Mixes the last due frames so the capture covers the output's whole life.
  CatchUp();
}

void ClockedOutput::Flush() { const auto lock = Enter(); }

bool ClockedOutput::IsDeviceOpen() {
  const auto lock = Enter();
  return deviceOpen;
}

uint64_t ClockedOutput::DeviceOpenings() {
  const auto lock = Enter();
  return openings;
}

void ClockedOutput::PlayingChanged() {
  const auto lock = Enter();
  const bool anyPlaying = mixer.AnyPlaying();
  // Only a change between silence and play counts; each opening of a closed device adds to
  // `openings`.
  if (anyPlaying == playing) return;
  if (anyPlaying && !deviceOpen) {
    deviceOpen = true;
    ++openings;
  }
  playing = anyPlaying;
  rest.PlayingChanged(anyPlaying, timeGetTime());
}

void ClockedOutput::CatchUp() {
  const int64_t elapsed = QueryPerformanceCounter() - originTicks;
  // Multiplies before dividing so no fraction of a frame is lost per call: at 10,000,000 ticks per
  // second, 5,000,000 ticks make half a second of frames.
  const auto due = static_cast<uint64_t>(elapsed) * kOutputRate /
                   static_cast<uint64_t>(QueryPerformanceFrequency());
  while (mixedFrames < due) {
    const auto frames = static_cast<uint32_t>(std::min(due - mixedFrames, kChunkFrames));
    chunk.resize(size_t{frames} * kOutputChannels);
    mixer.Mix(chunk.data(), frames);
    {
      // The capture has its own mutex because the backend reads it without the output's lock.
      const std::lock_guard guard(capture->mutex);
      if (capture->keep) {
        capture->samples.insert(capture->samples.end(), chunk.begin(), chunk.end());
      }
    }
    mixedFrames += frames;
  }
  if (deviceOpen && rest.TimeToRest(timeGetTime()) == 0) deviceOpen = false;
}

}  // namespace platform
