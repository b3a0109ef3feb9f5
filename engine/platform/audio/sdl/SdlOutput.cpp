#include "engine/platform/audio/sdl/SdlOutput.h"

#include <cstring>

#include "engine/platform/clock/CurrentClock.h"

namespace platform {

namespace {
// About 23 ms at 44 100 Hz: short enough for prompt sound, long enough
// that a busy machine does not starve the device.
constexpr Uint16 kDeviceFrames = 1024;
}  // namespace

std::shared_ptr<SdlOutput> SdlOutput::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  auto output = std::make_shared<SdlOutput>(Key{});
  output->subsystemStarted = true;
  // The device is opened when the first buffer plays: until then SDL's
  // audio thread would wake every few milliseconds for nothing. A driver
  // that lists devices says whether there is one; one that lists none may
  // still have a default device, which only opening it shows (closing it
  // again waits for SDL's thread, some 46 ms of the start-up, so that is
  // not done where the list answers).
  if (SDL_GetNumAudioDevices(0) == 0) {
    if (!output->OpenDevice()) {
      if (error) *error = SDL_GetError();
      return nullptr;
    }
    SDL_CloseAudioDevice(output->device);
    output->device = 0;
  }
  output->closer = std::thread([raw = output.get()] { raw->CloseWhenQuiet(); });
  return output;
}

bool SdlOutput::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kOutputRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = kDeviceFrames;
  wanted.callback = &SdlOutput::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the hardware takes, so
  // the callback always mixes the one output format. Opened paused.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  return device != 0;
}

void SdlOutput::CloseDevice(std::unique_lock<std::mutex>& order) {
  if (device == 0) return;
  // Closing waits for SDL's thread, which lets two buffers' time drain
  // first: 60 to 130 ms. The lock is let go meanwhile, so that a sound
  // starting now opens a device of its own at once instead of waiting. The
  // device going is paused, so its thread no longer calls back.
  const SDL_AudioDeviceID going = device;
  device = 0;
  running = false;
  ++closing;
  order.unlock();
  SDL_CloseAudioDevice(going);
  order.lock();
  --closing;
  closed.notify_all();
  // The closing thread may be timing a while that is over now.
  nudged = true;
  restChanged.notify_all();
}

SdlOutput::~SdlOutput() {
  {
    const std::lock_guard order(runningMutex);
    stopping = true;
  }
  restChanged.notify_all();
  if (closer.joinable()) closer.join();
  if (device != 0) SDL_CloseAudioDevice(device);
  if (subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::CloseWhenQuiet() {
  std::unique_lock lock(runningMutex);
  while (!stopping) {
    Clock& clock = GetClock();
    const uint32_t wait = device != 0 ? rest.TimeToRest(clock.Milliseconds()) : kInfinite;
    if (wait == 0) {
      CloseDevice(lock);
      continue;
    }
    nudged = false;
    const auto woken = [this] { return nudged || stopping; };
    // Nothing to time while the device is closed or playing: a plain wait
    // then, which costs nothing and which a test's manual clock does not
    // count among the threads waiting on it.
    if (wait == kInfinite) {
      restChanged.wait(lock, woken);
    } else {
      clock.WaitFor(lock, restChanged, wait, woken);
    }
  }
}

uint64_t SdlOutput::MixedFrames() {
  const std::lock_guard guard(mutex);
  return mixedFrames;
}

bool SdlOutput::WaitForMixedFrames(uint64_t frames, std::chrono::milliseconds realTimeLimit) {
  std::unique_lock lock(mutex);
  return mixed.wait_for(lock, realTimeLimit, [&] { return mixedFrames >= frames; });
}

bool SdlOutput::IsRunning() {
  const std::lock_guard order(runningMutex);
  return device != 0 && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
}

bool SdlOutput::IsDeviceOpen() {
  const std::lock_guard order(runningMutex);
  return device != 0;
}

uint64_t SdlOutput::DeviceOpenings() {
  const std::lock_guard order(runningMutex);
  return openings;
}

bool SdlOutput::WaitForDeviceClosed(std::chrono::milliseconds realTimeLimit) {
  std::unique_lock lock(runningMutex);
  return closed.wait_for(lock, realTimeLimit, [this] { return device == 0 && closing == 0; });
}

void SdlOutput::Rest() {
  std::unique_lock order(runningMutex);
  if (!running) CloseDevice(order);
}

void SdlOutput::PlayingChanged() {
  std::unique_lock order(runningMutex);
  for (;;) {
    bool anyPlaying = false;
    {
      const std::lock_guard guard(mutex);
      anyPlaying = mixer.AnyPlaying();
    }
    if (anyPlaying == running) return;
    // Outside the output's lock: SDL's callback holds the device's lock
    // while it takes ours.
    if (device == 0) {
      if (!anyPlaying) return;
      if (!OpenDevice()) {
        // A driver that gives one device at a time refuses a second while
        // the one before is still closing: the sound waits for that close
        // and tries again. A device that cannot be opened any more (taken
        // away since the start) leaves the program silent.
        if (closing == 0) return;
        closed.wait(order);
        continue;
      }
      ++openings;
    }
    SDL_PauseAudioDevice(device, anyPlaying ? 0 : 1);
    running = anyPlaying;
    rest.PlayingChanged(anyPlaying, GetClock().Milliseconds());
    nudged = true;
    restChanged.notify_all();
    return;
  }
}

void SdlOutput::Callback(void* userdata, Uint8* stream, int length) {
  auto* self = static_cast<SdlOutput*>(userdata);
  const auto frames = static_cast<uint32_t>(length) / (kOutputChannels * sizeof(int16_t));
  {
    const std::lock_guard guard(self->mutex);
    self->scratch.resize(size_t{frames} * kOutputChannels);
    self->mixer.Mix(self->scratch.data(), frames);
    self->mixedFrames += frames;
  }
  const size_t copied = size_t{frames} * kOutputChannels * sizeof(int16_t);
  std::memcpy(stream, self->scratch.data(), copied);
  std::memset(stream + copied, 0, static_cast<size_t>(length) - copied);
  self->mixed.notify_all();
}

}  // namespace platform
