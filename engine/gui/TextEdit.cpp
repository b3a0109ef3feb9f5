#include "engine/gui/TextEdit.h"

#include <algorithm>
#include <utility>

#include "engine/gui/DialogBase.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/text/Utf.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/res/ResourceManager.h"

std::optional<int32_t> IMTextEdit::desiredColumn;

namespace {
// Text a key may insert: one character that is not a control character.
// Ctrl with a letter types control characters, and a name or a path with
// one in it could not be written to the statistics document.
bool IsTypedText(const std::u16string& text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char16_t unit) {
    return unit < 0x20 || unit == 0x7F;
  });
}
}  // namespace

IMTextEdit::IMTextEdit(IMDialogBase* parent) : IMStaticPictureBase<IMTextView>(parent, 0) {
  canFocus = true;
  ConnectKeyMessage(boost::bind(&IMTextEdit::OnKeyMessage, this, boost::placeholders::_1));

  if (parent) {
    // In the parent, after the edit, so that it draws over the text.
    caret = new IMStaticPictureBase<IMTextureView>(parent, 0);
    caret->SetTexture(u"EditBarKaretka");
    caret->Hide();
    IMStaticPictureBase<IMTextureView>* bar = caret;
    ConnectFocusGained(TrackControl<IMEvent>(bar, [bar](const IMEvent&) {
      bar->Show();
      return 0L;
    }));
    ConnectFocusLost(TrackControl<IMEvent>(bar, [bar](const IMEvent&) {
      bar->Hide();
      return 0L;
    }));
  }
  ConnectInvalidated(boost::bind(&IMTextEdit::PlaceCaretSlot, this, boost::placeholders::_1));

  if (IMWindow* window = GetWindow()) {
    blinkTimer = window->AddTimer(kBlinkIntervalMs);
    window->ConnectTimer(blinkTimer,
                         boost::bind(&IMTextEdit::Blink, this, boost::placeholders::_1));
  }
}

IMTextEdit::~IMTextEdit() { RemoveBlinkTimer(); }

void IMTextEdit::RemoveBlinkTimer() {
  // The parent chain leads to the window that made the timer, the only one
  // that knows its id.
  if (blinkTimer != 0) {
    if (IMWindow* window = GetWindow()) window->RemoveTimer(blinkTimer);
  }
  blinkTimer = 0;
}

void IMTextEdit::SetRect(const RECT& r) {
  IMStaticPictureBase<IMTextView>::SetRect(r);
  PlaceCaret();
}

void IMTextEdit::Destroy() {
  RemoveBlinkTimer();
  if (IMStaticPictureBase<IMTextureView>* bar = caret) {
    caret = nullptr;
    bar->Destroy();
  }
  IMStaticPictureBase<IMTextView>::Destroy();  // may delete this edit
}

void IMTextEdit::SetCaretPos(int32_t position) {
  caretPos = std::clamp(position, 0, GetItemCount());
  // Up and Down aim at a column of items, which may fall inside a pair.
  if (SplitsPair(caretPos)) --caretPos;
  PlaceCaret();
}

int32_t IMTextEdit::PreviousCharacter(int32_t position) const {
  return SplitsPair(position - 1) ? position - 2 : position - 1;
}

int32_t IMTextEdit::NextCharacter(int32_t position) const {
  return SplitsPair(position + 1) ? position + 2 : position + 1;
}

int32_t IMTextEdit::CaretHeight() {
  if (GetItemCount() > 0) {
    const RECT item = GetItemRect(caretPos > 0 ? caretPos - 1 : 0);
    return item.bottom - item.top;
  }
  // An empty text has no character to measure: a space in the current
  // style gives the height a first character would have.
  IMResourceManager* engine = engineInstance;
  if (!engine) return 0;
  const uint32_t space = engine->CreateTextTexture(u"TempSpaceBar", u' ', nullptr, colour, height,
                                                   fontName, italic, bold, underline, background);
  if (space == engine->HandleCount()) return 0;
  const RECT image = engine->Entry(space)->imageRect;
  engine->ReleaseTexture(space);
  return image.bottom - image.top;
}

void IMTextEdit::PlaceCaret() {
  if (!caret) return;
  const RECT r = GetRect();
  // At position 0 there is no character before the caret: the zero
  // rectangle puts it at the edit's top-left corner.
  const RECT before = GetItemRect(caretPos - 1);
  caret->SetSize(1, CaretHeight());
  caret->SetPosition(r.left + before.right, r.top + before.top);
}

