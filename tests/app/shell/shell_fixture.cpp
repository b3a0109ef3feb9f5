// The walk through the picture shared by the whole-program tests.

#include "tests/app/shell/shell_fixture.h"

#include <array>
#include <optional>

#include "app/game/PictureTables.h"

namespace {

// A point of each region that stays the region's once the overlays show,
// nearest the middle of the region on a grid of every second pixel. The
// picture's layout is fixed, so the search runs once per test program.
using RegionPoints = std::array<POINT, game::kRegionCount>;

std::optional<RegionPoints> FindRegionPoints(const App& app) {
  IMDialogBase* screen = app.GameScreen();
  const auto topmostAt = [screen](POINT p) -> IMControl* {
    const auto& layers = screen->GetLayers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      for (auto c = layer->second.rbegin(); c != layer->second.rend(); ++c) {
        if ((*c)->HitTest(p.x, p.y)) return *c;
      }
    }
    return nullptr;
  };
  for (IMPicture* overlay : app.Overlays()) overlay->Show();
  RegionPoints points{};
  bool allFound = true;
  for (int k = 0; k < game::kRegionCount; ++k) {
    const RECT r = app.RegionPictures()[k]->GetRect();
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    std::optional<int64_t> best;
    for (int32_t y = r.top; y < r.bottom; y += 2) {
      for (int32_t x = r.left; x < r.right; x += 2) {
        if (topmostAt(POINT{x, y}) != app.RegionPictures()[k]) continue;
        const int64_t d =
            int64_t{x - centre.x} * (x - centre.x) + int64_t{y - centre.y} * (y - centre.y);
        if (!best || d < *best) {
          points[k] = POINT{x, y};
          best = d;
        }
      }
    }
    if (!best) {
      ADD_FAILURE() << "region " << k << " has no point of its own";
      allFound = false;
    }
  }
  for (IMPicture* overlay : app.Overlays()) overlay->Hide();
  if (!allFound) return std::nullopt;
  return points;
}

}  // namespace

POINT ProgramFixture::RegionPoint(int region) {
  static std::optional<RegionPoints> points;
  if (!points && app->GameScreen()) points = FindRegionPoints(*app);
  if (!points) {
    ADD_FAILURE() << "no game screen to find the regions' points on";
    return POINT{};
  }
  return (*points)[static_cast<size_t>(region)];
}

void ProgramFixture::PaintRegion(int region) {
  using namespace game;
  ASSERT_NE(app->GameScreen(), nullptr);
  const int paint = kRegions[region].shades.front().paint;
  ClickAt(POINT{kPaints[paint].x + 29, kPaints[paint].y + 29});
  ClickAt(RegionPoint(region));
}

void ProgramFixture::PaintEverything() {
  ASSERT_NE(app->GameScreen(), nullptr);
  for (int k = 0; k < game::kRegionCount; ++k) PaintRegion(k);
}
