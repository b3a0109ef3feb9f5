/*
 * Builds a full 800 x 600 game screen, times the render scale, from numbered pictures and a
 * colouring of the picture's regions. PreviewColouring makes a sample colouring. ComposeScreen
 * stacks the background, the paint wells, each region (blank or filled and tinted) and the
 * overlays its paint brings. It sorts that stack by layer and blends each picture in turn with
 * DrawOver.
 */
#include "tools/picture/Compose.h"

#include <algorithm>
#include <vector>

#include "tools/picture/Palette.h"
#include "tools/picture/Scene.h"

namespace picture {

namespace {

// An all-ones tint multiplies every channel by 255/255, so DrawOver draws the texel unchanged.
constexpr std::uint32_t kNoTint = 0xFFFFFFFF;

// One picture to draw: its key in the pictures map, its top-left in unscaled screen pixels, the
// layer it is sorted by, and the tint handed to DrawOver.
struct Placed {
  int picture;
  int x, y;
  int layer;
  std::uint32_t tint;
};

// The overlay a painted region shows, if any.
bool ShowsOverlay(const OverlayPicture& overlay, const Colouring& colouring) {
  // Each listed overlay waits on one painted region; any other overlay appears once region 33 or
  // region 34 is painted.
  switch (overlay.number) {
    case 159:
      return colouring[24].has_value();
    case 128:
      return colouring[30].has_value();
    default:
      return colouring[33].has_value() || colouring[34].has_value();
  }
}

}  // namespace

// With `half`, only the regions in firstHalf get their shade; otherwise every region does. A
// kNoTint entry still counts as painted, so that region shows its fill picture untinted.
Colouring PreviewColouring(bool half) {
  // Region by region: the shade of the paint chosen for the preview.
  const std::array<std::uint32_t, kRegionCount> shades = {
      kNoTint,    0xFF29CE00, 0xFF26BF00, 0xFF47D909, 0xFF343225, 0xFFF3DD10, 0xFF4DC637,
      0xFFDDCE44, 0xFF31C100, 0xFF0000FF, kNoTint,    kNoTint,    kNoTint,    kNoTint,
      kNoTint,    kNoTint,    kNoTint,    kNoTint,    0xFFF91300, 0xFFF8F107, 0xFF384447,
      0xFF15CC00, 0xFFFEFE00, 0xFFFF0C0C, 0xFFF3E63A, 0xFFBF0000, 0xFFE16804, 0xFFF91300,
      0xFF804000, kNoTint,    0xFF0099FF, 0xFF581B0C, 0xFF0000C6, 0xFF5E2F00, 0xFFFF0000};
  const std::vector<int> firstHalf = {0,  1,  4,  8,  9,  11, 13, 14, 16,
                                      17, 19, 23, 24, 25, 26, 29, 30};
  Colouring colouring;
  for (int k = 0; k < kRegionCount; ++k) {
    if (!half || std::find(firstHalf.begin(), firstHalf.end(), k) != firstHalf.end()) {
      colouring[k] = shades[k];
    }
  }
  return colouring;
}

Image ComposeScreen(const std::map<int, Image>& pictures, const Colouring& colouring) {
  // In the game screen's order of creation; the stable sort then puts
  // higher layers above and keeps that order within a layer.
  std::vector<Placed> stack{{139, 0, 0, 0, kNoTint}};
  for (const PaintWell& well : Paints()) stack.push_back({well.normal, well.x, well.y, 1, kNoTint});
  for (const RegionPicture& r : Regions()) {
    const auto& paint = colouring[r.region];
    stack.push_back({paint ? r.fill : r.blank, r.x, r.y, r.layer, paint.value_or(kNoTint)});
    for (const OverlayPicture& o : Overlays()) {
      // Pushed right after their region, so within a shared layer an overlay lands above it.
      if (o.afterRegion == r.region && ShowsOverlay(o, colouring)) {
        stack.push_back({o.number, o.x, o.y, o.layer, kNoTint});
      }
    }
  }
  std::stable_sort(stack.begin(), stack.end(),
                   [](const Placed& a, const Placed& b) { return a.layer < b.layer; });

  const int scale = RenderScale();
  Image screen{800 * scale, 600 * scale,
               std::vector<std::uint8_t>(std::size_t(800 * scale) * 600 * scale * 4, 0)};
  for (const Placed& p : stack) {
    // pictures.at throws std::out_of_range if a needed picture number is absent from the map.
    DrawOver(screen, pictures.at(p.picture), p.x * scale, p.y * scale, p.tint);
  }
  return screen;
}

}  // namespace picture
