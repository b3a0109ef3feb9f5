#pragma once
// A picture's pixels for a use outside the device, such as the display's
// own pointer: decoded from where the picture's texture would come from and
// drawn at the size the screen shows it at.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// `width` x `height` pixels, rows packed, each B, G, R, A in memory order
// with straight (not premultiplied) alpha.
struct IMPicturePixels {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bgra;
};

// Scales larger than this are refused: no screen needs them.
constexpr double kMaxPictureScale = 8.0;

// The picture `name`, found as LoadTexture finds it (a decimal resource
// number in the program, then in "Animations.dll"; otherwise a file path),
// at `scale` times its own size, each side rounded to whole pixels and at
// least one. Nothing when the picture cannot be found or decoded, or the
// scale is not above 0 and at most kMaxPictureScale.
std::optional<IMPicturePixels> PicturePixelsAtScale(const std::u16string& name, double scale);
