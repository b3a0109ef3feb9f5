// The text edit and the edit bar on the program's own skins, driven by
// window messages through the root on the headless window, device and
// manual clock. With PESTREL_SCREENSHOTS set to a folder, the picture of
// bars with typed Russian text and a scrolled path is saved there as
// edit-bar.png.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/EditBar.h"
#include "engine/gui/MainWindow.h"
#include "engine/gui/StaticPicture.h"
#include "engine/gui/TextEdit.h"
#include "engine/platform/text/Utf.h"
#include "engine/platform/window/Messages.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/res/ResourceManager.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_program.h"

using ::testing::ElementsAre;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// One key on a text with the caret at a given place.
struct KeyCase {
  const char* name;
  std::u16string text;
  int32_t caret;
  uint32_t message;
  uint32_t wParam;
  std::u16string textAfter;
  int32_t caretAfter;
};

class TextEditTest : public HeadlessProgramTest {
 protected:
  TextEditTest() {
    window->PlaceCursor(-100, -100);  // outside the window until a test clicks
    root = CreateMainWindow(u"Игра «Пестрель»", std::nullopt, false);
    IMTextEdit::ResetDesiredColumn();  // shared by every edit of the process
    screen = new IMDialogBase(root);
    Step();
  }
  ~TextEditTest() override { delete root; }

  // Handles what is queued, then one idle pass (update, frame, timers).
  void Step() {
    while (RunMessageLoopPass(root) == LoopPass::Message) {
    }
  }
  void Post(uint32_t message, uint32_t wParam) { window->PostMessage(message, wParam, 1); }
  void Type(const std::u16string& text) {
    for (const char16_t unit : text) Post(WM_CHAR, unit);
    Step();
  }
  void Press(int32_t key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Post(WM_KEYDOWN, static_cast<uint32_t>(key));
      Post(WM_KEYUP, static_cast<uint32_t>(key));
    }
    Step();
  }
  void Click(int32_t x, int32_t y) {
    window->PlaceCursor(x, y);
    window->PostMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    window->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    window->PostMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
    Step();
  }
  // Lets the time pass, then draws what the timers changed: a pass fires
  // its timers after its frame.
  void Wait(uint32_t ms) {
    clock.Advance(ms);
    Step();
    Step();
  }
  IMEditBar* MakeBar(const RECT& r) {
    auto* bar = new IMEditBar(screen);
    bar->SetRect(r);
    Step();
    return bar;
  }
  // An edit that wraps `text` at the right edge of its item `wrapAfter`.
  IMTextEdit* MakeWrappedEdit(const std::u16string& text, int32_t wrapAfter) {
    auto* edit = new IMTextEdit(screen);
    edit->SetTextColour(kBlack);
    edit->SetText(text);  // one line first, to measure
    const int32_t width = edit->GetItemRect(wrapAfter).right;
    edit->SetRect(RECT{10, 10, 10 + width, 300});
    edit->wrap = true;
    edit->SetText(text);
    edit->SetFocus(true);
    Step();
    return edit;
  }
  static RECT CaretRect(IMTextEdit* edit) { return edit->GetCaret()->GetRect(); }
  // Runs each key on a bar holding the case's text with the caret in
  // place. After the key the caret stands at the right edge of the
  // character before it, as tall as that character.
  void RunKeyCases(const std::vector<KeyCase>& cases) {
    IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
    bar->SetFocus(true);
    IMTextEdit* edit = bar->GetTextEdit();
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(c.name);
      bar->SetText(c.text);
      edit->SetCaretPos(c.caret);
      Step();
      Post(c.message, c.wParam);
      Step();
      EXPECT_EQ(bar->GetText(), c.textAfter);
      EXPECT_EQ(edit->GetCaretPos(), c.caretAfter);
      const RECT caret = CaretRect(edit);
      const RECT before = edit->GetItemRect(c.caretAfter - 1);
      EXPECT_EQ(caret.left, edit->GetRect().left + before.right);
      if (c.caretAfter > 0) {
        EXPECT_EQ(caret.bottom - caret.top, before.bottom - before.top);
      }
    }
    bar->Close();
    Step();
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return device->PixelAt(x, y); }

  IMWindow* root = nullptr;
  IMDialogBase* screen = nullptr;
};

