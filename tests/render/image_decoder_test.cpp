// PNG and JPEG decoding into B, G, R, A texture rows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/res/ImageDecoder.h"
#include "tests/render/image_encoders.h"

using testimages::EncodeJpeg;
using testimages::EncodePng;
using testimages::PngSpec;

namespace {

// Fill byte for every texel of the fake texture, so a texel still reading 0xABABABAB shows the
// decoder never wrote there.
constexpr uint8_t kUntouched = 0xAB;

// A texture-sized buffer the decoder writes into, like a locked texture
// whose power-of-two size exceeds the image.
struct FakeTexture {
  // Image size from the most recent request to the target, not the power-of-two texture size held
  // in pitch and bytes.
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  std::vector<uint8_t> bytes;
  // Counts calls to the target, so tests can show a decoder refused input before asking for
  // memory.
  int requests = 0;

  // The returned callback captures this, so the FakeTexture must outlive every decode that uses
  // it. Each call rounds both sides up to powers of two and refills the buffer. For example, 46 by
  // 79 gives 64 by 128, a pitch of 256 and 32768 bytes of kUntouched. A second request on the same
  // texture discards what the first decode wrote.
  IMImageTarget Target() {
    return [this](int32_t w, int32_t h) -> std::optional<IMPixelDestination> {
      ++requests;
      width = w;
      height = h;
      int32_t tw = 1, th = 1;
      while (tw < w) tw *= 2;
      while (th < h) th *= 2;
      pitch = tw * 4;
      bytes.assign(static_cast<size_t>(pitch) * th, kUntouched);
      return IMPixelDestination{bytes.data(), pitch};
    };
  }
  // B, G, R, A of texel (x, y) as 0xAARRGGBB.
  uint32_t At(int32_t x, int32_t y) const {
    // Texel rows start pitch bytes apart and hold four bytes per texel, so x must stay below the
    // texture width, not just the image width.
    const uint8_t* p = &bytes[static_cast<size_t>(y) * pitch + x * 4];
    // Memory order is B, G, R, A, so bytes {0x30, 0x20, 0x10, 0xFF} pack to 0xFF102030, matching
    // how cases write expected colours.
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
};

// One row of the colour-type table. Entry i of expected is checked at x = i % width and y = i /
// width.
struct DecodeCase {
  const char* name;
  PngSpec spec;
  std::vector<uint32_t> expected;  // ARGB, row by row
  int tolerance = 0;               // per channel
};

PngSpec Spec(uint32_t width, uint32_t height, int colourType, int bitDepth,
             std::vector<uint8_t> rows) {
  PngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.colourType = colourType;
  spec.bitDepth = bitDepth;
  spec.rows = std::move(rows);
  return spec;
}
PngSpec WithPalette(PngSpec spec, std::vector<png_color> palette, std::vector<uint8_t> alpha) {
  spec.palette = std::move(palette);
  spec.paletteAlpha = std::move(alpha);
  return spec;
}
PngSpec WithGamma(PngSpec spec, double gamma) {
  spec.gamma = gamma;
  return spec;
}
PngSpec WithBackground(PngSpec spec) {
  spec.background = true;
  return spec;
}

// Walks the four bytes separately and fails on the first channel that differs by more than
// tolerance. With tolerance 1, 0xFF6496C8 against 0xFF6497C8 passes, while a carry into the next
// byte would not.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance) {
      return false;
    }
  }
  return true;
}

TEST(PngDecoding, EveryColourTypeBecomesBgraRows) {
  // Worked expectations: the palette alpha list {0, 128} covers only entries 0 and 1, so entry 2
  // comes out opaque. The 2-bit byte 0b00011011 splits high bits first into indices 0, 1, 2, 3.
  // The 16-bit pixel keeps 0x12, 0x56, 0x9A and alpha 0xDE, giving 0xDE12569A. The 1-bit grey
  // 0b101 gives white, black, white, and the trailing padding bits are not read.
  const DecodeCase cases[] = {
      {"rgb is opaque",
       Spec(2, 1, PNG_COLOR_TYPE_RGB, 8, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80}),
       {0xFF102030, 0xFFFF0080}},
      {"rgba keeps alpha byte for byte",
       Spec(4, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 0, 4, 5, 6, 1, 7, 8, 9, 127, 10, 11, 12, 255}),
       {0x00010203, 0x01040506, 0x7F070809, 0xFF0A0B0C}},
      {"palette with transparency",
       WithPalette(Spec(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}),
                   {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0, 128}),
       {0x00FF0000, 0x8000FF00, 0xFF0000FF}},
      {"palette of 2 bits",
       WithPalette(Spec(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {0b00011011}),
                   {{9, 9, 9}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}),
       {0xFF090909, 0xFF010203, 0xFF040506, 0xFF070809}},
      {"16-bit keeps the high bytes",
       Spec(1, 1, PNG_COLOR_TYPE_RGBA, 16, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}),
       {0xDE12569A}},
      {"grey becomes opaque grey rgb",
       Spec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x7F}),
       {0xFF000000, 0xFF7F7F7F}},
      {"grey of 1 bit",
       Spec(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}),
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey with alpha", Spec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x90}), {0x90404040}},
      {"gamma 1/2.2 leaves values practically unchanged",
       WithGamma(Spec(3, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 100, 150, 200, 255, 255, 255}),
                 1 / 2.2),
       {0xFF000000, 0xFF6496C8, 0xFFFFFFFF},
       1},
      {"background chunk leaves the alpha alone",
       WithBackground(Spec(2, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 0, 4, 5, 6, 200})),
       {0x00010203, 0xC8040506}},
  };
  for (const auto& c : cases) {
    // A fresh texture per case, so a failed case cannot leave texels or a request count behind for
    // the next.
    FakeTexture texture;
    const auto size = DecodePng(EncodePng(c.spec), texture.Target());
    ASSERT_TRUE(size) << c.name;
    // The returned size must be the image's own, not the rounded texture size the target
    // allocated.
    EXPECT_EQ(*size, (IMImageSize{static_cast<int32_t>(c.spec.width),
                                  static_cast<int32_t>(c.spec.height)}))
        << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const auto x = static_cast<int32_t>(i % c.spec.width);
      const auto y = static_cast<int32_t>(i / c.spec.width);
      EXPECT_PRED3(Near, texture.At(x, y), c.expected[i], c.tolerance)
          << c.name << " at " << x << "," << y << ": " << std::hex << texture.At(x, y);
    }
  }
}

