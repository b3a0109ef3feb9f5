/*
 * Test backend. It tracks the output it opened through a weak pointer under outputMutex, so its
 * queries reach an output only while the engine still holds it, and it returns the refusals the
 * test switched on. The capture belongs to the backend and is shared with each output, so captured
 * frames outlive the output.
 */
#include "engine/platform/audio/headless/HeadlessAudioBackend.h"

#include "engine/platform/audio/WavFile.h"

namespace platform {

void HeadlessAudioBackend::KeepCapture(bool keep) {
  const std::lock_guard guard(capture->mutex);
  capture->keep = keep;
}

std::shared_ptr<ClockedOutput> HeadlessAudioBackend::Live() {
  const std::lock_guard guard(outputMutex);
  return output.lock();
}

bool HeadlessAudioBackend::IsDeviceOpen() {
  const std::shared_ptr<ClockedOutput> live = Live();
  return live && live->IsDeviceOpen();
}

uint64_t HeadlessAudioBackend::DeviceOpenings() {
  const std::shared_ptr<ClockedOutput> live = Live();
  return live ? live->DeviceOpenings() : 0;
}

std::vector<int16_t> HeadlessAudioBackend::Captured() {
  const std::shared_ptr<ClockedOutput> live = Live();
  // Flush first, so the copy includes every frame due by the clock up to now.
  if (live) live->Flush();
  const std::lock_guard guard(capture->mutex);
  return capture->samples;
}

bool HeadlessAudioBackend::SaveCaptureWav(const std::string& path, std::string* error) {
  const std::vector<int16_t> samples = Captured();
  return WriteWavFile(path, samples, kOutputChannels, kOutputRate, error);
}

SoundResult HeadlessAudioBackend::Open(std::shared_ptr<AudioOutput>* opened) {
  if (!deviceAvailable) return SoundResult::NoDriver;
  // Each Open replaces the tracked output; an earlier one still alive is no longer reached by
  // these queries.
  auto made = std::make_shared<ClockedOutput>(capture);
  {
    const std::lock_guard guard(outputMutex);
    output = made;
  }
  *opened = std::move(made);
  return SoundResult::Ok;
}

SoundResult HeadlessAudioBackend::GrantLevel(CooperativeLevel level) {
  // Only the exclusive level can be refused; every other level is granted.
  return level == CooperativeLevel::Exclusive && refuseExclusive ? SoundResult::Refused
                                                                 : SoundResult::Ok;
}

SoundResult HeadlessAudioBackend::AcceptPrimaryFormat(const WaveFormat&) {
  return refusePrimaryFormat ? SoundResult::Refused : SoundResult::Ok;
}

}  // namespace platform
