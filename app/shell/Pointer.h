#pragma once
// Who hides the system pointer, and who shows it. The pointer follows the
// system's display count (shown while it is 0 or more), so a hide that is
// never given back, or a show that is never taken back, leaves the pointer
// wrong on every screen after. Each hide and each show here has an owner
// that gives it back: a screen or an overlay, for as long as it is open.

#include <cstdint>

#include "engine/gui/Control.h"

namespace shell {

// One hide of the pointer that its owner may hold or not, as often as it
// likes: the game hides it while the pointer is over its screen. A hide
// still held when the object goes is given back.
class PointerHide {
 public:
  PointerHide() = default;
  ~PointerHide() { Release(); }
  PointerHide(const PointerHide&) = delete;
  PointerHide& operator=(const PointerHide&) = delete;

  void Hold();
  void Release();
  bool IsHeld() const { return held; }

 private:
  bool held = false;
};

// The pointer shown while `overlay` is open, however far the screens below
// have hidden it: shows until the display count is at least `atLeast`, and
// as many hides when it closes.
void ShowPointerWhileOpen(IMControl* overlay, int32_t atLeast = 0);

}  // namespace shell
