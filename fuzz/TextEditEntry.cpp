// Keyboard messages into text edits, as a pupil types a name: an edit bar
// (the start screen's one-line field) and a wrapping edit of several lines
// on a screen of their own, beside a description box and a scroll bar that
// take no typing, the bytes read as a script of characters, keys, clicks,
// programmatic texts and time passing. The script may begin before the
// screen's first pass, and Esc closes the screen from its own key handler
// while more input waits behind it, as the start screen's Enter does.
// After every pass of the main loop each caret stands inside its text, the
// bar's caret inside the bar, and the focus on one of the two edits.

#include <string>

#include "engine/gui/DialogBase.h"
#include "engine/gui/EditBar.h"
#include "engine/gui/Scroll.h"
#include "engine/gui/TextEdit.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/window/VirtualKeys.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/HeadlessProgram.h"
#include "fuzz/Require.h"

namespace fuzz {

namespace {

constexpr RECT kBarRect{300, 250, 500, 270};
constexpr RECT kEditRect{100, 320, 260, 560};
constexpr RECT kBoxRect{300, 320, 560, 560};
constexpr RECT kScrollRect{560, 320, 576, 560};
// Keeps a run quick: each pass draws a frame.
constexpr int kMaxSteps = 160;
constexpr int kMaxPasses = 8;

// The keys a pupil has, and a few that the edit must simply ignore.
constexpr int32_t kKeys[] = {VK_LEFT,  VK_RIGHT,  VK_UP,    VK_DOWN,  VK_DELETE, VK_BACK,
                             VK_HOME,  VK_END,    VK_RETURN, VK_TAB,  VK_ESCAPE, VK_SHIFT,
                             VK_SPACE, VK_F1,     VK_F12,    VK_PRIOR, VK_NEXT,  VK_INSERT};

class Script {
 public:
  explicit Script(Bytes bytes) : bytes_(bytes) {}
  bool Done() const { return at_ >= bytes_.size(); }
  uint8_t Byte() { return Done() ? 0 : bytes_[at_++]; }
  char16_t Unit() {
    const uint8_t low = Byte();
    return static_cast<char16_t>(low | Byte() << 8);
  }

 private:
  Bytes bytes_;
  size_t at_ = 0;
};

// A character a pupil might type: printable ASCII, or a Cyrillic letter.
char16_t Typed(uint8_t b) {
  if (b < 0x5F) return static_cast<char16_t>(0x20 + b);
  if (b < 0x5F + 0x40) return static_cast<char16_t>(0x0410 + (b - 0x5F));  // А ... я
  return b % 2 ? u'ё' : u'Ё';
}

void CheckCaret(const IMTextEdit* edit) {
  Require(edit->GetCaretPos() >= 0 && edit->GetCaretPos() <= edit->GetItemCount(),
          "the caret stands inside its text");
}

}  // namespace

void TextEditKeys(Bytes bytes) {
  const HeadlessProgram& program = TheHeadlessProgram();
  IMTextEdit::ResetDesiredColumn();  // shared by every edit: each run starts afresh
  Script script(bytes);
  auto* screen = new IMDialogBase(program.root);
  auto* bar = new IMEditBar(screen);
  bar->SetRect(kBarRect);
  auto* edit = new IMTextEdit(screen);
  edit->SetTextColour(0xFF000000u);
  edit->SetRect(kEditRect);
  edit->wrap = true;
  auto* box = CreateDialog(screen, kBoxRect.left, kBoxRect.top, kBoxRect.right - kBoxRect.left,
                           kBoxRect.bottom - kBoxRect.top, 0);
  box->CreateTextPicture(0, 0, u"Раскрась картинку", 0);
  auto* scroll = new IMScroll(screen, kScrollRect);
  scroll->SetRange(0, 1000);
  bar->SetFocus(true);
  bool closed = false;
  screen->ConnectKeyMessage([&closed, screen](const IMKeyboardEvent& e) {
    if (e.Is(WM_KEYDOWN) && e.wParam == static_cast<uint32_t>(VK_ESCAPE) && !closed) {
      closed = true;
      screen->Close();
    }
    return 0L;
  });
  // Half the scripts start typing before the screen has become live.
  if (script.Byte() & 1) program.Step();

  const auto post = [&](uint32_t message, uint32_t wParam, int32_t lParam = 1) {
    program.window.PostMessage(message, wParam, lParam);
  };
  const auto click = [&](const RECT& r) {
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    program.window.PlaceCursor(x, y);
    post(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    post(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    post(WM_LBUTTONUP, 0, MakeLParam(x, y));
  };
  int passes = 0;
  const auto pass = [&] {
    program.Step();
    ++passes;
    // A closed screen has gone with its controls at this pass's flush.
    if (closed) return;
    CheckCaret(bar->GetTextEdit());
    CheckCaret(edit);
    if (bar->GetTextEdit()->HasFocus()) {
      const RECT caret = bar->GetTextEdit()->GetCaret()->GetRect();
      Require(caret.left >= 0 && caret.right <= bar->GetWidth() - 3,
              "the bar keeps its caret in view");
    }
    Require(bar->GetTextEdit()->HasFocus() || edit->HasFocus(),
            "a click on what takes no typing leaves the focus on an edit");
    Require(!box->HasFocus() && !scroll->HasFocus(), "the box and the bar never take the focus");
  };

  const RECT clickable[] = {kBarRect, kEditRect, kBoxRect, kScrollRect};
  click(kBarRect);
  for (int step = 0; step < kMaxSteps && passes < kMaxPasses && !script.Done() && !closed;
       ++step) {
    const uint8_t op = script.Byte();
    switch (op % 8) {
      case 0:
      case 1:
        post(WM_CHAR, Typed(script.Byte()));
        break;
      case 2:
        post(WM_CHAR, script.Unit());  // any UTF-16 unit: controls, surrogates, NUL
        break;
      case 3: {
        const uint8_t k = script.Byte();
        const int32_t key = k < 200 ? kKeys[k % std::size(kKeys)] : k;
        post(WM_KEYDOWN, static_cast<uint32_t>(key));
        if (op & 0x80) post(WM_KEYUP, static_cast<uint32_t>(key));
        break;
      }
      case 4:
        post(WM_CHAR, 8);  // Backspace
        break;
      case 5:
        click(clickable[(op >> 4) % std::size(clickable)]);
        break;
      case 6: {
        std::u16string text;
        for (uint8_t n = script.Byte() % 40; n > 0; --n) text += Typed(script.Byte());
        if (op & 0x80) {
          bar->SetText(text);
        } else {
          edit->SetText(text);
        }
        break;
      }
      default:
        // Time passes (the caret blinks), then a pass.
        program.clock.Advance(script.Byte() * 10u);
        pass();
        break;
    }
  }
  pass();
  if (!closed) screen->Close();
  program.Step();
}

}  // namespace fuzz
