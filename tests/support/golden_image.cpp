/*
 * Compares a drawn frame, held as 0xAARRGGBB words, with a reference PNG and, when they differ,
 * leaves pictures behind for a person to inspect. MatchesReference may first write the frame to
 * the PESTREL_SCREENSHOTS folder, then passes the reference path under ReferenceFolder to
 * MatchesPicture. MatchesPicture reads the PNG, checks its size, runs Compare and weighs the count
 * of differing pixels against the tolerance. Each failing path appends the text returned by
 * WriteFailurePictures to its message. Compare and DiffPicture both use ChannelDifference, so
 * every pixel painted red in the diff is one that Compare counted.
 */
#include "tests/support/golden_image.h"

#include <png.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "engine/platform/device/headless/FramePng.h"
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"

namespace golden {

namespace {

// Owns the decoded pixels because Image only holds a span; MatchesPicture's `expected` views these
// pixels, so the LoadedPicture must outlive it.
struct LoadedPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The picture's pixels as 0xAARRGGBB, or nullopt with the reason.
std::optional<LoadedPicture> ReadPng(const std::filesystem::path& path, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure, libpng's simplified API leaves its reason in image.message, which becomes the
  // caller's error text.
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = image.message;
    return std::nullopt;
  }
  // Blue, green, red, alpha in memory: 0xAARRGGBB words on this
  // little-endian machine, as the device's frame holds them.
  image.format = PNG_FORMAT_BGRA;
  LoadedPicture picture;
  picture.width = static_cast<int32_t>(image.width);
  picture.height = static_cast<int32_t>(image.height);
  // One 32-bit word per pixel; a row stride of 0 in the next call tells libpng the rows are
  // packed, so a 4x3 picture fills exactly 12 words.
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// Looks only at shifts 0, 8 and 16 (blue, green, red) and never at the alpha byte; for example
// 0xFF838080 against 0xFF808080 gives 3, and 0x00808080 against 0xFF808080 gives 0.
int32_t ChannelDifference(uint32_t a, uint32_t b) {
  int32_t largest = 0;
  for (const int shift : {0, 8, 16}) {
    const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF);
    const int32_t cb = static_cast<int32_t>((b >> shift) & 0xFF);
    largest = std::max(largest, std::abs(ca - cb));
  }
  return largest;
}

// Red, green and blue only: the frame's alpha is not compared, and the
// pictures have none.
std::string Rgb(uint32_t pixel) {
  char text[16];
  // Masking keeps six hex digits, so 0xFF5ABB1A prints as #5ABB1A.
  std::snprintf(text, sizeof text, "#%06X", pixel & 0xFFFFFFu);
  return text;
}

std::filesystem::path FailureFolder() {
  // The environment variable wins; otherwise the folder falls back to the default fixed at build
  // time.
  if (const char* folder = std::getenv("PESTREL_GOLDEN_FAILURES")) return folder;
  return PESTREL_GOLDEN_FAILURES_DEFAULT;
}

bool Write(const std::filesystem::path& path, const Image& image, std::string* error) {
  // The stride is width times 4 bytes, because the rows are packed 32-bit pixels.
  return platform::WriteFramePng(path.string(), image.pixels.data(), image.width, image.height,
                                 image.width * 4, error);
}

// Writes `image` as a PNG; "; " and the reason when it cannot.
std::string WriteOrSayWhy(const std::filesystem::path& path, const Image& image) {
  std::string error;
  return Write(path, image, &error) ? std::string() : "; " + error;
}

// The reference greyed and dimmed, and the pixels that differ in red.
std::vector<uint32_t> DiffPicture(const Image& expected, const Image& actual,
                                  int32_t channelTolerance) {
  // Sized from `expected`, so both images must have the same size; MatchesPicture only calls this
  // after checking the sizes match.
  std::vector<uint32_t> diff(expected.pixels.size());
  for (size_t i = 0; i < diff.size(); ++i) {
    const uint32_t e = expected.pixels[i];
    if (ChannelDifference(e, actual.pixels[i]) > channelTolerance) {
      diff[i] = 0xFFFF0000u;
      continue;
    }
    const uint32_t grey = (((e >> 16) & 0xFF) + ((e >> 8) & 0xFF) + (e & 0xFF)) / 3;
    // Squeezes the grey into 128..191, so no unchanged pixel can look like the pure red
    // 0xFFFF0000; a mid-grey 0x80 (128) gives 128 + 32 = 160, which is 0xFFA0A0A0.
    const uint32_t dim = 128 + grey / 4;
    diff[i] = 0xFF000000u | dim << 16 | dim << 8 | dim;
  }
  return diff;
}

// Keeps what a failing comparison saw where a person can look at it, and
// says where.
std::string WriteFailurePictures(const std::filesystem::path& reference, const Image& actual,
                                 const Image* expected, int32_t channelTolerance) {
  const std::filesystem::path folder = FailureFolder();
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  // If the folder cannot be made, nothing is written and only that reason is returned.
  if (failed) return " Could not make " + folder.string() + ": " + failed.message();
  const std::string stem = reference.stem().string();
  std::string written = " Wrote " + (folder / (stem + ".actual.png")).string();
  // The frame is always written; the expected copy and the diff are written only when the
  // reference could be read at the frame's size.
  std::string problems = WriteOrSayWhy(folder / (stem + ".actual.png"), actual);
  if (expected) {
    // Copies the reference file byte for byte rather than re-encoding the decoded pixels.
    std::filesystem::copy_file(reference, folder / (stem + ".expected.png"),
                               std::filesystem::copy_options::overwrite_existing, failed);
    if (failed) problems += "; " + failed.message();
    const std::vector<uint32_t> diff = DiffPicture(*expected, actual, channelTolerance);
    problems += WriteOrSayWhy(folder / (stem + ".diff.png"),
                              Image{expected->width, expected->height, diff});
    written += ", " + stem + ".expected.png and " + stem + ".diff.png";
  }
  // Returns the list of written paths, then any "; reason" parts, ending with a full stop so it
  // can be appended straight to a failure message.
  return written + problems + ".";
}

}  // namespace

