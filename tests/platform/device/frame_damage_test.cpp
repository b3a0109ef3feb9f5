// Frames drawn again only where they differ from the frame presented
// before: every frame of a sequence must come out exactly as the same
// frame drawn whole on a fresh device, whatever changed between them.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/platform/device/DeviceTestSupport.h"

namespace platform::testing {
namespace {

// One quad of a frame: which picture, where, under which tint, turned by
// how much.
struct Quad {
  size_t picture;
  RECT dest;
  uint32_t tint = 0xFFFFFFFFu;
  float angle = 0.0f;
};

struct Frame {
  const char* what;
  std::vector<Quad> quads;
  // Drawn into this part of the screen only (the viewport), over what the
  // frames before left; empty: the whole screen, cleared first.
  RECT part{};
};

// A picture with an opaque middle, a soft rim and transparent corners, in
// a colour of its own.
Image Blob(int32_t size, uint32_t rgb) {
  return MakeImage(size, size, [size, rgb](int32_t x, int32_t y) {
    const int32_t edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
    const uint32_t alpha = edge >= 4 ? 255u : static_cast<uint32_t>(edge) * 60u;
    return alpha << 24 | rgb;
  });
}

class FrameDamageTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    images = {MakeImage(256, 256,
                        [](int32_t x, int32_t y) {
                          return 0xFF000000u | static_cast<uint32_t>(x) << 16 |
                                 static_cast<uint32_t>(y) << 8;
                        }),
              Blob(64, 0x30C040u), Blob(40, 0xE02020u)};
    textures = MakeTextures();
    ASSERT_EQ(direct3D->CreateDevice(0, Params(), &fresh), Result::Ok);
  }

  std::vector<std::shared_ptr<Texture>> MakeTextures() {
    std::vector<std::shared_ptr<Texture>> made;
    for (const Image& image : images) made.push_back(MakeTexture(image, 256, 256));
    return made;
  }

  // Clears the whole back buffer (or the frame's part), draws the quads
  // and presents.
  void Draw(const Frame& frame, const std::vector<std::shared_ptr<Texture>>& with) {
    const RECT& p = frame.part;
    const bool whole = IsRectEmpty(p);
    ASSERT_EQ(device->SetViewport(whole ? Viewport{0, 0, kWidth, kHeight}
                                        : Viewport{static_cast<uint32_t>(p.left),
                                                   static_cast<uint32_t>(p.top),
                                                   static_cast<uint32_t>(p.right - p.left),
                                                   static_cast<uint32_t>(p.bottom - p.top)}),
              Result::Ok);
    ASSERT_EQ(device->Clear(0xFF000000u), Result::Ok);
    ASSERT_EQ(device->BeginScene(), Result::Ok);
    for (const Quad& q : frame.quads) {
      const Image& image = images[q.picture];
      const RECT source{0, 0, image.width, image.height};
      if (q.angle == 0.0f) {
        ASSERT_EQ(DrawQuad(with[q.picture], q.dest, source, q.tint), Result::Ok);
      } else {
        ASSERT_EQ(DrawRotatedQuad(with[q.picture], q.dest, source, q.tint, q.angle), Result::Ok);
      }
    }
    ASSERT_EQ(device->EndScene(), Result::Ok);
    ASSERT_EQ(device->Present(), Result::Ok);
    ASSERT_EQ(device->SetViewport(Viewport{0, 0, kWidth, kHeight}), Result::Ok);
  }

  // The frame drawn whole: on a device that has presented nothing, with
  // textures of its own holding the same pictures.
  std::vector<uint32_t> DrawnWhole(const Frame& frame) {
    std::swap(device, fresh);
    std::shared_ptr<VertexBuffer> ownQuad;
    EXPECT_EQ(device->CreateVertexBuffer(4 * kTransformedVertexStride, kFvfTransformedDiffuseTex1,
                                         &ownQuad),
              Result::Ok);
    std::swap(quad, ownQuad);
    Frame whole = frame;
    whole.part = RECT{};
    Draw(whole, MakeTextures());
    const raster::FrameBuffer& back = device->BackBuffer();
    std::vector<uint32_t> pixels(back.Data(), back.Data() + kWidth * kHeight);
    std::swap(quad, ownQuad);
    std::swap(device, fresh);
    // Next time from nothing again.
    EXPECT_EQ(direct3D->CreateDevice(0, Params(), &fresh), Result::Ok);
    return pixels;
  }

