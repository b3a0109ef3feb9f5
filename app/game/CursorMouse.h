#pragma once
// CursorMouse, the guide of the mouse instruction: a picture of a hand on a
// mouse and a pointer picture that glide across the instruction's
// container together, the mouse always at its offset from the pointer, and
// a click shown as the mouse's left button lighting up with a click sound.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gui/DialogBase.h"
#include "engine/gui/Events.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/TextureView.h"

class CursorMouse {
 public:
  // Loads the click sound and the pictures and lays the mouse (at (10, 10))
  // and the pointer (at (0, 0)) out in `container` above everything else.
  explicit CursorMouse(IMDialogBase* container);
  // Gives the pictures' registrations back and closes both pictures.
  ~CursorMouse();
  CursorMouse(const CursorMouse&) = delete;
  CursorMouse& operator=(const CursorMouse&) = delete;

  // The pointer shows the picture `name` at its own size, its top-left
  // corner staying where it was; the mouse keeps (offsetX, offsetY) from it
  // from now on.
  void SetCursorPicture(const std::u16string& name, int32_t offsetX, int32_t offsetY);
  // Puts the pointer's top-left corner at (x, y) and the mouse at its offset.
  void PlaceAt(int32_t x, int32_t y);
  // Glides the pointer from (fromX, fromY) to (toX, toY) and the mouse
  // along with it, each on its own window timers.
  void GlideBoth(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  // Lights the left button over the mouse picture for 1/6 s, with the
  // click sound at its start, then shows the plain mouse for 1/6 s.
  void ShowClick();
  // The click animation's frame handler: on a frame whose count is in
  // `frames` the click sound starts again from its beginning.
  long OnClickFrame(const std::vector<int32_t>& frames, const IMEvent&);

  IMStaticPictureBase<IMTextureView>* mousePicture = nullptr;
  IMStaticPictureBase<IMTextureView>* cursorPicture = nullptr;
  uint32_t clickSound = 0;
  IMDialogBase* container = nullptr;
  int32_t mouseOffsetX = 10;
  int32_t mouseOffsetY = 10;
  int32_t clickFrameCount = 0;

 private:
  // Held for the guide's life: the click handlers track it.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};