Comparison Compare(const Image& expected, const Image& actual, int32_t channelTolerance) {
  assert(expected.width == actual.width && expected.height == actual.height);
  Comparison result;
  for (int32_t y = 0; y < expected.height; ++y) {
    for (int32_t x = 0; x < expected.width; ++x) {
      // Row-major index; because rows are walked in order, `first` is the lowest index, so (2, 0)
      // comes before (0, 1).
      const size_t i = static_cast<size_t>(y) * expected.width + x;
      const uint32_t e = expected.pixels[i];
      const uint32_t a = actual.pixels[i];
      if (ChannelDifference(e, a) <= channelTolerance) continue;
      // Only the first differing pixel is kept, but counting continues over the whole image.
      if (!result.first) result.first = PixelDifference{x, y, e, a};
      ++result.differing;
    }
  }
  return result;
}

std::filesystem::path ReferenceFolder() { return PESTREL_REFERENCE_PICTURES; }

::testing::AssertionResult MatchesPicture(const std::filesystem::path& reference,
                                          const Image& frame, Tolerance tolerance) {
  // An empty frame fails before the reference is read, so no failure pictures are written for it.
  if (frame.pixels.empty()) {
    return ::testing::AssertionFailure() << reference.string() << ": there is no frame to compare";
  }
  std::string error;
  const std::optional<LoadedPicture> loaded = ReadPng(reference, &error);
  if (!loaded) {
    return ::testing::AssertionFailure()
           << reference.string() << " cannot be read (" << error
           << "); run with PESTREL_SCREENSHOTS=" << reference.parent_path().string()
           << " to make it." << WriteFailurePictures(reference, frame, nullptr, 0);
  }
  const Image expected{loaded->width, loaded->height, loaded->pixels};
  if (expected.width != frame.width || expected.height != frame.height) {
    return ::testing::AssertionFailure()
           << reference.string() << " is " << expected.width << "x" << expected.height
           << ", the frame " << frame.width << "x" << frame.height << "."
           << WriteFailurePictures(reference, frame, nullptr, 0);
  }
  const Comparison comparison = Compare(expected, frame, tolerance.channel);
  // An allowance of N passes at most N differing pixels; with the default of 0, any single pixel
  // beyond the channel tolerance fails.
  if (comparison.differing <= tolerance.pixels) return ::testing::AssertionSuccess();
  const PixelDifference& first = *comparison.first;
  return ::testing::AssertionFailure()
         << reference.string() << ": " << comparison.differing << " pixels differ by more than "
         << tolerance.channel << " in a channel (" << tolerance.pixels
         << " allowed); the first at (" << first.x << ", " << first.y << "): expected "
         << Rgb(first.expected) << ", actual " << Rgb(first.actual) << "."
         << WriteFailurePictures(reference, frame, &expected, tolerance.channel);
}

::testing::AssertionResult MatchesReference(const std::string& name, const Image& frame,
                                            Tolerance tolerance) {
  // The screenshot is written before the comparison and whether or not it matches; when the folder
  // is the reference folder, the comparison then reads back the frame just written.
  if (const char* folder = std::getenv("PESTREL_SCREENSHOTS"); folder && !frame.pixels.empty()) {
    std::string error;
    if (!Write(std::filesystem::path(folder) / name, frame, &error)) {
      // A failed write ends the check without comparing.
      return ::testing::AssertionFailure() << error;
    }
  }
  return MatchesPicture(ReferenceFolder() / name, frame, tolerance);
}

::testing::AssertionResult MatchesReference(const std::string& name,
                                            const platform::HeadlessDeviceBackend& device,
                                            Tolerance tolerance) {
  // Wraps the device's last presented frame as an Image and checks it the same way.
  return MatchesReference(name, Image{device.FrameWidth(), device.FrameHeight(), device.Frame()},
                          tolerance);
}

}  // namespace golden
