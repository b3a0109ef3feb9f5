/*
 * A list control that draws nothing itself: its constructor builds every visible piece in `frame`,
 * a sibling container in the same parent, with the items and the highlight inside `inner`. SetRect
 * stores the rectangle, lays the frame lines and ground along its edges and calls Relayout.
 * Relayout decides from the lines' total height whether the scroll bar shows, sizes `inner` to
 * match and cuts every line's text to fit. The scroll bar and the wheel both move `inner` up or
 * down. `items` and `texts` run in parallel, index for index.
 */
#include "engine/gui/List.h"

#include <algorithm>

#include "engine/platform/window/Messages.h"

namespace {
constexpr uint32_t kUntinted = 0xFFFFFFFFu;
constexpr uint32_t kItemTextColour = 0xFF000000u;  // opaque black
constexpr char16_t kEllipsis[] = u"…";
// One notch of the wheel, in the wheel message's units.
constexpr int32_t kWheelNotch = 120;

void PlaceAt(IMControl* piece, int32_t x, int32_t y, int32_t width, int32_t height) {
  piece->SetRect(RECT{x, y, x + width, y + height});
}
}  // namespace

IMList::IMList(IMDialogBase* parent) : IMViewControl<IMEmptyView>(parent, 0) {
  // Within layer 0 later children draw over earlier ones, so the ground comes first and the frame
  // lines, created after `inner`, draw over it.
  frame = new IMDialogBase(parent, std::nullopt, 0);
  ground = frame->CreatePicture(0, 0, u"EditBarBackGround", 0, kUntinted);
  // Zero-sized until Relayout gives it the inside.
  inner = CreateDialog(frame, 0, 0, 0, 0, 0);
  topLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  bottomLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  leftLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  rightLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  highlight = inner->CreatePicture(0, 0, u"SelectionMask", 0);
  highlight->Hide();
  // Above the lines, so that its buttons are not covered by them.
  scrollBar = new IMScroll(frame, RECT{0, 0, IMScroll::kDefaultWidth, IMScroll::kDefaultWidth * 3});
  scrollBar->Hide();
  scrollBar->ConnectScrolled(
      [this](const IMEvent&, int32_t position) { return OnScrolled(position); });
  // The frame hears every mouse message meant for any piece of the list.
  wheelConnection = frame->ConnectMouseButton(
      boost::bind(&IMList::OnWheel, this, boost::placeholders::_1));
}

void IMList::SetRect(const RECT& r) {
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  IMViewControl<IMEmptyView>::SetRect(r);
  // Relayout and InsideHeight read this copy; while it is still all zero, Relayout returns at
  // once.
  rect = r;
  frame->SetRect(r);
  // One pixel in from every edge, inside the lines: a 100 by 50 list gets a ground of {1, 1, 99,
  // 49}.
  ground->SetRect(RECT{1, 1, width - 1, height - 1});
  PlaceAt(leftLine, 0, 0, 1, height);
  PlaceAt(topLine, 0, 0, width, 1);
  PlaceAt(bottomLine, 0, height - 1, width, 1);
  PlaceAt(rightLine, width - 1, 0, 1, height);
  // The bar's right edge stops at width - 1, just inside the right line, and it spans the height
  // between the top and bottom lines.
  scrollBar->SetRect(RECT{width - 1 - IMScroll::kDefaultWidth, 1, width - 1, height - 1});
  Relayout();
}

void IMList::Destroy() {
  // Every pointer into the frame dies with it.
  wheelConnection.disconnect();
  IMDialogBase* pieces = frame;
  // Once these are null, the guards in AddItem, Select, ScrollIntoView, OnScrolled and Relayout
  // turn later calls into no-ops.
  frame = inner = nullptr;
  ground = topLine = bottomLine = leftLine = rightLine = highlight = nullptr;
  scrollBar = nullptr;
  items.clear();
  texts.clear();
  selected = nullptr;
  if (pieces) pieces->Close();
  IMViewControl<IMEmptyView>::Destroy();
}

IMList::Item* IMList::AddItem(const std::u16string& text) {
  if (!inner) return nullptr;
  // The new line starts where the column ends: after two 16-pixel lines it goes at y = 32.
  const int32_t y = ColumnHeight();
  Item* item = inner->CreateTextPicture(0, y, text, 0);
  item->SetTextColour(kItemTextColour);
  item->ConnectClicked(boost::bind(&IMList::OnItemClicked, this, boost::placeholders::_1));
  items.push_back(item);
  texts.push_back(text);
  Relayout();
  return item;
}

void IMList::Select(Item* item) {
  if (!highlight) return;
  selected = item;
  if (!item) {
    highlight->Hide();
    return;
  }
  highlight->Show();
  RECT r = item->GetRect();
  r.left = 0;
  r.right = inner->GetWidth();
  // The band reaches one pixel below the line it covers.
  r.bottom += 1;
  highlight->SetRect(r);
}

