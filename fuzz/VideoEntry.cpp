// A Theora cartoon in the video view, as the reward plays it: opened on the
// running program's engine, stepped frame by frame, drawn, then sent back to its
// first frame, which decodes it again from the first byte.

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "engine/render/TheoraView.h"
#include "engine/res/ResourceManager.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/HeadlessProgram.h"
#include "fuzz/Require.h"

namespace fuzz {

namespace {

// Frames stepped through on each run: enough to reach inter frames and
// the end of a short stream, few enough to keep a run quick. A larger
// picture gets fewer, down to one: the pixels decoded per run stay about
// those of twelve of the program's 320 x 240 frames.
constexpr int32_t kFrames = 12;
constexpr int64_t kPixelsPerRun = int64_t{kFrames} * 320 * 240;

int32_t FramesFor(const RECT& picture) {
  const int64_t pixels = std::max<int64_t>(1, int64_t{picture.right} * picture.bottom);
  return static_cast<int32_t>(std::clamp<int64_t>(kPixelsPerRun / pixels, 1, kFrames));
}

// Drawn small and over the last frame: the rasteriser's cost grows with
// the pixels it covers, not with what the video holds.
void Draw(IMTheoraView& view) {
  engineInstance->BeginScene();
  view.Draw();
  engineInstance->EndScene();
  engineInstance->Present();
}

uint32_t LiveTextures() {
  uint32_t live = 0;
  for (uint32_t h = 0; h < engineInstance->HandleCount(); ++h) live += engineInstance->Entry(h) != nullptr;
  return live;
}

}  // namespace

void TheoraVideo(Bytes bytes) {
  TheHeadlessProgram();
  const uint32_t before = LiveTextures();
  {
    IMTheoraView view;
    view.SetRect(RECT{0, 0, 80, 60});
    try {
      view.Open(bytes.data(), static_cast<int32_t>(bytes.size()));
      const int32_t frames = FramesFor(view.GetSourceRect());
      for (int32_t n = 0; n < frames && n < view.GetLastFrame(); ++n) view.SetFrame(n);
      view.SetFrame(0);
      view.SetFrame(1);
    } catch (const std::runtime_error&) {
      // A broken stream: the view has said so and keeps its picture.
    }
    Draw(view);
  }
  Require(LiveTextures() == before, "the view gives back every texture it made");
}

}  // namespace fuzz
