// The game screen: background, palette wells, the regions, the overlays
// and the paint-bucket brush that follows the pointer.

#include <boost/bind/bind.hpp>

#include <string>

#include "app/game/App.h"
#include "app/pieces/DecimalText.h"
#include "engine/gui/Button.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/window/Window.h"

using namespace game;
using boost::placeholders::_1;

// The program leaves the pointer as it found it: shown.
void App::BuildGameScreen(IMDialogBase* screen) {
  gameScreen = screen;
  coloured.fill(false);
  brushPlace.reset();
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
    brushPointer.Hide();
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
    // Where the next move would put it: the brush's tip under the pointer.
    brushPlace = POINT{x - kBrushTipX, y - kBrushTipY};
    ShowBrush();
  }
  CloseBlink();
}

long App::MoveBrush(const IMMouseEvent& e) {
  brushPlace = POINT{e.x - kBrushTipX, e.y - kBrushTipY};
  // While the display's pointer is the brush, the drawn one stays where it
  // is: moving even a hidden picture costs a frame.
  if (brush && !brushPointer.IsShown()) brush->MoveTo(*brushPlace);
  return 0;
}

long App::EnterGameScreen(const IMMouseEvent&) {
  gamePointer.Hold();
  ShowBrush();
  return 0;
}

long App::LeaveGameScreen(const IMMouseEvent&) {
  gamePointer.Release();
  HideBrush();
  return 0;
}

BrushLook App::CurrentBrushLook() const {
  if (selectedPaint == kBlack) return BrushLook{kBlackBrushPicture, 0xFFFFFFFFu};
  return BrushLook{kBrushPicture, brushColour};
}

void App::ShowBrush() {
  if (!brush) return;
  if (brushPointer.Show(CurrentBrushLook())) return;
  // The drawn brush. It has followed every move unless the display's
  // pointer showed the brush until now; then it catches up here.
  if (brushPlace) brush->MoveTo(*brushPlace);
  brush->Show();
}

void App::HideBrush() {
  brushPointer.Hide();
  if (brush) brush->Hide();
}

void App::UpdateBrushLook() {
  if (!brush) return;
  const BrushLook look = CurrentBrushLook();
  brush->SetTexture(DecimalText(look.picture));
  brush->colour = look.tint;
  // The pointer takes the new look; the hidden drawn brush keeps it too,
  // for when it is drawn.
  if (brushPointer.IsShown()) {
    ShowBrush();
    return;
  }
  brush->SetDirty(true);
}