TEST(PngDecoding, WritesOnlyTheImageIntoALargerTexture) {
  // 46 and 79 are not powers of two, so the image fills only part of a 64 by 128 texture.
  const PngSpec spec = Spec(46, 79, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(46 * 79 * 3, 0x11));
  FakeTexture texture;
  ASSERT_TRUE(DecodePng(EncodePng(spec), texture.Target()));
  EXPECT_EQ(texture.pitch, 64 * 4);
  EXPECT_EQ(texture.bytes.size(), 64u * 4 * 128);
  EXPECT_EQ(texture.At(0, 0), 0xFF111111u);
  EXPECT_EQ(texture.At(45, 78), 0xFF111111u);
  // These three probes check the first column past the image, the first row below it, and the
  // texture's last texel, all still at the fill value.
  EXPECT_EQ(texture.At(46, 0), 0xABABABABu);
  EXPECT_EQ(texture.At(0, 79), 0xABABABABu);
  EXPECT_EQ(texture.At(63, 127), 0xABABABABu);
}

TEST(ImageDecoding, NotAPngGoesToTheJpegDecoder) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16 * 8; ++i) {
    rgb.insert(rgb.end(), {200, 40, 90});
  }
  // Each pixel is 0xC8, 0x28, 0x5A, which is why the expected texel below is 0xFFC8285A.
  const auto jpeg = EncodeJpeg(16, 8, 3, rgb);
  FakeTexture texture;
  EXPECT_FALSE(IsPng(jpeg));
  EXPECT_FALSE(DecodePng(jpeg, texture.Target()));
  // DecodePng must reject the JPEG from its signature alone, before the target is called.
  EXPECT_EQ(texture.requests, 0);
  const auto size = DecodeImage(jpeg, texture.Target());
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, (IMImageSize{16, 8}));
  // JPEG is lossy, so the colour is compared within 3 per channel rather than exactly.
  EXPECT_PRED3(Near, texture.At(5, 5), 0xFFC8285Au, 3);
}

TEST(JpegDecoding, GreyBecomesGreyRgb) {
  // A one-channel JPEG of 0x60 must come out with all three colour bytes at 0x60 and full alpha.
  const auto jpeg = EncodeJpeg(8, 8, 1, std::vector<uint8_t>(64, 0x60));
  FakeTexture texture;
  ASSERT_TRUE(DecodeJpeg(jpeg, texture.Target()));
  EXPECT_PRED3(Near, texture.At(3, 3), 0xFF606060u, 1);
}

TEST(ImageDecoding, DamagedDataFailsCleanlyAndSaysWhy) {
  const PngSpec spec = Spec(8, 8, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(8 * 8 * 4, 0x55));
  const auto png = EncodePng(spec);
  auto truncated = png;
  truncated.resize(png.size() / 2);
  auto badCrc = png;
  badCrc[40] ^= 0xFF;  // inside the image data
  auto hugeHeader = png;
  hugeHeader[16] = 0x7F;  // width's high byte: far beyond any picture of ours
  const auto jpeg = EncodeJpeg(8, 8, 3, std::vector<uint8_t>(8 * 8 * 3, 0x22));
  auto brokenJpeg = jpeg;
  brokenJpeg.resize(20);

  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* message;  // expected on stderr
  } cases[] = {
      {"truncated png", truncated, "libpng error: "},
      {"png with a bad checksum", badCrc, "libpng error: "},
      {"png claiming an enormous width", hugeHeader, "libpng error: "},
      {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), "libpng error: "},
      {"cut-off jpeg", brokenJpeg, "libjpeg error: "},
      {"neither", std::vector<uint8_t>(100, 0x42), "libjpeg error: "},
      {"nothing at all", {}, ""},
  };
  // Each case captures stderr and looks for the library's prefix. The empty input expects the
  // empty string, which every capture contains, so that case checks only that decoding fails.
  for (const auto& c : cases) {
    FakeTexture texture;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(DecodeImage(c.data, texture.Target())) << c.name;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr(c.message)) << c.name;
  }
  // The enormous width is refused before anything is allocated.
  FakeTexture texture;
  ::testing::internal::CaptureStderr();
  DecodePng(hugeHeader, texture.Target());
  ::testing::internal::GetCapturedStderr();
  // No request means the width was refused while reading the header, before any texture was made.
  EXPECT_EQ(texture.requests, 0);
}

