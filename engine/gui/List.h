#pragma once
// IMList: a column of one-line text items inside a one-pixel black frame on
// a white ground, with the item last clicked standing on a translucent blue
// band.
//
// The list control itself draws nothing: its pieces live in `frame`, a
// container created beside it in the same parent, so the list is not a
// container and has no children of its own. The creator places it with
// SetRect (until then the frame covers the whole parent). The application
// learns the choice by reading `selected`; the list has no signal.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/DialogBase.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/TextView.h"
#include "engine/render/TextureView.h"

class IMList : public IMViewControl<IMEmptyView> {
 public:
  using Item = IMStaticPictureBase<IMTextView>;

  // Builds the list and its pieces in layer 0 of `parent`.
  explicit IMList(IMDialogBase* parent);

  // Places the list and its frame at `r` (parent coordinates): the ground
  // and the items fill the inside, the frame lines run along the edges.
  void SetRect(const RECT& r) override;
  // Closing the list closes its pieces too, which live in the parent.
  void Destroy() override;

  // A new line of black text below the last one. A click on its text
  // selects it; adding does not select.
  Item* AddItem(const std::u16string& text);
  // Selects `item` (one of this list's) and lays the highlight over its
  // line, across the whole inside; null clears the choice and hides the
  // highlight.
  void Select(Item* item);

  IMDialogBase* frame = nullptr;  // holds every piece, beside the list in its parent
  IMDialogBase* inner = nullptr;  // inside the frame lines: the items and the highlight
  IMStaticPictureBase<IMTextureView>* ground = nullptr;
  IMStaticPictureBase<IMTextureView>* topLine = nullptr;
  IMStaticPictureBase<IMTextureView>* bottomLine = nullptr;
  IMStaticPictureBase<IMTextureView>* leftLine = nullptr;
  IMStaticPictureBase<IMTextureView>* rightLine = nullptr;
  // Created before every item, so it is drawn under them and clicks on
  // the line still reach the item.
  IMStaticPictureBase<IMTextureView>* highlight = nullptr;
  std::vector<Item*> items;  // in the order added
  Item* selected = nullptr;

 private:
  long OnItemClicked(const IMMouseEvent& e);
};
