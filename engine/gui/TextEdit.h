#pragma once
// IMTextEdit, the program's text-entry control: a text picture that takes
// the keyboard focus, inserts typed characters at a caret, deletes with
// Backspace and Delete, and moves the caret with the four arrow keys over
// the lines its text view has laid out.
//
// The caret is a picture of its own, a one-pixel bar of "EditBarKaretka",
// created in the edit's parent (not in the edit) so that it draws over the
// text and is placed in the same coordinates as the edit. It is hidden
// until the edit gains the focus, blinks every 500 ms while the edit has
// the focus, shows at once on every arrow key, and hides when the focus
// goes.
//
// The edit changes its text only through InsertText and DeleteText (and
// SetText below); the caret stands before item `caretPos`, always within
// 0 ... text length and never between the two halves of a surrogate pair:
// a character outside the basic plane is one character to every key.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/gui/StaticPicture.h"
#include "engine/render/TextView.h"
#include "engine/render/TextureView.h"

class IMWindow;

class IMTextEdit : public IMStaticPictureBase<IMTextView> {
 public:
  static constexpr uint32_t kBlinkIntervalMs = 500;

  // Builds the edit in layer 0 of `parent`, its hidden caret beside it in
  // the parent, and its blink timer on the main window (none when there is
  // no main window).
  explicit IMTextEdit(IMDialogBase* parent);
  // Removes the blink timer. The caret is the parent's child and goes with
  // the parent (or with Destroy).
  ~IMTextEdit() override;

  // The caret follows the edit when the edit moves or changes size.
  void SetRect(const RECT& r) override;
  // Destroys the caret with the edit and stops the blinking at once.
  void Destroy() override;

  // caretPos := position clamped to 0 ... text length, and moved back to
  // the start of a surrogate pair it would split; then PlaceCaret.
  void SetCaretPos(int32_t position);
  int32_t GetCaretPos() const { return caretPos; }
  // Sizes the caret to the height of the character before it (of the first
  // character at position 0, of a space in the current style when the text
  // is empty) and stands it at that character's right edge.
  void PlaceCaret();
  // The caret's index within its line: caretPos minus the first item of
  // the line that holds it.
  int32_t GetCaretColumn() const;
  // Replaces the text; the caret keeps its position where the new text is
  // long enough, else it goes to the end. A half typed before is dropped.
  void SetText(const std::u16string& text);

  // Connected to the edit's own KeyMessage. WM_CHAR: Backspace deletes the
  // character before the caret; a printable character is inserted at the
  // caret; other characters (Tab, line feed, Enter, Esc, control
  // characters) change nothing. A character outside the basic plane comes
  // as two WM_CHARs, one per half of its surrogate pair: the first half
  // waits for the second and both go in together; a half without its
  // partner is dropped. WM_KEYDOWN: Left and Right move the caret
  // by one and record its column for vertical moves; Up and Down move to
  // the recorded column of the line above or below (or to the nearest item
  // of a shorter line); Delete removes the character after the caret. Keys
  // at the ends of the text are absorbed. Returns 0.
  virtual long OnKeyMessage(const IMKeyboardEvent& e);

  IMStaticPictureBase<IMTextureView>* GetCaret() const { return caret; }

  bool TakesTyping() const override { return !IsDestroyed(); }

  // The column vertical moves aim at, shared by every text edit: recorded
  // at the first key message any edit receives and after every Left and
  // Right. Reset forgets it, so the next key message records it afresh.
  static std::optional<int32_t> GetDesiredColumn() { return desiredColumn; }
  static void ResetDesiredColumn() { desiredColumn.reset(); }

 private:
  long Blink(const IMEvent& e);
  long PlaceCaretSlot(const IMEvent&) {
    PlaceCaret();
    return 0;
  }
  int32_t CaretHeight();
  // The positions one character before and after `position`: a surrogate
  // pair counts as one character.
  int32_t PreviousCharacter(int32_t position) const;
  int32_t NextCharacter(int32_t position) const;
  // The text a WM_CHAR adds, once any surrogate half it completes is put
  // in front of it; empty while a first half waits for its second.
  std::u16string TypedText(const IMKeyboardEvent& e);
  // The index into the line starts of the line that holds the caret.
  size_t CaretLine() const;
  void MoveUp();
  void MoveDown();
  void ShowCaret();
  void RemoveBlinkTimer();

  int32_t caretPos = 0;
  char16_t heldHighSurrogate = 0;  // a first half typed, waiting for its second
  uint32_t blinkTimer = 0;
  IMStaticPictureBase<IMTextureView>* caret = nullptr;

  static std::optional<int32_t> desiredColumn;
};
