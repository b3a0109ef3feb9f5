#pragma once
// IMEditBar, a one-line entry field: one IMTextEdit on a white background
// inside a one-pixel black frame. The bar clips its children to its
// rectangle and shifts the edit sideways after every key, so the caret
// stays in view however long the text grows.
//
// The bar is made full-screen; its creator then gives it its place and
// size with SetRect (or the view's SetSize and SetPosition, which come
// here too). Giving the bar the focus, by SetFocus or by a click on it,
// gives it to the edit, which shows its caret and takes the keys.

#include <array>
#include <string>

#include "engine/gui/DialogBase.h"
#include "engine/gui/TextEdit.h"

class IMEditBar : public IMDialogBase {
 public:
  // Builds the bar in layer 0 of `parent`: background, frame and an empty
  // edit in black text.
  explicit IMEditBar(IMDialogBase* parent);

  // Places the bar (in its parent's coordinates) and lays out its frame,
  // background and edit; the edit goes back to its unshifted place and the
  // caret is brought into view again.
  void SetRect(const RECT& r) override;

  // The text as plain characters.
  std::u16string GetText() const;
  // Replaces the text and stands the caret after its last character, with
  // the end of the text in view.
  void SetText(const std::u16string& text);
  // Shifts the edit so that the caret stands at least 3 pixels inside the
  // bar's right edge and not left of its left edge.
  void ScrollToCaret();

  IMTextEdit* GetTextEdit() const { return textEdit; }

 private:
  void Layout();
  long ScrollAfterKey(const IMKeyboardEvent&) {
    ScrollToCaret();
    return 0;
  }

  // Drawn in this order, the edit's caret after the edit.
  IMStaticPictureBase<IMTextureView>* background = nullptr;
  IMTextEdit* textEdit = nullptr;
  // Left-top, right-top, left-bottom, right-bottom.
  std::array<IMStaticPictureBase<IMTextureView>*, 4> corners{};
  // Left, top, right, bottom.
  std::array<IMStaticPictureBase<IMTextureView>*, 4> borders{};
};
