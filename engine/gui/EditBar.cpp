#include "engine/gui/EditBar.h"

#include "engine/gui/StaticPicture.h"

namespace {
constexpr char16_t kBackground[] = u"EditBarBackGround";
constexpr char16_t kLine[] = u"EditBarKaretka";  // one black column, stretched
constexpr uint32_t kTextColour = 0xFF000000u;
constexpr int32_t kCaretMargin = 3;  // pixels between the caret and the bar's right edge
}  // namespace

IMEditBar::IMEditBar(IMDialogBase* parent) : IMDialogBase(parent) {
  // Creation order is drawing order: the text over the background, the
  // edit's caret over the text, and the frame over all of them. A text
  // shifted left to keep the caret in view starts left of the bar; the
  // frame drawn last cuts it off at the frame's inner edge instead of
  // letting it run over the frame's left line.
  background = CreatePicture(0, 0, kBackground, 0);
  textEdit = new IMTextEdit(this);
  for (auto& corner : corners) {
    corner = CreatePicture(0, 0, kLine, 0);
    corner->SetSize(1, 1);
  }
  for (auto& border : borders) border = CreatePicture(0, 0, kLine, 0);

  IMTextEdit* edit = textEdit;
  ConnectFocusGained(TrackControl<IMEvent>(edit, [edit](const IMEvent&) {
    edit->SetFocus(true);
    return 0L;
  }));
  ConnectFocusLost(TrackControl<IMEvent>(edit, [edit](const IMEvent&) {
    edit->SetFocus(false);
    return 0L;
  }));
  textEdit->SetTextColour(kTextColour);
  // After the edit's own key handler, so the caret has been placed.
  textEdit->ConnectKeyMessage(
      boost::bind(&IMEditBar::ScrollAfterKey, this, boost::placeholders::_1));
  Layout();
}

void IMEditBar::SetRect(const RECT& r) {
  IMDialogBase::SetRect(r);
  Layout();
}

void IMEditBar::Layout() {
  // Construction lays the bar out before every piece exists.
  if (!borders.back()) return;
  const RECT r = GetRect();
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;

  corners[0]->SetPosition(0, 0);
  corners[1]->SetPosition(w - 1, 0);
  corners[2]->SetPosition(0, h - 1);
  corners[3]->SetPosition(w - 1, h - 1);

  borders[0]->SetRect(RECT{0, 1, 1, h - 1});
  borders[1]->SetRect(RECT{1, 0, w - 1, 1});
  borders[2]->SetRect(RECT{w - 1, 1, w, h - 1});
  borders[3]->SetRect(RECT{1, h - 1, w - 1, h});

  background->SetRect(RECT{0, 0, w - 1, h - 1});
  textEdit->SetRect(RECT{2, 1, w - 1, h - 1});
  ScrollToCaret();
}

std::u16string IMEditBar::GetText() const { return textEdit->GetPlainText(); }

void IMEditBar::SetText(const std::u16string& text) {
  textEdit->SetText(text);
  textEdit->SetCaretPos(textEdit->GetItemCount());
  ScrollToCaret();
}

void IMEditBar::ScrollToCaret() {
  IMStaticPictureBase<IMTextureView>* caret = textEdit->GetCaret();
  if (!caret) return;
  const RECT c = caret->GetRect();
  const int32_t w = GetWidth();
  // Moving the edit moves its caret with it.
  if (c.right > w - kCaretMargin) {
    const POINT at = textEdit->GetPosition();
    textEdit->SetPosition(at.x + (w - kCaretMargin) - c.right, at.y);
    // Wide enough to hold the text up to where the caret was, so the
    // edit's own clip never cuts the visible end of the text.
    const RECT e = textEdit->GetRect();
    if (c.right > e.right) textEdit->SetRect(RECT{e.left, e.top, c.right, e.bottom});
  }
  if (c.left < 0) {
    const POINT at = textEdit->GetPosition();
    textEdit->SetPosition(at.x - c.left + 2, at.y);
  }
  const RECT text = textEdit->GetSourceRect();
  SetSourceRect(RECT{text.left, text.top, text.right + 6, text.bottom + 2});
}
