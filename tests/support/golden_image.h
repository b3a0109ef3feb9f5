#pragma once
// Whole-screen pictures checked against reference PNGs.
//
// The references are the pictures under docs/, so a picture there that no
// longer shows what the program draws fails a test. On every call:
//  - with PESTREL_SCREENSHOTS set to a folder, the frame is first written
//    there under the picture's name (pointing it at docs/ makes the
//    references anew, which then match);
//  - the frame is compared with the reference, red, green and blue (alpha
//    is not compared: the window drops it, and the pictures have none);
//  - on a mismatch, the frame, a copy of the reference and a picture of
//    the differing pixels (red, over the reference greyed) are written to
//    the folder PESTREL_GOLDEN_FAILURES names, else to golden-failures/ in
//    the build folder, as <name>.actual.png, <name>.expected.png and
//    <name>.diff.png; the failure names the first differing pixel, the
//    count and those files.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace platform {
class HeadlessDeviceBackend;
}

namespace golden {

// How far a frame may stray from its reference. The headless rasteriser
// draws the same frame to the same bits every time, so the default is
// exact.
struct Tolerance {
  int32_t channel = 0;  // the largest difference allowed in red, green or blue
  int64_t pixels = 0;   // how many pixels may differ by more than that
};

// Rows of 0xAARRGGBB pixels, `width` to a row.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  std::span<const uint32_t> pixels;
};

struct PixelDifference {
  int32_t x;
  int32_t y;
  uint32_t expected;
  uint32_t actual;
};

// How two images of one size differ: the pixels that differ by more than
// the tolerance's channel difference, and the first of them in row order.
struct Comparison {
  int64_t differing = 0;
  std::optional<PixelDifference> first;
};
Comparison Compare(const Image& expected, const Image& actual, int32_t channelTolerance);

// The folder of the reference pictures (docs/ of the source tree).
std::filesystem::path ReferenceFolder();

// Compares `frame` with the PNG at `reference`; on a mismatch writes the
// three pictures named after the reference's file, as described at the top.
::testing::AssertionResult MatchesPicture(const std::filesystem::path& reference,
                                          const Image& frame, Tolerance tolerance = {});

// Writes `frame` to PESTREL_SCREENSHOTS when it is set, then compares it
// with the reference picture `name` (for example "list-scroll.png").
::testing::AssertionResult MatchesReference(const std::string& name, const Image& frame,
                                            Tolerance tolerance = {});
// The same for the last frame the headless device presented.
::testing::AssertionResult MatchesReference(const std::string& name,
                                            const platform::HeadlessDeviceBackend& device,
                                            Tolerance tolerance = {});

}  // namespace golden
