// The scaled present at 1920 x 1080, where the 800 x 600 frame is shown as
// a 1440 x 1080 picture between two bars.
// BM_PresentMouseMove stretches what one mouse move over the game screen
// changes: the brush's old and new places, 34 x 40 each, a few pixels
// apart. BM_PresentWholeFrame is the whole-frame stretch that every present
// did before, with the same scaler; BM_PresentWholeFrameSdl is that with
// SDL's own smooth stretch, which the window used then.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/platform/window/sdl/Letterbox.h"
#include "engine/platform/window/sdl/ScaledPresent.h"

namespace {

using namespace platform;

constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 600;
constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;

struct Scene {
  std::vector<uint32_t> frame;
  std::vector<uint32_t> screen;
  RECT picture;

  Scene()
      : frame(static_cast<size_t>(kFrameWidth) * kFrameHeight),
        screen(static_cast<size_t>(kScreenWidth) * kScreenHeight),
        picture(Letterbox(kFrameWidth, kFrameHeight, RECT{0, 0, kScreenWidth, kScreenHeight})
                    .Picture()) {
    std::mt19937 random(1);
    for (uint32_t& pixel : frame) pixel = random();
  }
  FramePixels Frame() const {
    return FramePixels{reinterpret_cast<const uint8_t*>(frame.data()), kFrameWidth, kFrameHeight,
                       kFrameWidth * 4};
  }
  TargetPixels Target() {
    return TargetPixels{reinterpret_cast<uint8_t*>(screen.data()), kScreenWidth * 4};
  }
};

void BM_PresentMouseMove(benchmark::State& state) {
  Scene scene;
  const RECT brush[] = {RECT{400, 300, 434, 340}, RECT{405, 303, 439, 343}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(StretchChanged(scene.Frame(), scene.Target(), scene.picture, brush));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PresentMouseMove)->Unit(benchmark::kMicrosecond);

void BM_PresentWholeFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    StretchWhole(scene.Frame(), scene.Target(), scene.picture);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PresentWholeFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentWholeFrameSdl(benchmark::State& state) {
  Scene scene;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(
      scene.frame.data(), kFrameWidth, kFrameHeight, 32, kFrameWidth * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* screen =
      SDL_CreateRGBSurfaceWithFormatFrom(scene.screen.data(), kScreenWidth, kScreenHeight, 32,
                                         kScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
  const SDL_Rect target{scene.picture.left, scene.picture.top,
                        scene.picture.right - scene.picture.left,
                        scene.picture.bottom - scene.picture.top};
  for (auto _ : state) {
    SDL_Rect into = target;
    SDL_SoftStretchLinear(frame, nullptr, screen, &into);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(screen);
  SDL_FreeSurface(frame);
}
BENCHMARK(BM_PresentWholeFrameSdl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
