#pragma once
// IMList: a column of one-line text items inside a one-pixel black frame on
// a white ground, with the item last clicked standing on a translucent blue
// band.
//
// The list control itself draws nothing: its pieces live in `frame`, a
// container created beside it in the same parent, so the list is not a
// container and has no children of its own. The creator places it with
// SetRect (until then the frame covers the whole parent). The application
// learns the choice by reading `selected` (and the line's whole text with
// TextOf); the list has no signal.
//
// Lines that do not fit below each other scroll: a scroll bar appears
// inside the frame's right edge, its buttons, track and thumb move the
// column of lines by pixels, and the wheel over the list moves it by a
// line a notch. A line too wide for the inside is cut and ends in "…".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gui/DialogBase.h"
#include "engine/gui/Scroll.h"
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

  // A new line of black text below the last one, cut with "…" when it is
  // wider than the inside. A click on its text selects it; adding does not
  // select.
  Item* AddItem(const std::u16string& text);
  // Selects `item` (one of this list's) and lays the highlight over its
  // line, across the whole inside; null clears the choice and hides the
  // highlight.
  void Select(Item* item);
  // Scrolls the least distance that shows the whole of `item`'s line.
  void ScrollIntoView(const Item* item);
  // The text `item` was added with, whole even where the line shows it
  // cut; empty for no line of this list.
  std::u16string TextOf(const Item* item) const;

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
  // Inside the frame's right edge; hidden while every line fits.
  IMScroll* scrollBar = nullptr;

 private:
  long OnItemClicked(const IMMouseEvent& e);
  long OnScrolled(int32_t position);
  long OnWheel(const IMMouseEvent& e);
  // Shows or hides the bar for the lines' height, sizes the inside to what
  // the bar leaves and fits every line's text to it.
  void Relayout();
  // Sets `item`'s text to `text`, cut to the inside's width.
  void FitText(Item* item, const std::u16string& text);
  int32_t ColumnHeight() const;
  int32_t InsideWidth() const;
  int32_t InsideHeight() const;

  RECT rect{};                      // the list's rectangle in its parent
  std::vector<std::u16string> texts;  // each line's whole text, as added
  boost::signals2::scoped_connection wheelConnection;
};