  void ExpectSameAsDrawnWhole(const Frame& frame) {
    const raster::FrameBuffer& back = device->BackBuffer();
    const std::vector<uint32_t> drawn(back.Data(), back.Data() + kWidth * kHeight);
    EXPECT_EQ(backend->Frame(), drawn) << frame.what << ": what was presented";
    const std::vector<uint32_t> whole = DrawnWhole(frame);
    int64_t differing = 0;
    for (int32_t i = 0; i < kWidth * kHeight; ++i) differing += drawn[i] != whole[i];
    EXPECT_EQ(differing, 0) << frame.what;
  }

  std::vector<Image> images;
  std::vector<std::shared_ptr<Texture>> textures;
  std::unique_ptr<Device> fresh;
};

TEST_F(FrameDamageTest, EveryFrameIsTheFrameDrawnWhole) {
  const Quad background{0, {0, 0, 800, 600}};
  const Quad region{1, {100, 100, 300, 260}, 0xFF2060F0u};
  const Quad well{2, {500, 520, 540, 560}};
  const std::vector<Frame> frames = {
      {"first frame", {background, region, well, {2, {380, 200, 420, 240}}}},
      {"the same again", {background, region, well, {2, {380, 200, 420, 240}}}},
      {"the brush moved", {background, region, well, {2, {383, 202, 423, 242}}}},
      {"the brush moved far, over the region",
       {background, region, well, {2, {150, 120, 190, 160}}}},
      {"the region painted",
       {background, {1, {100, 100, 300, 260}, 0xFFE03020u}, well, {2, {150, 120, 190, 160}}}},
      {"a well gone",
       {background, {1, {100, 100, 300, 260}, 0xFFE03020u}, {2, {150, 120, 190, 160}}}},
      {"a quad added in the middle",
       {background,
        {1, {100, 100, 300, 260}, 0xFFE03020u},
        {1, {600, 50, 700, 150}},
        {2, {150, 120, 190, 160}}}},
      {"a turned quad moving",
       {background, {1, {600, 50, 700, 150}}, {2, {400, 300, 440, 340}, 0xFFFFFFFFu, 0.4f}}},
      {"it turns further",
       {background, {1, {600, 50, 700, 150}}, {2, {402, 301, 442, 341}, 0xFFFFFFFFu, 0.5f}}},
      {"half off the screen", {background, {1, {-30, 560, 34, 624}}}},
      {"many small changes",
       {background,
        {2, {10, 10, 50, 50}},
        {2, {100, 400, 140, 440}},
        {2, {700, 20, 740, 60}},
        {2, {20, 500, 60, 540}},
        {2, {740, 540, 780, 580}},
        {2, {300, 300, 340, 340}},
        {2, {500, 100, 540, 140}},
        {2, {200, 550, 240, 590}},
        {2, {650, 300, 690, 340}},
        {2, {50, 250, 90, 290}}}},
      {"the background alone", {background}},
  };
  // What a window shows that copies only the parts the device names as
  // changed: always the frame presented.
  std::vector<uint32_t> shown(static_cast<size_t>(kWidth) * kHeight, 0u);
  for (const Frame& frame : frames) {
    Draw(frame, textures);
    ExpectSameAsDrawnWhole(frame);
    for (const RECT& r : backend->LastChanged()) {
      for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y) {
        for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x) {
          shown[static_cast<size_t>(y) * kWidth + x] =
              backend->Frame()[static_cast<size_t>(y) * kWidth + x];
        }
      }
    }
    EXPECT_EQ(shown, backend->Frame()) << frame.what << ": the window's copy";
  }
  // The same frame twice changes nothing.
  Draw(frames.back(), textures);
  EXPECT_TRUE(backend->LastChanged().empty());
}

