// The game screen: background, palette wells, the regions, the overlays
// and the paint-bucket brush that follows the pointer.

#include <boost/bind/bind.hpp>

#include <string>

#include "app/App.h"
#include "app/DecimalText.h"
#include "engine/gui/Button.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/window/Window.h"

using namespace game;
using boost::placeholders::_1;

namespace {

// The pointer sits 5 px right of the bucket's left edge and 2 px below its
// bottom, where the poured paint ends, so the brush never takes a click.
constexpr int32_t kBrushOffsetX = 5;
constexpr int32_t kBrushOffsetY = 37;

}  // namespace

// The program leaves the pointer as it found it: shown.
App::~App() {
  gamePointer.Release();
  int32_t count = platform::ShowCursor(true);
  while (count < 0) count = platform::ShowCursor(true);
}

void App::BuildGameScreen(IMDialogBase* screen) {
  gameScreen = screen;
  coloured.fill(false);
  screen->CreatePicture(0, 0, DecimalText(kBackgroundPicture), 0);
  screen->ConnectMouseMoved(boost::bind(&App::MoveBrush, this, _1));

  for (int i = 0; i < kPaintCount; ++i) {
    const PaintRow& paint = kPaints[i];
    const std::u16string ring = DecimalText(paint.highlightedPicture);
    auto* well =
        screen->CreateButton(paint.x, paint.y, DecimalText(paint.wellPicture), ring, ring, ring, 1);
    well->ConnectClicked([this, i](const IMMouseEvent&) {
      SelectPaint(i);
      return 0L;
    });
  }

  for (int k = 0; k < kRegionCount; ++k) {
    const RegionRow& row = kRegions[k];
    IMPicture* region =
        screen->CreatePicture(row.x, row.y, DecimalText(row.blankPicture), row.layer);
    regionPictures[k] = region;
    region->ConnectClicked([this, k](const IMMouseEvent&) {
      PaintRegion(k);
      return 0L;
    });
    for (int o = 0; o < kOverlayCount; ++o) {
      const OverlayRow& overlay = kOverlays[o];
      if (overlay.createdAfterRegion != k) continue;
      overlays[o] =
          screen->CreatePicture(overlay.x, overlay.y, DecimalText(overlay.picture), overlay.layer);
      overlays[o]->Hide();
    }
  }

  screen->ConnectUpdated(boost::bind(&App::RemoveFinishedBlink, this, _1));
  brush = screen->CreatePicture(0, 0, DecimalText(kBrushPicture), 1000);
  screen->ConnectMouseEntered(boost::bind(&App::EnterGameScreen, this, _1));
  screen->ConnectMouseLeft(boost::bind(&App::LeaveGameScreen, this, _1));
  // However the screen ends (the reward's Exit, Retry, the window's end),
  // the screen after it gets the pointer back.
  screen->ConnectClosing([this](const IMEvent&) {
    gamePointer.Release();
    return 0L;
  });
  brush->Hide();
  // A new screen in the same run shows the paint the pupil chose last.
  UpdateBrushLook();

  // A pointer already over the window gets the brush at once.
  const POINT cursor = platform::GetCursorPos();
  const POINT origin = platform::ClientToScreen(POINT{0, 0});
  const int32_t x = cursor.x - origin.x;
  const int32_t y = cursor.y - origin.y;
  if (x >= 1 && x <= 799 && y >= 1 && y <= 599) {
    gamePointer.Hold();
    brush->Show();
    // Where the next move would put it: the brush's tip under the pointer.
    brush->MoveTo(POINT{x - kBrushOffsetX, y - kBrushOffsetY});
  }
  CloseBlink();
}

long App::MoveBrush(const IMMouseEvent& e) {
  if (brush) brush->MoveTo(POINT{e.x - kBrushOffsetX, e.y - kBrushOffsetY});
  return 0;
}

long App::EnterGameScreen(const IMMouseEvent&) {
  gamePointer.Hold();
  if (brush) brush->Show();
  return 0;
}

long App::LeaveGameScreen(const IMMouseEvent&) {
  gamePointer.Release();
  if (brush) brush->Hide();
  return 0;
}

void App::UpdateBrushLook() {
  if (!brush) return;
  if (selectedPaint == kBlack) {
    brush->SetTexture(DecimalText(kBlackBrushPicture));
    brush->colour = 0xFFFFFFFFu;
  } else {
    brush->SetTexture(DecimalText(kBrushPicture));
    brush->colour = brushColour;
  }
  brush->SetDirty(true);
}