TEST_F(TextEditTest, TypingThreeLettersPutsTheCaretAtTheThirdsRightEdge) {
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  bar->SetFocus(true);
  Step();
  Type(u"abc");
  IMTextEdit* edit = bar->GetTextEdit();
  EXPECT_EQ(bar->GetText(), u"abc");
  EXPECT_EQ(edit->GetCaretPos(), 3);

  const RECT e = edit->GetRect();
  const RECT third = edit->GetItemRect(2);
  ASSERT_GT(third.right, edit->GetItemRect(1).right);
  EXPECT_EQ(CaretRect(edit), (RECT{e.left + third.right, e.top + third.top,
                                   e.left + third.right + 1, e.top + third.bottom}));
  // On screen: the bar is at (100, 200); the caret column is black and the
  // background right of it white.
  const RECT c = CaretRect(edit);
  const int32_t middle = 200 + (c.top + c.bottom) / 2;
  EXPECT_FALSE(edit->GetCaret()->IsHidden());
  EXPECT_EQ(Pixel(100 + c.left, middle), kBlack);
  EXPECT_EQ(Pixel(100 + c.left + 2, middle), kWhite);
}

TEST_F(TextEditTest, KeysEditAtTheCaretAndAreAbsorbedAtTheEnds) {
  const std::vector<KeyCase> cases = {
      {"backspace on empty text", u"", 0, WM_CHAR, VK_BACK, u"", 0},
      {"backspace at the start", u"abc", 0, WM_CHAR, VK_BACK, u"abc", 0},
      {"backspace in the middle", u"abc", 2, WM_CHAR, VK_BACK, u"ac", 1},
      {"backspace at the end", u"abc", 3, WM_CHAR, VK_BACK, u"ab", 2},
      {"delete at the end", u"abc", 3, WM_KEYDOWN, VK_DELETE, u"abc", 3},
      {"delete on empty text", u"", 0, WM_KEYDOWN, VK_DELETE, u"", 0},
      {"delete in the middle", u"abc", 1, WM_KEYDOWN, VK_DELETE, u"ac", 1},
      {"left at the start", u"abc", 0, WM_KEYDOWN, VK_LEFT, u"abc", 0},
      {"right at the end", u"abc", 3, WM_KEYDOWN, VK_RIGHT, u"abc", 3},
      {"left", u"abc", 2, WM_KEYDOWN, VK_LEFT, u"abc", 1},
      {"right", u"abc", 2, WM_KEYDOWN, VK_RIGHT, u"abc", 3},
      {"up on a single line", u"abc", 1, WM_KEYDOWN, VK_UP, u"abc", 1},
      {"down on a single line", u"abc", 1, WM_KEYDOWN, VK_DOWN, u"abc", 1},
      {"a letter in the middle", u"abc", 1, WM_CHAR, 'x', u"axbc", 2},
      {"a space", u"abc", 3, WM_CHAR, ' ', u"abc ", 4},
      // Keys that arrive as characters but are no text: nothing is
      // inserted and the caret does not move.
      {"tab", u"abc", 1, WM_CHAR, VK_TAB, u"abc", 1},
      {"line feed", u"abc", 1, WM_CHAR, 10, u"abc", 1},
      {"enter", u"abc", 1, WM_CHAR, VK_RETURN, u"abc", 1},
      {"esc", u"abc", 1, WM_CHAR, VK_ESCAPE, u"abc", 1},
      {"ctrl+c", u"abc", 1, WM_CHAR, 3, u"abc", 1},
      {"ctrl+backspace", u"abc", 1, WM_CHAR, 0x7F, u"abc", 1},
      {"a key up", u"abc", 1, WM_KEYUP, VK_LEFT, u"abc", 1},
      {"home (not handled)", u"abc", 1, WM_KEYDOWN, VK_HOME, u"abc", 1},
  };
  RunKeyCases(cases);
}