size_t IMTextEdit::CaretLine() const {
  const std::vector<int32_t>& starts = GetLineStarts();
  const auto after = std::upper_bound(starts.begin(), starts.end(), caretPos);
  return after == starts.begin() ? 0 : static_cast<size_t>(after - starts.begin()) - 1;
}

int32_t IMTextEdit::GetCaretColumn() const {
  const std::vector<int32_t>& starts = GetLineStarts();
  return starts.empty() ? caretPos : caretPos - starts[CaretLine()];
}

void IMTextEdit::SetText(const std::u16string& text) {
  heldHighSurrogate = 0;  // its second half would join a text it was not typed into
  IMTextView::SetText(text);
  SetCaretPos(caretPos);
}

void IMTextEdit::ShowCaret() {
  if (caret && caret->IsHidden()) caret->Show();
}

void IMTextEdit::MoveUp() {
  const std::vector<int32_t>& starts = GetLineStarts();
  const size_t line = CaretLine();
  if (starts.size() < 2 || line == 0) return;
  const int32_t target = starts[line - 1] + desiredColumn.value_or(0);
  // A line above too short for the column: its last item.
  SetCaretPos(target < starts[line] ? target : starts[line] - 1);
}

void IMTextEdit::MoveDown() {
  const std::vector<int32_t>& starts = GetLineStarts();
  const size_t line = CaretLine();
  if (starts.size() < 2 || line + 1 >= starts.size()) return;
  const size_t next = line + 1;
  const int32_t target = starts[next] + desiredColumn.value_or(0);
  const int32_t lastItem = GetItemCount() - 1;
  if (lastItem < target) {
    SetCaretPos(lastItem);
  } else if (next + 1 < starts.size() && starts[next + 1] < target) {
    SetCaretPos(starts[next + 1] - 1);
  } else {
    SetCaretPos(target);
  }
}

std::u16string IMTextEdit::TypedText(const IMKeyboardEvent& e) {
  std::u16string text = e.GetText();
  const char16_t held = std::exchange(heldHighSurrogate, 0);
  if (text.size() != 1) return text;
  if (platform::IsHighSurrogate(text[0])) {
    heldHighSurrogate = text[0];
    return {};
  }
  if (platform::IsLowSurrogate(text[0])) {
    return held != 0 ? std::u16string{held, text[0]} : std::u16string();
  }
  return text;
}

long IMTextEdit::OnKeyMessage(const IMKeyboardEvent& e) {
  if (e.IsMessage(WM_CHAR)) {
    // Every character but the second half of a pair drops a held first half.
    const std::u16string text = TypedText(e);
    if (e.wParam == static_cast<uint32_t>(VK_BACK)) {
      if (caretPos > 0) {
        const int32_t previous = PreviousCharacter(caretPos);
        DeleteText(previous, caretPos - previous);
        SetCaretPos(previous);
      }
    } else if (IsTypedText(text)) {
      InsertText(caretPos, text);
      SetCaretPos(caretPos + static_cast<int32_t>(text.size()));
    }
  }
  if (!desiredColumn) desiredColumn = GetCaretColumn();
  if (e.IsMessage(WM_KEYDOWN)) {
    heldHighSurrogate = 0;  // a half never waits across a key
    switch (static_cast<int32_t>(e.wParam)) {
      case VK_LEFT:
        ShowCaret();
        SetCaretPos(PreviousCharacter(caretPos));
        desiredColumn = GetCaretColumn();
        break;
      case VK_RIGHT:
        ShowCaret();
        SetCaretPos(NextCharacter(caretPos));
        desiredColumn = GetCaretColumn();
        break;
      case VK_UP:
        ShowCaret();
        MoveUp();
        break;
      case VK_DOWN:
        ShowCaret();
        MoveDown();
        break;
      case VK_DELETE:
        if (caretPos < GetItemCount()) DeleteText(caretPos, NextCharacter(caretPos) - caretPos);
        break;
      default:
        break;
    }
  }
  SetDirty(true);  // places the caret again through Invalidated
  return 0;
}

long IMTextEdit::Blink(const IMEvent&) {
  if (!caret) return 0;
  if (HasFocus()) {
    if (caret->IsHidden()) {
      caret->Show();
    } else {
      caret->Hide();
    }
  } else if (!caret->IsHidden()) {
    caret->Hide();
  }
  return 0;
}
