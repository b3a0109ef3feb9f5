/*
 * Sets the window icon from resource kIconResource, decoded into a zero-filled buffer of four
 * bytes per pixel.
 */
#include "app/shell/Icon.h"

#include <vector>

#include "engine/platform/resources/EmbeddedData.h"
#include "engine/platform/window/Window.h"
#include "engine/res/ImageDecoder.h"

namespace shell {

void SetProgramIcon() {
  const auto data = platform::FindNumberedResource(kIconResource);
  if (!data) return;
  std::vector<uint8_t> pixels;
  int32_t pitch = 0;
  const auto size = DecodeImage(*data, [&](int32_t width, int32_t height) {
    // Sized when the decoder asks: a 32 by 32 picture gives a pitch of 128 and 4096 bytes.
    pitch = width * 4;
    pixels.assign(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
    return std::optional<IMPixelDestination>(IMPixelDestination{pixels.data(), pitch});
  });
  if (!size) return;
  platform::SetWindowIcon(pixels.data(), size->width, size->height, pitch);
}

}  // namespace shell
