/*
 * Keeps the system pointer's display count balanced: each hide or show made here is later undone
 * by its owner.
 */
#include "app/shell/Pointer.h"

#include "engine/platform/window/Window.h"

namespace shell {

void PointerHide::Hold() {
  if (held) return;
  platform::ShowCursor(false);
  held = true;
}

void PointerHide::Release() {
  if (!held) return;
  platform::ShowCursor(true);
  held = false;
}

void ShowPointerWhileOpen(IMControl* overlay, int32_t atLeast) {
  // Starts at 1 because the loop condition already shows once; from -2 with atLeast 0 the calls
  // return -1 then 0, leaving shows at 2.
  int32_t shows = 1;
  while (platform::ShowCursor(true) < atLeast) ++shows;
  overlay->ConnectClosing([shows](const IMEvent&) {
    for (int32_t i = 0; i < shows; ++i) platform::ShowCursor(false);
    return 0L;
  });
}

}  // namespace shell