// A character outside the basic plane is two items, the halves of its
// surrogate pair. Guards against keys that stop, delete or step between
// the halves and leave half a character behind.
TEST_F(TextEditTest, KeysTreatASurrogatePairAsOneCharacter) {
  const std::u16string smile = u"\U0001F600";
  const std::u16string text = u"a" + smile + u"b";  // a, high, low, b
  const std::vector<KeyCase> cases = {
      {"backspace after the pair", text, 3, WM_CHAR, VK_BACK, u"ab", 1},
      {"backspace after a pair at the end", u"a" + smile, 3, WM_CHAR, VK_BACK, u"a", 1},
      {"backspace between two pairs", smile + smile, 2, WM_CHAR, VK_BACK, smile, 0},
      {"delete before the pair", text, 1, WM_KEYDOWN, VK_DELETE, u"ab", 1},
      {"delete before a pair at the start", smile + u"b", 0, WM_KEYDOWN, VK_DELETE, u"b", 0},
      {"left over the pair", text, 3, WM_KEYDOWN, VK_LEFT, text, 1},
      {"left over a pair at the start", smile + smile, 2, WM_KEYDOWN, VK_LEFT, smile + smile, 0},
      {"right over the pair", text, 1, WM_KEYDOWN, VK_RIGHT, text, 3},
      {"right over a pair at the end", u"a" + smile, 1, WM_KEYDOWN, VK_RIGHT, u"a" + smile, 3},
      {"backspace after a plain letter", text, 4, WM_CHAR, VK_BACK, u"a" + smile, 3},
      {"a letter after the pair", text, 3, WM_CHAR, 'x', u"a" + smile + u"xb", 4},
  };
  RunKeyCases(cases);
  // A caret put inside a pair from outside the keys goes to its start.
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  bar->SetText(text);
  IMTextEdit* edit = bar->GetTextEdit();
  edit->SetCaretPos(2);
  EXPECT_EQ(edit->GetCaretPos(), 1);
}

// The halves of a pair arrive as two WM_CHARs. Guards against a half
// standing alone in the text, between the two messages or for good.
TEST_F(TextEditTest, TypedSurrogateHalvesGoInOnlyAsAPair) {
  struct Message {
    uint32_t message;
    uint32_t wParam;
  };
  struct TypingCase {
    const char* name;
    std::vector<Message> messages;
    std::u16string textAfter;  // typed after "ab"
    int32_t caretAfter;
  };
  const uint32_t high = 0xD83D, low = 0xDE00;
  const std::u16string smile = u"\U0001F600";
  const std::vector<TypingCase> cases = {
      {"a pair", {{WM_CHAR, high}, {WM_CHAR, low}}, u"ab" + smile, 4},
      {"two pairs",
       {{WM_CHAR, high}, {WM_CHAR, low}, {WM_CHAR, 0xD83C}, {WM_CHAR, 0xDF88}},
       u"ab" + smile + u"\U0001F388",
       6},
      {"a first half alone", {{WM_CHAR, high}}, u"ab", 2},
      {"a second half alone", {{WM_CHAR, low}}, u"ab", 2},
      {"the halves the wrong way round", {{WM_CHAR, low}, {WM_CHAR, high}}, u"ab", 2},
      {"a first half, then a letter", {{WM_CHAR, high}, {WM_CHAR, 'x'}}, u"abx", 3},
      {"two first halves, then a second",
       {{WM_CHAR, high}, {WM_CHAR, 0xD83C}, {WM_CHAR, low}},
       u"ab\U0001F200",
       4},
      {"a first half, backspace, a second",
       {{WM_CHAR, high}, {WM_CHAR, VK_BACK}, {WM_CHAR, low}},
       u"a",
       1},
      {"a first half, a key, a second",
       {{WM_CHAR, high}, {WM_KEYDOWN, VK_LEFT}, {WM_CHAR, low}},
       u"ab",
       1},
  };
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  bar->SetFocus(true);
  IMTextEdit* edit = bar->GetTextEdit();
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    bar->SetText(u"ab");
    Step();
    for (const Message& m : c.messages) {
      Post(m.message, m.wParam);
      Step();
      // No message leaves a lone half in the text.
      const std::u16string now = bar->GetText();
      for (int32_t i = 0; i < edit->GetItemCount(); ++i) {
        const char16_t unit = now[static_cast<size_t>(i)];
        if (platform::IsHighSurrogate(unit)) {
          EXPECT_TRUE(edit->SplitsPair(i + 1)) << i;
        }
        if (platform::IsLowSurrogate(unit)) {
          EXPECT_TRUE(edit->SplitsPair(i)) << i;
        }
      }
    }
    EXPECT_EQ(bar->GetText(), c.textAfter);
    EXPECT_EQ(edit->GetCaretPos(), c.caretAfter);
  }
}