// A blinking caret is drawn again only where it stands: the screen's part
// around it, over what is there. Such frames must leave the picture the
// frame drawn whole, send only their part to the window, and keep whole
// frames after them comparable with the last whole one: where a part was
// drawn over, the next whole frame must draw again even when its own ops
// there are those of the last whole frame (the caret shown again by a key,
// in the same place, after a blink hid it).
TEST_F(FrameDamageTest, APartDrawnAgainKeepsLaterFramesRight) {
  const Quad background{0, {0, 0, 800, 600}};
  const Quad field{1, {100, 100, 300, 164}};
  const Quad caret{2, {150, 110, 152, 150}, 0xFF101010u};
  const RECT caretPart{150, 110, 152, 150};
  const Quad brush{2, {500, 300, 540, 340}};
  const std::vector<Frame> frames = {
      {"the caret shown", {background, field, caret, brush}},
      {"the caret's part, the caret hidden", {background, field, brush}, caretPart},
      {"the caret's part, the caret shown", {background, field, caret, brush}, caretPart},
      {"the caret's part, the caret hidden again", {background, field, brush}, caretPart},
      {"whole: the caret shown by a key", {background, field, caret, brush}},
      {"the caret's part, hidden", {background, field, brush}, caretPart},
      {"whole: the brush moved", {background, field, {2, {510, 300, 550, 340}}}},
      {"whole: the same again", {background, field, {2, {510, 300, 550, 340}}}},
  };
  for (const Frame& frame : frames) {
    Draw(frame, textures);
    const std::vector<RECT> sent = backend->LastChanged();
    if (!IsRectEmpty(frame.part)) {
      for (const RECT& r : sent) {
        EXPECT_EQ(IntersectRect(r, frame.part), r) << frame.what << ": sent beyond its part";
      }
    }
    if (&frame == &frames.back()) {
      EXPECT_TRUE(sent.empty()) << "the same frame twice";
    }
    ExpectSameAsDrawnWhole(frame);
  }
}

// A texture written between two frames draws its new texels, even where
// nothing else changed; one written after a draw of it but before the
// scene ends leaves that draw with the texels it was given.
TEST_F(FrameDamageTest, ATextureWrittenAgainIsDrawnAgain) {
  const Frame frame{"a blob", {{0, {0, 0, 800, 600}}, {1, {200, 200, 264, 264}}}};
  Draw(frame, textures);
  EXPECT_EQ(Pixel(232, 232), 0xFF30C040u);

  LockedRect locked;
  ASSERT_EQ(textures[1]->LockRect(0, &locked), Result::Ok);
  for (int32_t y = 0; y < 64; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    for (int32_t x = 0; x < 64; ++x) row[x] = 0xFF0000FFu;
  }
  ASSERT_EQ(textures[1]->UnlockRect(0), Result::Ok);
  Draw(frame, textures);
  EXPECT_EQ(Pixel(232, 232), 0xFF0000FFu);
  EXPECT_EQ(Pixel(200, 200), 0xFF0000FFu);  // the rim is opaque now too

  ASSERT_EQ(device->Clear(0xFF000000u), Result::Ok);
  ASSERT_EQ(device->BeginScene(), Result::Ok);
  ASSERT_EQ(DrawQuad(textures[1], RECT{300, 300, 364, 364}, RECT{0, 0, 64, 64}), Result::Ok);
  ASSERT_EQ(textures[1]->LockRect(0, &locked), Result::Ok);
  reinterpret_cast<uint32_t*>(locked.pBits)[0] = 0xFFFFFF00u;
  ASSERT_EQ(textures[1]->UnlockRect(0), Result::Ok);
  ASSERT_EQ(device->EndScene(), Result::Ok);
  EXPECT_EQ(Pixel(300, 300), 0xFF0000FFu);
}

