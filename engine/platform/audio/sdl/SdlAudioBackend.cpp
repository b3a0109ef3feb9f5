/*
 * Opens an SdlOutput and forwards queries and waits to it. The backend holds the output only
 * weakly under outputMutex, so every call first takes a strong reference through Live. It answers
 * false or 0 when no output is alive.
 */
#include "engine/platform/audio/sdl/SdlAudioBackend.h"

#include <string>

namespace platform {

SoundResult SdlAudioBackend::Open(std::shared_ptr<AudioOutput>* opened) {
  std::string error;
  std::shared_ptr<SdlOutput> made = SdlOutput::Open(&error);
  // Without a sound device the program runs silently; nothing to report.
  if (!made) return SoundResult::NoDriver;
  {
    const std::lock_guard guard(outputMutex);
    // Weak: the caller that receives the output owns it, and the backend does not keep it alive.
    output = made;
  }
  *opened = std::move(made);
  return SoundResult::Ok;
}

std::shared_ptr<SdlOutput> SdlAudioBackend::Live() {
  const std::lock_guard guard(outputMutex);
  return output.lock();
}

uint64_t SdlAudioBackend::MixedFrames() {
  const std::shared_ptr<SdlOutput> live = Live();
  return live ? live->MixedFrames() : 0;
}

bool SdlAudioBackend::WaitForMixedFrames(uint64_t frames, std::chrono::milliseconds realTimeLimit) {
  const std::shared_ptr<SdlOutput> live = Live();
  // The strong reference keeps the output alive for the whole wait, even if its owner lets it go
  // meanwhile.
  return live && live->WaitForMixedFrames(frames, realTimeLimit);
}

bool SdlAudioBackend::IsRunning() {
  const std::shared_ptr<SdlOutput> live = Live();
  return live && live->IsRunning();
}

bool SdlAudioBackend::IsDeviceOpen() {
  const std::shared_ptr<SdlOutput> live = Live();
  return live && live->IsDeviceOpen();
}

uint64_t SdlAudioBackend::DeviceOpenings() {
  const std::shared_ptr<SdlOutput> live = Live();
  return live ? live->DeviceOpenings() : 0;
}

bool SdlAudioBackend::WaitForDeviceClosed(std::chrono::milliseconds realTimeLimit) {
  const std::shared_ptr<SdlOutput> live = Live();
  return live && live->WaitForDeviceClosed(realTimeLimit);
}

void SdlAudioBackend::Rest() {
  // Without a live output there is nothing to rest.
  if (const std::shared_ptr<SdlOutput> live = Live()) live->Rest();
}

}  // namespace platform