TEST_F(TextEditTest, CyrillicCharactersLandAsUtf16) {
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  bar->SetFocus(true);
  Type(u"Пестрель");
  EXPECT_EQ(bar->GetText(), u"Пестрель");
  IMTextEdit* edit = bar->GetTextEdit();
  EXPECT_EQ(edit->GetCaretPos(), 8);
  EXPECT_EQ(edit->GetItemChar(0), u'\u041F');
  // Every letter was found in the font and has a width of its own.
  for (int32_t i = 0; i < edit->GetItemCount(); ++i) {
    const RECT item = edit->GetItemRect(i);
    EXPECT_GT(item.right, item.left) << "item " << i;
  }
}

TEST_F(TextEditTest, CaretHeightComesFromTheFirstCharacterAtPositionZero) {
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  bar->SetFocus(true);
  IMTextEdit* edit = bar->GetTextEdit();
  const RECT e = edit->GetRect();

  // Empty: a space in the edit's style gives the height, and the texture
  // made to measure it is not kept.
  const int32_t emptyHeight = CaretRect(edit).bottom - CaretRect(edit).top;
  EXPECT_GT(emptyHeight, 0);
  EXPECT_EQ(engineInstance->FindTexture(u"TempSpaceBar"), engineInstance->HandleCount());

  // A single character with the caret before it: the caret keeps that
  // character's height (it must not vanish).
  Type(u"a");
  Press(VK_LEFT);
  ASSERT_EQ(edit->GetCaretPos(), 0);
  const RECT first = edit->GetItemRect(0);
  EXPECT_GT(first.bottom - first.top, 0);
  EXPECT_EQ(CaretRect(edit), (RECT{e.left, e.top, e.left + 1, e.top + first.bottom - first.top}));
  EXPECT_EQ(emptyHeight, first.bottom - first.top);
}

TEST_F(TextEditTest, VerticalMovesAimAtTheColumnOfTheLastHorizontalMove) {
  // Lines "abcdefgh ", "ab ", "abcdefgh ", "abc".
  IMTextEdit* edit = MakeWrappedEdit(u"abcdefgh ab abcdefgh abc", 8);
  ASSERT_THAT(edit->GetLineStarts(), ElementsAre(0, 9, 12, 21));
  Press(VK_RIGHT, 5);
  ASSERT_EQ(edit->GetCaretPos(), 5);
  EXPECT_EQ(IMTextEdit::GetDesiredColumn(), 5);

  struct Move {
    int32_t key;
    int32_t caretAfter;
  };
  const std::vector<Move> moves = {
      {VK_DOWN, 11},  // line 1 is shorter: its last item
      {VK_DOWN, 17},  // back at column 5
      {VK_DOWN, 23},  // the shorter last line: length - 1
      {VK_DOWN, 23},  // on the last line: nothing
      {VK_UP, 17},    //
      {VK_UP, 11},    // the shorter line again
      {VK_UP, 5},     //
      {VK_UP, 5},     // on the first line: nothing
  };
  for (const Move& m : moves) {
    Press(m.key);
    EXPECT_EQ(edit->GetCaretPos(), m.caretAfter) << (m.key == VK_UP ? "up" : "down");
    EXPECT_EQ(IMTextEdit::GetDesiredColumn(), 5);
  }
}

// Guards against Up and Down stopping between the halves of a pair when
// the column they aim at falls there.
TEST_F(TextEditTest, VerticalMovesLandingInAPairStopBeforeIt) {
  const std::u16string smile = u"\U0001F600";
  // Lines "abcdefgh ", "a?cd ", "abcdefgh ", "x?" with ? a pair.
  IMTextEdit* edit = MakeWrappedEdit(u"abcdefgh a" + smile + u"cd abcdefgh x" + smile, 8);
  ASSERT_THAT(edit->GetLineStarts(), ElementsAre(0, 9, 15, 24));
  ASSERT_TRUE(edit->SplitsPair(11));
  ASSERT_TRUE(edit->SplitsPair(26));
  struct Move {
    int32_t key;
    int32_t caretAfter;
  };
  const std::vector<Move> moves = {
      {VK_RIGHT, 1},  {VK_RIGHT, 2},  // column 2
      {VK_DOWN, 10},                  // column 2 of line 1 is inside the pair
      {VK_DOWN, 17},                  //
      {VK_DOWN, 25},                  // the last item is the pair's second half
      {VK_UP, 17},                    //
      {VK_UP, 10},                    //
      {VK_DOWN, 17},  {VK_RIGHT, 18}, {VK_RIGHT, 19}, {VK_RIGHT, 20},  // column 5
      {VK_DOWN, 25},  // the shorter last line: before its last character
      {VK_RIGHT, 27}, {VK_LEFT, 25},  {VK_LEFT, 24},
  };
  for (const Move& m : moves) {
    Press(m.key);
    EXPECT_EQ(edit->GetCaretPos(), m.caretAfter) << m.key;
  }
}

