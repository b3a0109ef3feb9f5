// The scaled present: stretching only what changed must leave on screen
// exactly what stretching the whole frame gives, at the screen sizes the
// program meets, odd ones and shrinking included.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <random>
#include <vector>

#include "engine/platform/window/sdl/Letterbox.h"
#include "engine/platform/window/sdl/ScaledPresent.h"

namespace platform {
namespace {

constexpr int32_t kFrameWidth = 800;
constexpr int32_t kFrameHeight = 600;
// What the bars hold; no stretch may write there.
constexpr uint32_t kUntouched = 0x12345678;

struct Picture32 {
  int32_t width;
  int32_t height;
  std::vector<uint32_t> pixels;

  Picture32(int32_t w, int32_t h, uint32_t fill)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  FramePixels Frame() const {
    return FramePixels{reinterpret_cast<const uint8_t*>(pixels.data()), width, height, width * 4};
  }
  TargetPixels Target() {
    return TargetPixels{reinterpret_cast<uint8_t*>(pixels.data()), width * 4};
  }
  uint32_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The first target pixel where two pictures differ, for the failure message.
::testing::AssertionResult SamePixels(const Picture32& actual, const Picture32& expected) {
  const auto differs =
      std::mismatch(actual.pixels.begin(), actual.pixels.end(), expected.pixels.begin());
  if (differs.first == actual.pixels.end()) return ::testing::AssertionSuccess();
  const auto index = static_cast<int32_t>(differs.first - actual.pixels.begin());
  return ::testing::AssertionFailure()
         << "first difference at (" << index % actual.width << ", " << index / actual.width
         << "): " << *differs.first << " instead of " << *differs.second;
}

// A changed part as the device reports them: mostly small (a brush, a
// caret), sometimes large, sometimes on the frame's edge or past it.
RECT RandomChange(std::mt19937& random) {
  auto between = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  const int32_t width = between(0, 3) == 0 ? between(1, 400) : between(1, 40);
  const int32_t height = between(0, 3) == 0 ? between(1, 300) : between(1, 40);
  int32_t left = between(-20, kFrameWidth);
  int32_t top = between(-20, kFrameHeight);
  switch (between(0, 5)) {
    case 0:
      left = 0;
      break;
    case 1:
      left = kFrameWidth - width;
      break;
    case 2:
      top = 0;
      break;
    case 3:
      top = kFrameHeight - height;
      break;
    default:
      break;
  }
  return RECT{left, top, left + width, top + height};
}

void Scribble(Picture32& frame, RECT part, std::mt19937& random) {
  const RECT r = IntersectRect(part, RECT{0, 0, frame.width, frame.height});
  for (int32_t y = r.top; y < r.bottom; ++y) {
    for (int32_t x = r.left; x < r.right; ++x) frame.At(x, y) = random();
  }
}

// What the screen shows after a present: the target's pixels, but only
// inside the rectangles that were sent.
void Send(const Picture32& target, const std::vector<RECT>& sent, RECT picture, Picture32& screen) {
  for (const RECT& r : sent) {
    ASSERT_EQ(IntersectRect(r, picture), r) << "sent past the picture";
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const size_t row = static_cast<size_t>(y) * target.width;
      std::copy(target.pixels.begin() + row + r.left, target.pixels.begin() + row + r.right,
                screen.pixels.begin() + row + r.left);
    }
  }
}

struct ScreenSize {
  int32_t width;
  int32_t height;
};

class ScaledPresent : public ::testing::TestWithParam<ScreenSize> {};

// Guards against parts stretched with another stepping than the whole
// (seams where a part meets its neighbours), against parts not grown by the
// filter's reach (stale edge pixels beside a change), against sent
// rectangles that miss written pixels, and against writes into the bars.
TEST_P(ScaledPresent, PartsStretchedAndSentMatchTheWholeStretch) {
  constexpr int kSequences = 12;
  constexpr int kPresentsPerSequence = 6;
  const ScreenSize size = GetParam();
  const RECT picture =
      Letterbox(kFrameWidth, kFrameHeight, RECT{0, 0, size.width, size.height}).Picture();
  std::mt19937 random(static_cast<uint32_t>(size.width * 7919 + size.height));

  Picture32 frame(kFrameWidth, kFrameHeight, 0);
  Scribble(frame, RECT{0, 0, kFrameWidth, kFrameHeight}, random);
  Picture32 target(size.width, size.height, kUntouched);
  StretchWhole(frame.Frame(), target.Target(), picture);
  Picture32 screen = target;

  for (int sequence = 0; sequence < kSequences; ++sequence) {
    for (int present = 0; present < kPresentsPerSequence; ++present) {
      std::vector<RECT> changed(std::uniform_int_distribution<size_t>(0, 4)(random));
      for (RECT& part : changed) {
        part = RandomChange(random);
        Scribble(frame, part, random);
      }
      const std::vector<RECT> sent =
          StretchChanged(frame.Frame(), target.Target(), picture, changed);
      if (changed.empty()) {
        EXPECT_TRUE(sent.empty()) << "nothing changed, yet something was sent";
      }
      Send(target, sent, picture, screen);
    }
    Picture32 whole(size.width, size.height, kUntouched);
    StretchWhole(frame.Frame(), whole.Target(), picture);
    ASSERT_TRUE(SamePixels(screen, whole)) << "after sequence " << sequence;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledPresent,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080},
                                           ScreenSize{1024, 768}, ScreenSize{801, 601},
                                           ScreenSize{1280, 1024}, ScreenSize{640, 480}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// The stretch's look, against bilinear filtering worked out in floating
// point with pixel centres aligned. Guards against a stretch shifted by
// half a pixel, against mixing the wrong source rows or columns (the
// scaler reuses stretched rows from one target row to the next), and
// against channels bleeding into each other. The scaler weighs in 256ths
// and rounds twice, hence the tolerance.
double Bilinear(const Picture32& frame, double x, double y, int shift) {
  auto channel = [&](int32_t px, int32_t py) {
    return static_cast<double>((frame.pixels[static_cast<size_t>(py) * frame.width + px] >> shift) &
                               0xFF);
  };
  const auto x0 = static_cast<int32_t>(x);
  const auto y0 = static_cast<int32_t>(y);
  const int32_t x1 = std::min(x0 + 1, frame.width - 1);
  const int32_t y1 = std::min(y0 + 1, frame.height - 1);
  const double fx = x - x0;
  const double fy = y - y0;
  return (channel(x0, y0) * (1 - fx) + channel(x1, y0) * fx) * (1 - fy) +
         (channel(x0, y1) * (1 - fx) + channel(x1, y1) * fx) * fy;
}

TEST(ScaledPresentLook, IsBilinearWithCentresAligned) {
  struct Case {
    int32_t frameWidth, frameHeight, width, height;
  };
  for (const Case c : {Case{8, 6, 8, 6}, Case{37, 23, 101, 67}, Case{40, 30, 72, 54},
                       Case{37, 23, 20, 13}, Case{5, 4, 9, 11}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.frameWidth << "x" << c.frameHeight << " into " << c.width << "x" << c.height);
    std::mt19937 random(static_cast<uint32_t>(c.width));
    Picture32 frame(c.frameWidth, c.frameHeight, 0);
    Scribble(frame, RECT{0, 0, c.frameWidth, c.frameHeight}, random);
    Picture32 target(c.width, c.height, kUntouched);
    StretchWhole(frame.Frame(), target.Target(), RECT{0, 0, c.width, c.height});
    if (c.width == c.frameWidth && c.height == c.frameHeight) {
      EXPECT_TRUE(SamePixels(target, frame)) << "one to one is a copy";
    }
    for (int32_t y = 0; y < c.height; ++y) {
      const double sy = std::max(0.0, (y + 0.5) * c.frameHeight / c.height - 0.5);
      for (int32_t x = 0; x < c.width; ++x) {
        const double sx = std::max(0.0, (x + 0.5) * c.frameWidth / c.width - 0.5);
        for (int shift = 0; shift < 32; shift += 8) {
          const double got = (target.At(x, y) >> shift) & 0xFF;
          ASSERT_NEAR(got, Bilinear(frame, sx, sy, shift), 2.0)
              << "at " << x << "," << y << ", bits from " << shift;
        }
      }
    }
  }
}

}  // namespace
}  // namespace platform
