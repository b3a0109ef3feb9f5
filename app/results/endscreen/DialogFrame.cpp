/*
 * Builds the pieces the end screen's small dialogs share out of skin pictures. Each picture is
 * created at the top-left corner of a rectangle and then set to the whole of it. The background
 * goes first and the four one-pixel edge lines after it, so the lines draw on top.
 */
#include "app/results/endscreen/DialogFrame.h"

namespace results {

namespace {

// CreatePicture places the picture at r's top-left corner in layer 0, and SetRect then gives it
// r's full extent.
DialogPicture* Stretched(IMDialogBase* dialog, const std::u16string& skin, const RECT& r) {
  DialogPicture* picture = dialog->CreatePicture(r.left, r.top, skin, 0);
  picture->SetRect(r);
  return picture;
}

}  // namespace

DialogPicture* AddDialogBackground(IMDialogBase* dialog) {
  return Stretched(dialog, u"DefaultBackGround",
                   RECT{0, 0, dialog->GetWidth(), dialog->GetHeight()});
}

std::array<DialogPicture*, 4> AddDialogFrame(IMDialogBase* dialog) {
  const int32_t w = dialog->GetWidth();
  const int32_t h = dialog->GetHeight();
  // For the save dialog's 360 by 150 size the rectangles are {0,0,1,150}, {0,0,360,1},
  // {0,149,360,150} and {359,0,360,150}.
  return {Stretched(dialog, u"EditBarKaretka", RECT{0, 0, 1, h}),
          Stretched(dialog, u"EditBarKaretka", RECT{0, 0, w, 1}),
          Stretched(dialog, u"EditBarKaretka", RECT{0, h - 1, w, h}),
          Stretched(dialog, u"EditBarKaretka", RECT{w - 1, 0, w, h})};
}

DialogButton* AddDialogButton(IMDialogBase* dialog, int32_t x, int32_t y,
                              const std::u16string& name) {
  // The plain name serves as both the normal and the disabled picture.
  return dialog->CreateButton(x, y, name, name, name + u"Nuv", name + u"Klick", 0);
}

}  // namespace results