TEST_F(TextEditTest, TypingDoesNotChangeTheColumnVerticalMovesAimAt) {
  IMTextEdit* edit = MakeWrappedEdit(u"abcdefgh abcdefgh abc", 8);
  ASSERT_THAT(edit->GetLineStarts(), ElementsAre(0, 9, 18));
  Press(VK_RIGHT);
  Press(VK_DOWN, 2);
  ASSERT_EQ(edit->GetCaretPos(), 19);
  Type(u"zz");
  ASSERT_EQ(edit->GetPlainText(), u"abcdefgh abcdefgh azzbc");
  ASSERT_THAT(edit->GetLineStarts(), ElementsAre(0, 9, 18));
  ASSERT_EQ(edit->GetCaretPos(), 21);
  Press(VK_UP);
  EXPECT_EQ(edit->GetCaretPos(), 10);  // column 1, not 3 where typing ended
}

TEST_F(TextEditTest, FirstKeyMessageRecordsTheColumn) {
  IMTextEdit* edit = MakeWrappedEdit(u"abcdefgh abcdefgh abc", 8);
  edit->SetCaretPos(12);  // line 1, column 3, with no key pressed yet
  ASSERT_FALSE(IMTextEdit::GetDesiredColumn().has_value());
  Press(VK_UP);
  EXPECT_EQ(edit->GetCaretPos(), 3);
  // Every edit aims at that column until a Left or Right changes it.
  IMTextEdit* other = MakeWrappedEdit(u"abcdefgh abcdefgh abc", 8);
  other->SetCaretPos(1);
  Press(VK_DOWN);
  EXPECT_EQ(other->GetCaretPos(), 12);
}

TEST_F(TextEditTest, TypingPastTheVisibleWidthKeepsTheCaretThreePixelsInside) {
  constexpr int32_t kLeft = 100, kTop = 200, kWidth = 100;
  IMEditBar* bar = MakeBar(RECT{kLeft, kTop, kLeft + kWidth, kTop + 20});
  bar->SetFocus(true);
  IMTextEdit* edit = bar->GetTextEdit();
  bool scrolled = false;
  for (int i = 1; i <= 30; ++i) {
    SCOPED_TRACE(testing::Message() << i << " letters");
    Type(u"W");
    const RECT c = CaretRect(edit);
    // The caret stands after the last letter, wherever the edit has gone.
    EXPECT_EQ(c.left, edit->GetRect().left + edit->GetItemRect(i - 1).right);
    // Unshifted, the edit starts at 2 and the caret is one pixel wide.
    if (2 + edit->GetSourceRect().right + 1 > kWidth - 3) scrolled = true;
    if (scrolled) {
      EXPECT_EQ(c.right, kWidth - 3);
    } else {
      EXPECT_LE(c.right, kWidth - 3);
    }
  }
  ASSERT_TRUE(scrolled);
  EXPECT_LT(edit->GetRect().left, 0);
  // The frame's right line is not drawn over, and the last columns inside
  // it stay background.
  for (int32_t y = kTop + 1; y < kTop + 19; ++y) {
    EXPECT_EQ(Pixel(kLeft + kWidth - 1, y), kBlack) << y;
    EXPECT_EQ(Pixel(kLeft + kWidth - 2, y), kWhite) << y;
  }

  // Back to the start: the edit shifts right whenever the caret would leave
  // the bar on the left.
  for (int i = 0; i < 30; ++i) {
    Press(VK_LEFT);
    const RECT c = CaretRect(edit);
    EXPECT_GE(c.left, 0);
    EXPECT_LE(c.right, kWidth - 3);
  }
  EXPECT_EQ(edit->GetCaretPos(), 0);
  EXPECT_GE(edit->GetRect().left, 0);
  EXPECT_LE(edit->GetRect().left, 2);
}

