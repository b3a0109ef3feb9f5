// What opening a sound costs: the longest of the program's sounds, the
// spoken instruction (resource 201, about 38 s), opened from memory. Opening
// reads the stream once to check it is one whole stream whose headers set
// up a decoder, then opens the decoder, which seeks to the end for the
// stream's length. A sound is opened when it is first played.
//
// Release build on the two-core development machine (median of 5):
//   BM_OpenLongestSound  about 0.75 ms; about 0.14 ms without the check,
//                        which reads all 538 KB of the stream and sets up
//                        a decoder from its headers
//
// And what the sound device's rest costs the next sound: a buffer's Play
// on SDL's device closed (it is opened first) against the same Play on the
// device open and paused, with the driver SDL_AUDIODRIVER picks. The
// difference is how much later a sound starts after a quiet while.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/platform/audio/SoundDevice.h"
#include "engine/platform/audio/sdl/SdlAudioBackend.h"
#include "engine/sound/SoundSource.h"

namespace {

void BM_OpenLongestSound(benchmark::State& state) {
  for (auto _ : state) {
    auto source = SoundSource::OpenResource(201);
    if (!source) {
      state.SkipWithError("the program carries no sound 201");
      return;
    }
    benchmark::DoNotOptimize(source);
  }
}
BENCHMARK(BM_OpenLongestSound)->Unit(benchmark::kMillisecond);

// Plays a buffer on SDL's output, the device closed before each play when
// `closed`, else only paused.
void PlayAfterRest(benchmark::State& state, bool closed) {
  const auto sdl = std::make_shared<platform::SdlAudioBackend>();
  std::unique_ptr<platform::SoundDevice> device;
  if (platform::SoundDevice::Create(sdl, &device) != platform::SoundResult::Ok) {
    state.SkipWithError("SDL opens no sound device here");
    return;
  }
  std::unique_ptr<platform::SoundBuffer> buffer;
  device->CreateSoundBuffer(
      {platform::kBufferCtrlPan, 44100 * 4, platform::WaveFormat::Pcm16(2, 44100)}, &buffer);
  for (auto _ : state) {
    state.PauseTiming();
    buffer->Stop();
    if (closed) sdl->Rest();
    state.ResumeTiming();
    buffer->Play(platform::kPlayLooping);
  }
  buffer->Stop();
  if (sdl->DeviceOpenings() == 0) state.SkipWithError("the device never opened");
}
void BM_PlayOnClosedDevice(benchmark::State& state) { PlayAfterRest(state, true); }
void BM_PlayOnPausedDevice(benchmark::State& state) { PlayAfterRest(state, false); }
BENCHMARK(BM_PlayOnClosedDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_PlayOnPausedDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
