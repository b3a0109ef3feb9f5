// The golden-image check itself: what counts as a difference, and what a
// failing check reports and leaves behind.

#include "tests/support/golden_image.h"

#include <gmock/gmock.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/device/headless/FramePng.h"
#include "tests/platform/window/ScopedEnvironment.h"

namespace golden {
namespace {

using ::testing::HasSubstr;

// One table row; both vectors hold 3 x 2 pixels in row-major order, so index 2 is (2, 0), index 3
// is (0, 1), index 4 is (1, 1) and index 5 is (2, 1).
struct CompareCase {
  const char* name;
  std::vector<uint32_t> expected;  // 3 x 2 pixels
  std::vector<uint32_t> actual;
  int32_t channelTolerance;
  int64_t differing;
  std::optional<PixelDifference> first;
};

// Lets gtest print a parameter by its name instead of dumping its vectors.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class GoldenCompare : public ::testing::TestWithParam<CompareCase> {};

// Guards against differences being missed (alpha counted, a channel
// skipped, the tolerance off by one) and against a first pixel that is not
// the first in row order.
TEST_P(GoldenCompare, CountsPixelsBeyondTheChannelToleranceAndFindsTheFirst) {
  const CompareCase& c = GetParam();
  const Comparison got =
      Compare(Image{3, 2, c.expected}, Image{3, 2, c.actual}, c.channelTolerance);
  EXPECT_EQ(got.differing, c.differing);
  // An ASSERT, so the fields below are only read when both sides have a first pixel.
  ASSERT_EQ(got.first.has_value(), c.first.has_value());
  if (c.first) {
    EXPECT_EQ(got.first->x, c.first->x);
    EXPECT_EQ(got.first->y, c.first->y);
    EXPECT_EQ(got.first->expected, c.first->expected);
    EXPECT_EQ(got.first->actual, c.first->actual);
  }
}

// Every channel is 0x80, so a change of one in either direction still fits in a byte.
constexpr uint32_t kGrey = 0xFF808080u;
const std::vector<uint32_t> kAllGrey(6, kGrey);

// Changes are applied in order, so a repeated index keeps its last pixel.
std::vector<uint32_t> GreyWith(std::vector<std::pair<int, uint32_t>> changes) {
  std::vector<uint32_t> pixels = kAllGrey;
  for (const auto& [index, pixel] : changes) pixels[index] = pixel;
  return pixels;
}

// AtTheTolerance moves red by 0x83 - 0x80 = 3 and 0x80 - 0x7D = 3, both allowed at 3;
// JustBeyondTheTolerance moves it by 0x80 - 0x7C = 4 at index 5, so only (2, 1) counts.
INSTANTIATE_TEST_SUITE_P(
    GoldenImage, GoldenCompare,
    ::testing::Values(CompareCase{"Identical", kAllGrey, kAllGrey, 0, 0, std::nullopt},
                      CompareCase{"AlphaIsNotCompared", kAllGrey, GreyWith({{4, 0x00808080u}}), 0,
                                  0, std::nullopt},
                      CompareCase{"RedBy1", kAllGrey, GreyWith({{4, 0xFF818080u}}), 0, 1,
                                  PixelDifference{1, 1, kGrey, 0xFF818080u}},
                      CompareCase{"GreenBy1", kAllGrey, GreyWith({{4, 0xFF808180u}}), 0, 1,
                                  PixelDifference{1, 1, kGrey, 0xFF808180u}},
                      CompareCase{"BlueDownBy1", kAllGrey, GreyWith({{4, 0xFF80807Fu}}), 0, 1,
                                  PixelDifference{1, 1, kGrey, 0xFF80807Fu}},
                      CompareCase{"AtTheTolerance", kAllGrey,
                                  GreyWith({{0, 0xFF838080u}, {5, 0xFF7D8080u}}), 3, 0,
                                  std::nullopt},
                      CompareCase{"JustBeyondTheTolerance", kAllGrey,
                                  GreyWith({{0, 0xFF838080u}, {5, 0xFF7C8080u}}), 3, 1,
                                  PixelDifference{2, 1, kGrey, 0xFF7C8080u}},
                      // The second row's first pixel comes after the first row's last.
                      CompareCase{"FirstInRowOrder", kAllGrey,
                                  GreyWith({{3, 0xFF000000u}, {2, 0xFFFFFFFFu}}), 0, 2,
                                  PixelDifference{2, 0, kGrey, 0xFFFFFFFFu}}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

// Decodes to BGRA as ReadPng does, so the words compare equal to the 0xAARRGGBB vectors; it
// returns an empty vector when the file cannot be read.
std::vector<uint32_t> ReadBack(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

// A reference picture of 4 x 3 pixels in a folder of its own, and the
// failure pictures sent to another.
class GoldenFiles : public ::testing::Test {
 protected:
  GoldenFiles() {
    // mkdtemp replaces XXXXXX in place and makes the folder, so each fixture gets a fresh folder
    // of its own.
    std::string pattern = ::testing::TempDir() + "golden-image-XXXXXX";
    folder = ::mkdtemp(pattern.data());
    // Failures go to a subfolder that does not exist yet, so a test can tell whether anything was
    // written at all.
    environment.Set("PESTREL_GOLDEN_FAILURES", (folder / "failures").string());
    environment.Set("PESTREL_SCREENSHOTS", std::nullopt);
    for (size_t i = 0; i < reference.size(); ++i) {
      // Gives every pixel its own colour with alpha kept at 0xFF; index 6 gives 6 x 0x0F1F2F =
      // 0x5ABB1A, and the largest, index 11, gives 0xA65705, which still fits in 24 bits.
      reference[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F1F2F);
    }
    EXPECT_TRUE(
        platform::WriteFramePng((folder / "picture.png").string(), reference.data(), 4, 3, 16));
  }
  ~GoldenFiles() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder;
  platform::testing::ScopedEnvironment environment;
  std::vector<uint32_t> reference = std::vector<uint32_t>(12);
};

TEST_F(GoldenFiles, AFrameAsDrawnMatchesAndLeavesNothingBehind) {
  // MatchesPicture only writes failure pictures on a mismatch, so a match leaves the failures
  // folder uncreated.
  EXPECT_TRUE(MatchesPicture(folder / "picture.png", Image{4, 3, reference}));
  EXPECT_FALSE(std::filesystem::exists(folder / "failures"));
}

// Guards against a failure that says too little to act on or keeps no
// picture of what was drawn.
TEST_F(GoldenFiles, AMismatchNamesTheFirstPixelAndTheCountAndWritesThePictures) {
  std::vector<uint32_t> frame = reference;
  frame[6] = 0xFF123456u;  // (2, 1)
  // Index 11 is (3, 2), the last pixel, so the first difference in row order is at index 6.
  frame[11] = 0xFFABCDEFu;
  // Two differing pixels pass when two are allowed; the next call allows only one.
  EXPECT_TRUE(MatchesPicture(folder / "picture.png", Image{4, 3, frame}, {.pixels = 2}));

  const ::testing::AssertionResult result =
      MatchesPicture(folder / "picture.png", Image{4, 3, frame}, {.pixels = 1});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.message(),
              HasSubstr("2 pixels differ by more than 0 in a channel (1 allowed)"));
  EXPECT_THAT(result.message(), HasSubstr("(2, 1): expected #5ABB1A, actual #123456"));
  EXPECT_THAT(result.message(), HasSubstr((folder / "failures" / "picture.actual.png").string()));
  // The actual picture holds the frame, including both changed pixels.
  EXPECT_EQ(ReadBack(folder / "failures" / "picture.actual.png"), frame);
  // The expected picture is a copy of the reference file, so it decodes back to the reference.
  EXPECT_EQ(ReadBack(folder / "failures" / "picture.expected.png"), reference);
  const std::vector<uint32_t> diff = ReadBack(folder / "failures" / "picture.diff.png");
  ASSERT_EQ(diff.size(), 12u);
  EXPECT_EQ(diff[6], 0xFFFF0000u);
  EXPECT_EQ(diff[11], 0xFFFF0000u);
  // Unchanged pixel 0 is black, grey 0, so DiffPicture dims it to 0xFF808080 rather than red.
  EXPECT_NE(diff[0], 0xFFFF0000u);
}

TEST_F(GoldenFiles, AMissingReferenceOrAnotherSizeFailsAndKeepsTheFrame) {
  std::vector<uint32_t> small(6, kGrey);
  const ::testing::AssertionResult missing =
      MatchesPicture(folder / "absent.png", Image{3, 2, small});
  ASSERT_FALSE(missing);
  // The hint names the folder holding the missing reference.
  EXPECT_THAT(missing.message(), HasSubstr("PESTREL_SCREENSHOTS=" + folder.string()));
  EXPECT_EQ(ReadBack(folder / "failures" / "absent.actual.png"), small);

  const ::testing::AssertionResult resized =
      MatchesPicture(folder / "picture.png", Image{3, 2, small});
  ASSERT_FALSE(resized);
  EXPECT_THAT(resized.message(), HasSubstr("is 4x3, the frame 3x2"));
  EXPECT_EQ(ReadBack(folder / "failures" / "picture.actual.png"), small);
}

TEST_F(GoldenFiles, NoFrameIsAFailure) {
  // Image{} has no pixels, so the check fails before picture.png is read.
  EXPECT_FALSE(MatchesPicture(folder / "picture.png", Image{}));
}

// Guards against PESTREL_SCREENSHOTS no longer writing the pictures, which
// is how the references are made.
TEST_F(GoldenFiles, ScreenshotsAreWrittenWhereTheVariablePointsBeforeTheComparison) {
  environment.Set("PESTREL_SCREENSHOTS", folder.string());
  const char* const name = "golden-image-test-has-no-reference.png";
  // No reference exists under this name, so the comparison fails, but the screenshot has already
  // been written.
  EXPECT_FALSE(MatchesReference(name, Image{4, 3, reference}));
  EXPECT_EQ(ReadBack(folder / name), reference);
}

}  // namespace
}  // namespace golden