TEST_F(TextEditTest, CaretBlinksOnlyWhileTheEditHasTheFocus) {
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  IMStaticPictureBase<IMTextureView>* caret = bar->GetTextEdit()->GetCaret();
  const auto hiddenEvery500ms = [&](int ticks) {
    std::vector<bool> seen;
    for (int i = 0; i < ticks; ++i) {
      Wait(IMTextEdit::kBlinkIntervalMs);
      seen.push_back(caret->IsHidden());
    }
    return seen;
  };
  EXPECT_TRUE(caret->IsHidden());
  EXPECT_THAT(hiddenEvery500ms(3), ElementsAre(true, true, true));

  // A click on the bar gives the edit the focus and shows the caret.
  Click(150, 210);
  EXPECT_TRUE(bar->GetTextEdit()->HasFocus());
  EXPECT_FALSE(caret->IsHidden());
  const RECT c = caret->GetRect();
  EXPECT_EQ(Pixel(100 + c.left, 200 + c.top + 5), kBlack);
  EXPECT_THAT(hiddenEvery500ms(3), ElementsAre(true, false, true));
  EXPECT_EQ(Pixel(100 + c.left, 200 + c.top + 5), kWhite);
  Wait(250);
  EXPECT_TRUE(caret->IsHidden());  // not before its 500 ms

  // A dialog over everything takes no focus by being shown: the caret
  // goes on blinking beneath it.
  auto* cover = new IMDialogBase(root, std::nullopt, 1099);
  cover->CreatePicture(0, 0, u"DefaultBackGround", 0);
  Step();
  EXPECT_THAT(hiddenEvery500ms(2), ElementsAre(false, true));

  // A click on the dialog, which takes no typing, leaves the focus where it
  // is; a click on a field of its own takes it away: the caret hides and
  // stays hidden.
  Click(600, 100);
  EXPECT_TRUE(bar->GetTextEdit()->HasFocus());
  auto* otherField = new IMEditBar(cover);
  otherField->SetRect(RECT{350, 290, 450, 310});
  Step();
  Wait(IMTextEdit::kBlinkIntervalMs);
  if (caret->IsHidden()) Wait(IMTextEdit::kBlinkIntervalMs);
  ASSERT_FALSE(caret->IsHidden());
  Click(400, 300);
  EXPECT_FALSE(bar->GetTextEdit()->HasFocus());
  EXPECT_TRUE(caret->IsHidden());
  EXPECT_THAT(hiddenEvery500ms(3), ElementsAre(true, true, true));
}

TEST_F(TextEditTest, ArrowKeysShowTheCaretAtOnce) {
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  bar->SetFocus(true);
  Type(u"ab");
  Wait(IMTextEdit::kBlinkIntervalMs);
  IMStaticPictureBase<IMTextureView>* caret = bar->GetTextEdit()->GetCaret();
  for (const int32_t key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
    ASSERT_TRUE(caret->IsHidden());
    Press(key);
    EXPECT_FALSE(caret->IsHidden()) << key;
    caret->Hide();
  }
}