void IMList::ScrollIntoView(const Item* item) {
  if (!scrollBar || !item || scrollBar->IsHidden()) return;
  const RECT line = item->GetRect();
  const int32_t top = scrollBar->GetScrollPos();
  if (line.top < top) {
    scrollBar->SetScrollPos(line.top);
  } else if (line.bottom > top + InsideHeight()) {
    scrollBar->SetScrollPos(line.bottom - InsideHeight());
  }
}

std::u16string IMList::TextOf(const Item* item) const {
  const auto it = std::find(items.begin(), items.end(), item);
  return it == items.end() ? std::u16string() : texts[static_cast<size_t>(it - items.begin())];
}

long IMList::OnItemClicked(const IMMouseEvent& e) {
  for (Item* item : items) {
    if (item == e.source) {
      Select(item);
      break;
    }
  }
  return 0;
}

long IMList::OnScrolled(int32_t position) {
  if (!inner) return 0;
  RECT r = inner->GetRect();
  const int32_t height = r.bottom - r.top;
  // Position 0 puts the column's top just under the top line; position 30 lifts it 30 pixels, and
  // the height stays the same.
  r.top = 1 - position;
  r.bottom = r.top + height;
  inner->SetRect(r);
  frame->SetDirty(true);
  return 0;
}

long IMList::OnWheel(const IMMouseEvent& e) {
  if (!e.Is(WM_MOUSEWHEEL) || !scrollBar || scrollBar->IsHidden() || items.empty()) return 0;
  // A notch away from the user shows the lines above: the column moves down.
  const int32_t lines = WheelDelta(e.wParam) / kWheelNotch;
  scrollBar->SetScrollPos(scrollBar->GetScrollPos() - lines * items.front()->GetHeight());
  return 0;
}

void IMList::Relayout() {
  // Until SetRect places the list there is no inside to fit anything to.
  if (!inner || rect.right - rect.left <= 2 || rect.bottom - rect.top <= 2) return;
  const int32_t width = rect.right - rect.left;
  const int32_t insideHeight = InsideHeight();
  const int32_t column = ColumnHeight();
  // An inside 48 high with 64 pixels of lines scrolls, giving a range of 0 to 64 and a page of 48.
  const bool scrolls = column > insideHeight && insideHeight > 0;
  if (scrolls) {
    scrollBar->Show();
    scrollBar->SetRange(0, column);
    scrollBar->SetPageSize(insideHeight);
  } else {
    scrollBar->Hide();
    // Kept at least 1, so an empty list never gives the bar an empty range or page.
    scrollBar->SetRange(0, std::max(column, 1));
    scrollBar->SetPageSize(std::max(column, 1));
  }
  const int32_t position = scrolls ? scrollBar->GetScrollPos() : 0;
  // Two pixels go to the side lines, plus the bar's width while it shows.
  const int32_t insideWidth = width - 2 - (scrolls ? IMScroll::kDefaultWidth : 0);
  // `inner` is never shorter than the inside, even when the lines are few.
  inner->SetRect(RECT{1, 1 - position, 1 + insideWidth, 1 - position + std::max(column, insideHeight)});
  // The inside width may just have changed, so each line is cut again from its whole text.
  for (size_t i = 0; i < items.size(); ++i) FitText(items[i], texts[i]);
  // The highlight spans the inside, which the bar may just have narrowed.
  Select(selected);
  frame->SetDirty(true);
}

void IMList::FitText(Item* item, const std::u16string& text) {
  const int32_t room = InsideWidth();
  if (item->GetPlainText() != text) item->SetText(text);
  // Before layout (no room), or when the text fits, the line keeps its whole text and its
  // rectangle is resized to it.
  if (room <= 0 || item->GetSourceRect().right - item->GetSourceRect().left <= room) {
    item->SetRect(OffsetRect(item->GetSourceRect(), item->GetRect().left, item->GetRect().top));
    return;
  }
  // The ellipsis is measured where it will stand, after the text.
  item->SetText(text + kEllipsis);
  const int32_t count = item->GetItemCount();
  const RECT dots = item->GetItemRect(count - 1);
  const int32_t dotsWidth = dots.right - dots.left;
  int32_t keep = count - 1;
  while (keep > 0 && item->GetItemRect(keep - 1).right + dotsWidth > room) --keep;
  // A pair of UTF-16 units is one character: never keep half of one.
  if (keep > 0 && item->SplitsPair(keep)) --keep;
  // With `keep` at 0 the line shows the ellipsis alone.
  item->SetText(text.substr(0, static_cast<size_t>(keep)) + kEllipsis);
  item->SetRect(OffsetRect(item->GetSourceRect(), item->GetRect().left, item->GetRect().top));
}

int32_t IMList::ColumnHeight() const {
  int32_t height = 0;
  for (const Item* item : items) height += item->GetHeight();
  return height;
}

int32_t IMList::InsideWidth() const { return inner ? inner->GetWidth() : 0; }

// Two pixels less for the top and bottom lines; before SetRect this is -2.
int32_t IMList::InsideHeight() const { return rect.bottom - rect.top - 2; }