TEST(ImageDecoding, TargetFailuresAreTheCallersToHandle) {
  const auto png = EncodePng(Spec(4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(48, 1)));
  const auto jpeg = EncodeJpeg(4, 4, 3, std::vector<uint8_t>(48, 1));
  // A target that yields no destination makes both decoders report failure rather than write
  // anywhere.
  const IMImageTarget none = [](int32_t, int32_t) { return std::optional<IMPixelDestination>{}; };
  EXPECT_FALSE(DecodePng(png, none));
  EXPECT_FALSE(DecodeJpeg(jpeg, none));
  // Exhausted video memory comes out of texture creation as bad_alloc and
  // must reach the renderer, which evicts and retries.
  const IMImageTarget exhausted = [](int32_t, int32_t) -> std::optional<IMPixelDestination> {
    // Thrown from inside the target, so the checks below prove both decoders let the exception
    // pass out unchanged.
    throw std::bad_alloc();
  };
  EXPECT_THROW(DecodePng(png, exhausted), std::bad_alloc);
  EXPECT_THROW(DecodeJpeg(jpeg, exhausted), std::bad_alloc);
}

// Larger pictures are registered by their header and decoded when first
// drawn: the size must be the one decoding gives, and refused alike.
TEST(ImageDecoding, TheSizeComesFromTheHeaderAlone) {
  // 5 by 3 RGBA needs 5 * 3 * 4 = 60 bytes of rows.
  const auto png = EncodePng(Spec(5, 3, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(60, 9)));
  auto hugePng = png;
  hugePng[16] = 0x7F;
  const auto jpeg = EncodeJpeg(16, 8, 3, std::vector<uint8_t>(16 * 8 * 3, 0x40));
  const struct {
    const char* name;
    std::vector<uint8_t> data;
    std::optional<IMImageSize> size;
  } cases[] = {
      {"png", png, IMImageSize{5, 3}},
      {"png claiming an enormous width", hugePng, std::nullopt},
      {"jpeg", jpeg, IMImageSize{16, 8}},
      {"neither", std::vector<uint8_t>(100, 0x42), std::nullopt},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    // ImageSize must agree with what decoding reports: the same size for valid data, and nullopt
    // for the same inputs a decode refuses.
    EXPECT_EQ(ImageSize(c.data), c.size) << c.name;
    ::testing::internal::GetCapturedStderr();
  }
}

TEST(ImageDecoding, ReadsFilesByTheirUnicodeName) {
  const auto folder = std::filesystem::temp_directory_path() / "pestrel-image-test";
  std::filesystem::create_directories(folder);
  const auto png = EncodePng(Spec(2, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(12, 0x33)));
  const auto jpeg = EncodeJpeg(2, 2, 3, std::vector<uint8_t>(12, 0x33));
  // The file names are not ASCII, so the reads below check that UTF-16 paths reach the right
  // files.
  const std::string pngName = (folder / "солнце.png").string();
  const std::string jpegName = (folder / "облако.jpg").string();
  std::ofstream(pngName, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::ofstream(jpegName, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  // The file names are joined onto the folder with a forward slash, so the UTF-16 calls must
  // accept that separator.
  const std::u16string base = folder.u16string() + u"/";
  FakeTexture texture;
  EXPECT_TRUE(DecodePngFile(base + u"солнце.png", texture.Target()));
  // The PNG-only reader refuses the JPEG, while the general reader below reaches it by falling
  // through to JPEG.
  EXPECT_FALSE(DecodePngFile(base + u"облако.jpg", texture.Target()));
  EXPECT_TRUE(DecodeImageFile(base + u"облако.jpg", texture.Target()));
  EXPECT_TRUE(DecodeJpegFile(base + u"облако.jpg", texture.Target()));
  EXPECT_FALSE(DecodeImageFile(base + u"нет такого.png", texture.Target()));
  EXPECT_FALSE(DecodeImageFile(base, texture.Target()));  // a folder
  // Only EXPECT checks come before this, so the folder is removed even when one of them fails.
  std::filesystem::remove_all(folder);
}

}  // namespace