TEST_F(TextEditTest, ClosedEditsLeaveNoTimersAndTakeTheirCaretsWithThem) {
  const size_t before = root->TimerCount();
  MakeBar(RECT{100, 200, 300, 220});
  auto* edit = new IMTextEdit(screen);
  Step();
  EXPECT_EQ(root->TimerCount(), before + 2);

  // An edit closed on its own takes its caret (a child of the screen) along.
  IMStaticPictureBase<IMTextureView>* caret = edit->GetCaret();
  const auto liveOnScreen = [&](IMControl* c) {
    for (const auto& [layer, children] : screen->GetLayers()) {
      for (IMControl* child : children) {
        if (child == c) return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(liveOnScreen(caret));
  edit->Close();
  Step();
  EXPECT_FALSE(liveOnScreen(caret));
  EXPECT_EQ(root->TimerCount(), before + 1);

  screen->Close();
  Step();
  EXPECT_EQ(root->TimerCount(), before);
  Wait(IMTextEdit::kBlinkIntervalMs * 3);  // nothing left to fire
}

TEST_F(TextEditTest, EditClosedBeforeItWentLiveIsDeletedWithItsTimer) {
  const size_t before = root->TimerCount();
  auto* edit = new IMTextEdit(screen);
  edit->Close();
  EXPECT_EQ(root->TimerCount(), before);
  Step();
  EXPECT_TRUE(screen->GetLayers().empty());
}

TEST_F(TextEditTest, KeysGoToTheBarClickedLast) {
  IMEditBar* first = MakeBar(RECT{100, 200, 300, 220});
  IMEditBar* second = MakeBar(RECT{100, 300, 300, 320});
  Type(u"x");  // no bar has the focus yet
  Click(150, 210);
  Type(u"ab");
  Click(150, 310);
  Type(u"cd");
  EXPECT_EQ(first->GetText(), u"ab");
  EXPECT_EQ(second->GetText(), u"cd");
  EXPECT_TRUE(first->GetTextEdit()->GetCaret()->IsHidden());
  EXPECT_FALSE(second->GetTextEdit()->GetCaret()->IsHidden());
  EXPECT_FALSE(first->GetTextEdit()->HasFocus());
}

TEST_F(TextEditTest, SetTextPutsTheCaretAfterTheEndInView) {
  IMEditBar* bar = MakeBar(RECT{100, 200, 300, 220});
  const std::u16string path = u"/home/ученик/Документы/Статистика учеников 2-го класса.xls";
  bar->SetText(path);
  IMTextEdit* edit = bar->GetTextEdit();
  EXPECT_EQ(edit->GetCaretPos(), static_cast<int32_t>(path.size()));
  EXPECT_EQ(CaretRect(edit).right, 200 - 3);
  // A shorter text keeps the caret within it.
  edit->SetCaretPos(10);
  edit->SetText(u"abc");
  EXPECT_EQ(edit->GetCaretPos(), 3);
}

TEST_F(TextEditTest, BarLaysOutItsFrameBackgroundAndEditAsTheStartScreenPlacesIt) {
  auto* bar = new IMEditBar(screen);
  // The start screen sizes and moves the bar through its view.
  bar->SetSize(520, 20);
  bar->SetPosition(135, 460);
  Step();
  EXPECT_EQ(bar->GetRect(), (RECT{135, 460, 655, 480}));
  EXPECT_EQ(bar->GetTextEdit()->GetRect(), (RECT{2, 1, 519, 19}));
  std::vector<RECT> pieces;
  for (const auto& [layer, children] : bar->GetLayers()) {
    for (IMControl* child : children) pieces.push_back(child->GetRect());
  }
  // Background, the edit and its caret, four corners, four borders: the
  // frame draws last.
  ASSERT_EQ(pieces.size(), 11u);
  EXPECT_EQ(pieces[0], (RECT{0, 0, 519, 19}));
  EXPECT_EQ(pieces[1], (RECT{2, 1, 519, 19}));
  EXPECT_EQ(pieces[3], (RECT{0, 0, 1, 1}));
  EXPECT_EQ(pieces[4], (RECT{519, 0, 520, 1}));
  EXPECT_EQ(pieces[5], (RECT{0, 19, 1, 20}));
  EXPECT_EQ(pieces[6], (RECT{519, 19, 520, 20}));
  EXPECT_EQ(pieces[7], (RECT{0, 1, 1, 19}));
  EXPECT_EQ(pieces[8], (RECT{1, 0, 519, 1}));
  EXPECT_EQ(pieces[9], (RECT{519, 1, 520, 19}));
  EXPECT_EQ(pieces[10], (RECT{1, 19, 519, 20}));

  // One black line all round, white inside.
  for (const int32_t x : {135, 136, 400, 653, 654}) {
    EXPECT_EQ(Pixel(x, 460), kBlack) << x;
    EXPECT_EQ(Pixel(x, 479), kBlack) << x;
  }
  for (const int32_t y : {461, 470, 478}) {
    EXPECT_EQ(Pixel(135, y), kBlack) << y;
    EXPECT_EQ(Pixel(654, y), kBlack) << y;
    EXPECT_EQ(Pixel(136, y), kWhite) << y;
    EXPECT_EQ(Pixel(653, y), kWhite) << y;
  }
}

// Every pixel of the frame is black and nothing outside the bar changes,
// whatever the bar holds. Guards against frame pieces placed a pixel off
// (a white strip inside the line, or a line doubled outside it) and
// against a text shifted left to keep the caret in view being drawn over
// the frame's left line.
TEST_F(TextEditTest, FrameIsOneUnbrokenBlackLineOverWhateverTheBarHolds) {
  screen->CreatePicture(0, 0, u"DefaultBackGround", 0);
  Step();
  struct BarCase {
    const char* name;
    RECT rect;
    std::u16string text;  // set, or typed when `typed`
    bool typed;
  };
  const std::vector<BarCase> cases = {
      {"empty, where the start screen puts it", {135, 460, 655, 480}, u"", false},
      {"empty, small and odd", {11, 43, 42, 56}, u"", false},
      {"a long path shifted left",
       {135, 500, 335, 520},
       u"/home/ученик/Документы/Статистика.xls",
       false},
      {"typed past its width, with the caret",
       {100, 100, 300, 120},
       u"Иванов Пётр, 2 «Б» класс — Ёжик",
       true},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT r = c.rect;
    // The backdrop all round the bar, taken before the bar is made.
    std::vector<uint32_t> around;
    const auto visitAround = [&](const auto& visit) {
      for (int32_t x = r.left - 1; x <= r.right; ++x) {
        visit(x, r.top - 1);
        visit(x, r.bottom);
      }
      for (int32_t y = r.top; y < r.bottom; ++y) {
        visit(r.left - 1, y);
        visit(r.right, y);
      }
    };
    visitAround([&](int32_t x, int32_t y) { around.push_back(Pixel(x, y)); });

    IMEditBar* bar = MakeBar(r);
    if (c.typed) {
      bar->SetFocus(true);
      Type(c.text);
    } else {
      bar->SetText(c.text);
      Step();
    }
    ASSERT_EQ(bar->GetText(), c.text);
    if (!c.text.empty()) {
      ASSERT_LT(bar->GetTextEdit()->GetRect().left, 0) << "shifted left";
    }

    for (int32_t x = r.left; x < r.right; ++x) {
      EXPECT_EQ(Pixel(x, r.top), kBlack) << x;
      EXPECT_EQ(Pixel(x, r.bottom - 1), kBlack) << x;
    }
    for (int32_t y = r.top; y < r.bottom; ++y) {
      EXPECT_EQ(Pixel(r.left, y), kBlack) << y;
      EXPECT_EQ(Pixel(r.right - 1, y), kBlack) << y;
    }
    size_t i = 0;
    visitAround(
        [&](int32_t x, int32_t y) { EXPECT_EQ(Pixel(x, y), around[i++]) << x << "," << y; });
    // Inside the line an empty bar is white up to the frame.
    if (c.text.empty()) {
      for (int32_t x = r.left + 1; x < r.right - 1; ++x) {
        EXPECT_EQ(Pixel(x, r.top + 1), kWhite) << x;
        EXPECT_EQ(Pixel(x, r.bottom - 2), kWhite) << x;
      }
      for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
        EXPECT_EQ(Pixel(r.left + 1, y), kWhite) << y;
        EXPECT_EQ(Pixel(r.right - 2, y), kWhite) << y;
      }
    }
    bar->Close();
    Step();
  }
}

TEST_F(TextEditTest, ScreenshotOfABarWithRussianText) {
  screen->CreatePicture(0, 0, u"DefaultBackGround", 0);
  auto* bar = new IMEditBar(screen);
  bar->SetSize(520, 20);
  bar->SetPosition(135, 460);
  bar->SetFocus(true);
  // A narrow bar given a long text shows its end.
  auto* narrow = new IMEditBar(screen);
  narrow->SetRect(RECT{135, 500, 335, 520});
  narrow->SetText(u"/home/ученик/Документы/Статистика.xls");
  Step();
  Type(u"Иванов Пётр, 2 «Б» класс — Ёжик");
  IMTextEdit* edit = bar->GetTextEdit();
  EXPECT_TRUE(golden::MatchesReference("edit-bar.png", *device));
  // The text is inked black within the edit, glyphs in the bar's interior.
  const RECT text = edit->GetSourceRect();
  int inked = 0;
  for (int32_t y = 461; y < 479; ++y) {
    for (int32_t x = 137; x < 137 + text.right; ++x) {
      if (Pixel(x, y) == kBlack) ++inked;
    }
  }
  EXPECT_GT(inked, 100);
  const RECT c = CaretRect(edit);
  for (int32_t y = 460 + c.top; y < 460 + c.bottom && y < 479; ++y) {
    EXPECT_EQ(Pixel(135 + c.left, y), kBlack) << y;
  }
}

}  // namespace
