#include "app/game/BrushPointer.h"

#include <algorithm>
#include <cmath>

#include "app/pieces/DecimalText.h"
#include "engine/res/PicturePixels.h"

namespace {

// round(texel x tint / 255), as the device modulates a texel by its tint.
uint8_t Tinted(uint32_t texel, uint32_t tint) {
  return static_cast<uint8_t>((texel * tint + 127) / 255);
}

}  // namespace

std::shared_ptr<const platform::PointerImage> BrushPointer::MakeImage(const BrushLook& look,
                                                                      double scale, POINT tip) {
  const std::optional<IMPicturePixels> picture =
      PicturePixelsAtScale(DecimalText(look.picture), scale);
  if (!picture) return nullptr;
  auto image = std::make_shared<platform::PointerImage>();
  image->hotSpot = POINT{static_cast<int32_t>(std::lround(tip.x * scale)),
                         static_cast<int32_t>(std::lround(tip.y * scale))};
  if (image->hotSpot.x < 0 || image->hotSpot.y < 0) return nullptr;
  // The tip lies a little below the bucket, where the poured paint ends; a
  // pointer's hot spot must lie on its picture, so the picture gets
  // transparent rows (or columns) down to it.
  image->width = std::max(picture->width, image->hotSpot.x + 1);
  image->height = std::max(picture->height, image->hotSpot.y + 1);
  image->pixels.assign(static_cast<size_t>(image->width) * image->height * 4, 0);
  // B, G, R, A bytes against the tint's 0xAARRGGBB.
  const uint32_t tint[4] = {look.tint & 0xFFu, (look.tint >> 8) & 0xFFu, (look.tint >> 16) & 0xFFu,
                            look.tint >> 24};
  for (int32_t y = 0; y < picture->height; ++y) {
    const uint8_t* from = picture->bgra.data() + static_cast<size_t>(y) * picture->width * 4;
    uint8_t* to = image->pixels.data() + static_cast<size_t>(y) * image->width * 4;
    for (int32_t i = 0; i < picture->width * 4; ++i) to[i] = Tinted(from[i], tint[i % 4]);
  }
  return image;
}

bool BrushPointer::Show(const BrushLook& look) {
  if (!platform::CanShowPointerImage()) {
    Hide();
    return false;
  }
  const double now = platform::GetDisplayScale();
  // A screen of another size (the window went to another display) wants
  // pictures of another size.
  if (now != scale) {
    made.clear();
    scale = now;
  }
  auto it = std::find_if(made.begin(), made.end(), [&](const Made& m) { return m.look == look; });
  if (it == made.end()) {
    std::shared_ptr<const platform::PointerImage> image = MakeImage(look, scale, tip);
    if (!image) {
      Hide();
      return false;
    }
    made.push_back(Made{look, std::move(image)});
    it = made.end() - 1;
  }
  shown = platform::SetPointerImage(it->image);
  if (!shown) platform::SetPointerImage(nullptr);
  return shown;
}

void BrushPointer::Hide() {
  if (!shown) return;
  platform::SetPointerImage(nullptr);
  shown = false;
}
