// PNG and JPEG pictures decoded as the renderer decodes them, into a
// destination exactly the image's size, so that a row written one byte too
// far is caught.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/res/ImageDecoder.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/Require.h"

namespace fuzz {

namespace {

// The largest destination handed out; a larger picture is declined as a
// renderer out of memory declines it (the decoder's own bound is larger).
// Decoding a row costs the same at any size, and small pictures keep each
// run quick.
constexpr int64_t kMaxPixels = 4 * 1024 * 1024;

using Decoder = std::optional<IMImageSize> (*)(std::span<const uint8_t>, const IMImageTarget&);

void DecodeInto(Decoder decode, Bytes bytes) {
  std::vector<uint8_t> pixels;
  std::optional<IMImageSize> asked;
  const std::optional<IMImageSize> decoded =
      decode(bytes, [&](int32_t width, int32_t height) -> std::optional<IMPixelDestination> {
        Require(!asked, "the destination is asked for once");
        Require(width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide,
                "the destination is asked for with a size the decoder accepts");
        asked = IMImageSize{width, height};
        if (int64_t{width} * height > kMaxPixels) return std::nullopt;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return IMPixelDestination{pixels.data(), width * 4};
      });
  if (decoded) Require(asked && *decoded == *asked, "a decoded picture has the size it asked for");
}

}  // namespace

void PngImage(Bytes bytes) { DecodeInto(&DecodePng, bytes); }

void JpegImage(Bytes bytes) { DecodeInto(&DecodeJpeg, bytes); }

}  // namespace fuzz
