#include "engine/gui/List.h"

namespace {
constexpr uint32_t kUntinted = 0xFFFFFFFFu;
constexpr uint32_t kItemTextColour = 0xFF000000u;  // opaque black

void PlaceAt(IMControl* piece, int32_t x, int32_t y, int32_t width, int32_t height) {
  piece->SetRect(RECT{x, y, x + width, y + height});
}
}  // namespace

IMList::IMList(IMDialogBase* parent) : IMViewControl<IMEmptyView>(parent, 0) {
  frame = new IMDialogBase(parent, std::nullopt, 0);
  ground = frame->CreatePicture(0, 0, u"EditBarBackGround", 0, kUntinted);
  inner = CreateDialog(frame, 0, 0, 0, 0, 0);
  topLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  bottomLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  leftLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  rightLine = frame->CreatePicture(0, 0, u"EditBarKaretka", 0);
  highlight = inner->CreatePicture(0, 0, u"SelectionMask", 0);
  highlight->Hide();
}

void IMList::SetRect(const RECT& r) {
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  IMViewControl<IMEmptyView>::SetRect(r);
  frame->SetRect(r);
  const RECT inside{1, 1, width - 1, height - 1};
  inner->SetRect(inside);
  ground->SetRect(inside);
  PlaceAt(leftLine, 0, 0, 1, height);
  PlaceAt(topLine, 0, 0, width, 1);
  PlaceAt(bottomLine, 0, height - 1, width, 1);
  PlaceAt(rightLine, width - 1, 0, 1, height);
}

void IMList::Destroy() {
  // Every pointer into the frame dies with it.
  IMDialogBase* pieces = frame;
  frame = inner = nullptr;
  ground = topLine = bottomLine = leftLine = rightLine = highlight = nullptr;
  items.clear();
  selected = nullptr;
  if (pieces) pieces->Close();
  IMViewControl<IMEmptyView>::Destroy();
}

IMList::Item* IMList::AddItem(const std::u16string& text) {
  if (!inner) return nullptr;
  int32_t y = 0;
  for (const Item* item : items) y += item->GetHeight();
  Item* item = inner->CreateTextPicture(0, y, text, 0);
  item->SetTextColour(kItemTextColour);
  item->ConnectClicked(boost::bind(&IMList::OnItemClicked, this, boost::placeholders::_1));
  items.push_back(item);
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
  r.bottom += 1;
  highlight->SetRect(r);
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
