#pragma once
// The start screen: the resource, the course and the exercise (number,
// title and a scrolling description), the pupil's name, the keys, Start
// and Exit. The shell connects the buttons and the Enter key.

#include <cstdint>
#include <string>

#include "app/pieces/ScreenText.h"
#include "engine/gui/EditBar.h"
#include "engine/gui/Scroll.h"

namespace shell {

struct ExerciseTexts {
  std::u16string number;
  std::u16string title;
  std::u16string description;
};

// The description's window on the screen, and the tallest text that fits
// it without scrolling.
inline constexpr RECT kDescriptionBox{119, 187, 119 + 593, 187 + 236};
inline constexpr RECT kDescriptionScrollBar{712, 187, 726, 427};

struct DescriptionBox {
  IMDialogBase* outer = nullptr;  // the visible window, clipping the text
  IMDialogBase* inner = nullptr;  // the text's own container, moved by the bar
  TextPicture* text = nullptr;
  IMScroll* scrollBar = nullptr;
};

struct StartScreenParts {
  IMDialogBase* screen = nullptr;
  DescriptionBox description;
  IMEditBar* nameField = nullptr;  // holds the keyboard focus
  Button* start = nullptr;
  Button* exit = nullptr;
  Button* options = nullptr;  // only when asked for
};

StartScreenParts BuildStartScreen(IMDialogBase* window, const ExerciseTexts& texts,
                                  bool withOptions);

// Sizes the text's container for a text `textHeight` pixels high and sets
// the scroll bar up for it: hidden when the text fits the box, otherwise
// ranging over the text's height a box's height at a time.
void FitDescription(const DescriptionBox& box, int32_t textHeight);

}  // namespace shell