// Drawing is carried out before anyone looks: mid-scene, and for a clear
// that no scene follows.
TEST_F(FrameDamageTest, TheBackBufferShowsWhatWasRecordedSoFar) {
  ASSERT_EQ(device->Clear(0xFF102030u), Result::Ok);
  EXPECT_EQ(Pixel(5, 5), 0xFF102030u);
  ASSERT_EQ(device->BeginScene(), Result::Ok);
  ASSERT_EQ(DrawQuad(textures[0], RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}), Result::Ok);
  EXPECT_EQ(Pixel(5, 5), images[0].At(5, 5));
  ASSERT_EQ(device->EndScene(), Result::Ok);
  ASSERT_EQ(device->Clear(0xFF405060u), Result::Ok);
  ASSERT_EQ(device->Present(), Result::Ok);
  EXPECT_EQ(backend->Frame()[5 * kWidth + 5], 0xFF405060u);
}

// A frame is not drawn where a later quad or clear decides the pixels
// alone. Random stacks of quads, opaque and soft, stretched, shrunk,
// mirrored, turned, tinted, unblended and clipped, must come out exactly as
// on a device given one quad per scene, which has nothing to leave out.
TEST_F(FrameDamageTest, LeavingOutHiddenPartsChangesNoPixel) {
  std::mt19937 random(20261213);
  auto between = [&random](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  // A picture opaque but for a hole in its middle, and one whose alpha the
  // texture's format ignores.
  images.push_back(MakeImage(96, 96, [](int32_t x, int32_t y) {
    const bool hole = x > 40 && x < 56 && y > 30 && y < 70;
    return (hole ? 0x40000000u : 0xFF000000u) | static_cast<uint32_t>(x * 2) << 8 | 0x80u;
  }));
  images.push_back(MakeImage(50, 70, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x * 37 + y * 11) % 256) << 24 | 0x00C08040u;
  }));
  // Every picture in a texture of the device drawing now.
  auto makeOwn = [this] {
    std::vector<std::shared_ptr<Texture>> made = MakeTextures();
    made.push_back(MakeTexture(images[3], 128, 128));
    made.push_back(MakeTexture(images[4], 64, 128, Format::X8R8G8B8));
    return made;
  };
  std::vector<std::shared_ptr<Texture>> own = makeOwn();
  std::unique_ptr<Device> reference;
  ASSERT_EQ(direct3D->CreateDevice(0, Params(), &reference), Result::Ok);
  std::shared_ptr<VertexBuffer> referenceQuad;
  ASSERT_EQ(reference->CreateVertexBuffer(4 * kTransformedVertexStride, kFvfTransformedDiffuseTex1,
                                          &referenceQuad),
            Result::Ok);
  std::swap(device, reference);
  std::vector<std::shared_ptr<Texture>> referenceOwn = makeOwn();
  std::swap(device, reference);

  struct Draw {
    size_t picture;
    TransformedVertex fan[4];
    bool blend;
    Filter filter;
    Viewport viewport;
  };
  const uint32_t tints[] = {0xFFFFFFFFu, 0xFF2060F0u, 0x80FFFFFFu, 0xFFE03020u, 0x00FFFFFFu};
  for (int frame = 0; frame < 16; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    std::vector<Draw> draws;
    const int count = between(2, 40);
    for (int i = 0; i < count; ++i) {
      Draw d{};
      d.picture = static_cast<size_t>(between(0, static_cast<int32_t>(images.size()) - 1));
      const Image& image = images[d.picture];
      const Texture& texture = *own[d.picture];
      const int32_t width = i == 0 ? 800 : between(4, 500);
      const int32_t height = i == 0 ? 600 : between(4, 400);
      const int32_t left = i == 0 ? 0 : between(-width / 2, 800 - width / 2);
      const int32_t top = i == 0 ? 0 : between(-height / 2, 600 - height / 2);
      const RECT source{between(0, image.width / 4), between(0, image.height / 4),
                        between(image.width * 3 / 4, image.width),
                        between(image.height * 3 / 4, image.height)};
      QuadVertices(texture, RECT{left, top, left + width, top + height}, source,
                   tints[between(0, 4)], d.fan);
      if (between(0, 5) == 0) {  // mirrored
        std::swap(d.fan[0].u, d.fan[1].u);
        std::swap(d.fan[2].u, d.fan[3].u);
      }
      if (between(0, 7) == 0) {  // turned a little: drawn as triangles
        for (TransformedVertex& v : d.fan) v.x += (v.y - top) * 0.05f;
      }
      d.blend = between(0, 9) != 0;
      d.filter = between(0, 1) ? Filter::Linear : Filter::Point;
      d.viewport = between(0, 7) ? Viewport{0, 0, 800, 600, 0.0f, 1.0f}
                                 : Viewport{static_cast<uint32_t>(between(0, 300)),
                                            static_cast<uint32_t>(between(0, 200)),
                                            static_cast<uint32_t>(between(100, 500)),
                                            static_cast<uint32_t>(between(100, 400)),
                                            0.0f,
                                            1.0f};
      draws.push_back(d);
    }
    // Each draw's states, on whichever device is drawing.
    const Draw* current = nullptr;
    extraStates = [&] {
      ASSERT_EQ(device->SetRenderState(RenderState::AlphaBlendEnable, current->blend), Result::Ok);
      ASSERT_EQ(device->SetSamplerState(0, SamplerState::MagFilter, current->filter), Result::Ok);
      ASSERT_EQ(device->SetSamplerState(0, SamplerState::MinFilter, current->filter), Result::Ok);
      ASSERT_EQ(device->SetViewport(current->viewport), Result::Ok);
    };
    // All in one scene after a clear.
    ASSERT_EQ(device->SetViewport(Viewport{0, 0, 800, 600, 0.0f, 1.0f}), Result::Ok);
    ASSERT_EQ(device->Clear(0xFF000000u), Result::Ok);
    ASSERT_EQ(device->BeginScene(), Result::Ok);
    for (const Draw& d : draws) {
      current = &d;
      ASSERT_EQ(DrawFan(own[d.picture], d.fan), Result::Ok);
    }
    ASSERT_EQ(device->EndScene(), Result::Ok);
    ASSERT_EQ(device->Present(), Result::Ok);
    const std::vector<uint32_t> together(device->BackBuffer().Data(),
                                         device->BackBuffer().Data() + kWidth * kHeight);
    // One at a time, the clear too, on the reference device.
    std::swap(device, reference);
    std::swap(quad, referenceQuad);
    ASSERT_EQ(device->SetViewport(Viewport{0, 0, 800, 600, 0.0f, 1.0f}), Result::Ok);
    ASSERT_EQ(device->Clear(0xFF000000u), Result::Ok);
    ASSERT_EQ(device->BeginScene(), Result::Ok);
    ASSERT_EQ(device->EndScene(), Result::Ok);
    for (const Draw& d : draws) {
      current = &d;
      ASSERT_EQ(device->BeginScene(), Result::Ok);
      ASSERT_EQ(DrawFan(referenceOwn[d.picture], d.fan), Result::Ok);
      ASSERT_EQ(device->EndScene(), Result::Ok);
    }
    const std::vector<uint32_t> oneByOne(device->BackBuffer().Data(),
                                         device->BackBuffer().Data() + kWidth * kHeight);
    std::swap(device, reference);
    std::swap(quad, referenceQuad);
    int64_t differing = 0;
    for (size_t i = 0; i < together.size(); ++i) differing += together[i] != oneByOne[i];
    EXPECT_EQ(differing, 0);
  }
  extraStates = nullptr;
}

}  // namespace
}  // namespace platform::testing
