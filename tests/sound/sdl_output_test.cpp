// The real backend: a sound played through the whole program path comes
// out of SDL's audio device. SDL's disk driver stands in for a sound card
// and writes the device's output (raw 44 100 Hz stereo 16-bit) to a file,
// a little faster than real time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "engine/gui/MainWindow.h"
#include "engine/platform/audio/SoundDevice.h"
#include "engine/platform/audio/sdl/SdlAudioBackend.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/clock/ManualClock.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/platform/window/headless/HeadlessWindow.h"
#include "engine/res/ResourceManager.h"
#include "tests/platform/audio/signal_analysis.h"

namespace {

namespace fs = std::filesystem;

// The whole engine on the headless window and device, with SDL's own audio
// backend and the test tone loaded, on a manual clock.
struct EngineOnSdl {
  platform::DebugOutputCapture debugLines;
  platform::ManualClock clock;
  const platform::ScopedClock useClock{clock};
  std::shared_ptr<platform::SdlAudioBackend> sdl;
  IMWindow* root = nullptr;
  std::optional<uint32_t> tone;  // the tone's sound, once loaded

  EngineOnSdl() {
    platform::InstallWindowBackend(std::make_unique<platform::HeadlessWindow>());
    platform::InstallDeviceBackend(std::make_shared<platform::HeadlessDeviceBackend>());
    sdl = std::make_shared<platform::SdlAudioBackend>();
    platform::InstallAudioBackend(sdl);
    root = CreateMainWindow(u"test", std::nullopt, true);
    const auto bytes = platform::FindNamedData(u"TONE_11025_STEREO");
    if (bytes) tone = engineInstance->LoadSound(u"tone", bytes->data(), bytes->size());
  }
  ~EngineOnSdl() { Close(); }
  EngineOnSdl(const EngineOnSdl&) = delete;
  EngineOnSdl& operator=(const EngineOnSdl&) = delete;

  // Closes the window (and the device with it) and takes the backends out.
  void Close() {
    if (root == nullptr) return;
    delete root;
    root = nullptr;
    platform::InstallAudioBackend(nullptr);
    platform::InstallDeviceBackend(nullptr);
    platform::InstallWindowBackend(nullptr);
  }
};

TEST(SoundSdlOutput, AShortSoundPlayedThroughTheEngineIsInTheDiskDriversFile) {
  const fs::path file =
      fs::temp_directory_path() / ("pestrel-disk-audio-" + std::to_string(::getpid()) + ".raw");
  // The test environment picks SDL's silent dummy driver; this test wants
  // the disk driver, which SDL reads when its audio starts.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ::setenv("SDL_DISKAUDIODELAY", "1", 1);

  EngineOnSdl engine;
  ASSERT_TRUE(engineInstance->HasSoundDevice());
  ASSERT_TRUE(engine.tone.has_value()) << "no tone to play";
  const std::shared_ptr<platform::SdlAudioBackend>& sdl = engine.sdl;
  const uint32_t id = *engine.tone;
  // The device rests while nothing plays.
  EXPECT_FALSE(sdl->IsRunning());
  ASSERT_TRUE(engineInstance->Play(id, false));
  EXPECT_TRUE(sdl->IsRunning());
  // The clock stands still, so the thread never refills: the buffer goes
  // round with the tone in its first half and silence in its second.
  const uint64_t playedAt = sdl->MixedFrames();
  EXPECT_TRUE(sdl->WaitForMixedFrames(playedAt + 44100, std::chrono::seconds(10)));
  EXPECT_TRUE(engineInstance->Stop(id));
  const uint64_t stoppedAt = sdl->MixedFrames();
  EXPECT_FALSE(sdl->IsRunning());
  engine.Close();  // closes the device, and SDL the file
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::ifstream in(file, std::ios::binary);
  const std::vector<char> raw{std::istreambuf_iterator<char>(in), {}};
  fs::remove(file);
  std::vector<int16_t> stereo(raw.size() / 2);
  std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);
  ASSERT_GT(stereo.size(), 44100u * 2);

  const auto left = audiotest::Channel(stereo, 0);
  const auto start = audiotest::LoudExtent(left, 200);
  ASSERT_TRUE(start.has_value()) << "the file holds only silence";
  SCOPED_TRACE("played at frame " + std::to_string(playedAt) + ", stopped at " +
               std::to_string(stoppedAt) + ", tone from " + std::to_string(start->first) +
               " in a file of " + std::to_string(left.size()));
  // The first playing of the tone: 0.2 s of 500 Hz, then silence.
  ASSERT_GE(left.size(), start->first + 22050);
  const std::vector<double> first(left.begin() + static_cast<std::ptrdiff_t>(start->first),
                                  left.begin() + static_cast<std::ptrdiff_t>(start->first + 22050));
  const auto tone = audiotest::LoudExtent(first, 200);
  EXPECT_NEAR(static_cast<double>(tone->second), 0.2 * 44100, 150);
  EXPECT_NEAR(audiotest::ZeroCrossingFrequency(
                  std::vector<double>(first.begin(), first.begin() + 8000), 44100),
              500, 1);
  EXPECT_EQ(audiotest::LoudExtent(audiotest::Channel(stereo, 1), 200)->first, start->first);
}

// SDL's device (its silent dummy driver, as the test environment picks)
// is let go once nothing has played for the quiet while, by the output's
// own thread on the clock, and opened again by the next sound.
TEST(SoundSdlOutput, TheDeviceClosesAfterAQuietWhileAndTheNextSoundOpensIt) {
  EngineOnSdl engine;
  ASSERT_TRUE(engineInstance->HasSoundDevice());
  ASSERT_TRUE(engine.tone.has_value()) << "no tone to play";
  const std::shared_ptr<platform::SdlAudioBackend>& sdl = engine.sdl;
  platform::ManualClock& clock = engine.clock;
  const uint32_t id = *engine.tone;
  EXPECT_FALSE(sdl->IsDeviceOpen());

  ASSERT_TRUE(engineInstance->Play(id, false));
  EXPECT_TRUE(sdl->IsRunning());
  EXPECT_EQ(sdl->DeviceOpenings(), 1u);
  EXPECT_TRUE(sdl->WaitForMixedFrames(sdl->MixedFrames() + 4096, std::chrono::seconds(10)));
  EXPECT_TRUE(engineInstance->Stop(id));
  EXPECT_FALSE(sdl->IsRunning());
  EXPECT_TRUE(sdl->IsDeviceOpen()) << "paused for the while, not closed";

  // The closing thread is the one thread waiting on the clock now.
  ASSERT_TRUE(clock.WaitForBlockedWaiters(1));
  EXPECT_EQ(clock.Advance(platform::kQuietBeforeRestMs - 1), 0u);
  EXPECT_TRUE(sdl->IsDeviceOpen());
  EXPECT_EQ(clock.Advance(1), 1u);
  EXPECT_TRUE(sdl->WaitForDeviceClosed(std::chrono::seconds(10)));
  // Closed, it waits for nothing on the clock.
  EXPECT_TRUE(clock.WaitForBlockedWaiters(0));

  ASSERT_TRUE(engineInstance->Play(id, false));
  EXPECT_TRUE(sdl->IsRunning());
  EXPECT_EQ(sdl->DeviceOpenings(), 2u);
  EXPECT_TRUE(sdl->WaitForMixedFrames(sdl->MixedFrames() + 4096, std::chrono::seconds(10)));
  EXPECT_TRUE(engineInstance->Stop(id));
  engine.Close();
}

// Buffers started and stopped from two threads while a third lets the
// device go whenever it can: the opening, pausing and closing of SDL's
// device stay in order (ThreadSanitizer watches this suite).
TEST(SoundSdlOutput, PlaysStopsAndRestsFromSeveralThreadsAtOnce) {
  const auto sdl = std::make_shared<platform::SdlAudioBackend>();
  std::unique_ptr<platform::SoundDevice> device;
  ASSERT_EQ(platform::SoundDevice::Create(sdl, &device), platform::SoundResult::Ok);
  const platform::WaveFormat format = platform::WaveFormat::Pcm16(2, 44100);
  std::unique_ptr<platform::SoundBuffer> buffers[2];
  for (auto& buffer : buffers) {
    ASSERT_EQ(device->CreateSoundBuffer({platform::kBufferCtrlPan, 4410 * 4, format}, &buffer),
              platform::SoundResult::Ok);
  }
  std::atomic<bool> done{false};
  std::thread rester([&] {
    while (!done) sdl->Rest();
  });
  std::vector<std::thread> players;
  for (auto& buffer : buffers) {
    players.emplace_back([&buffer] {
      for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(buffer->Play(platform::kPlayLooping), platform::SoundResult::Ok);
        EXPECT_EQ(buffer->Stop(), platform::SoundResult::Ok);
      }
    });
  }
  for (std::thread& player : players) player.join();
  done = true;
  rester.join();
  EXPECT_GE(sdl->DeviceOpenings(), 1u);
  sdl->Rest();
  EXPECT_FALSE(sdl->IsDeviceOpen());
  // A buffer that plays keeps the device against a rest.
  ASSERT_EQ(buffers[0]->Play(platform::kPlayLooping), platform::SoundResult::Ok);
  sdl->Rest();
  EXPECT_TRUE(sdl->IsRunning());
  buffers[0]->Stop();
}

}  // namespace
