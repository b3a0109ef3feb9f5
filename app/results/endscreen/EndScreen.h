#pragma once
// The end screen of a run: "ЗАДАНИЕ ВЫПОЛНЕНО", the exercise and the
// pupil, and the buttons to print or save the statistics, to try again
// and to close the program. The shell connects the buttons.

#include <string>

#include "app/pieces/ScreenText.h"

namespace shell {

struct EndScreenTexts {
  std::u16string exerciseNumber;
  std::u16string exerciseTitle;
  std::u16string pupilName;
  // The run's figures beside "Статистика:": when it started, the extra
  // calls of the instruction and how long it took.
  std::u16string runFigures;
  // Where the run's statistics are (in the class's folder, on this
  // machine until the class's folder answers, not saved and why), or
  // nothing yet.
  std::u16string runPlace;
};

struct EndScreenParts {
  IMDialogBase* screen = nullptr;
  Button* print = nullptr;
  Button* saveAs = nullptr;
  Button* retry = nullptr;
  Button* close = nullptr;
  Button* exit = nullptr;
  TextPicture* runPlace = nullptr;  // under the buttons; hidden while empty
  // Under the run's place: what Print and Save As wait for; hidden while
  // empty.
  TextPicture* sheetStatus = nullptr;
};

// Print and Save As show the pupil's earlier runs too, which may still be
// on their way from the class's folder.
inline constexpr char16_t kEarlierRunsLoadingText[] = u"Прежние результаты ещё загружаются…";
inline constexpr char16_t kEarlierRunsUnreadText[] = u"Прежние результаты прочитать не удалось.";

// Shows `text` as the run's place on the end screen's `label`; hides it
// for an empty text.
void ShowRunPlace(TextPicture* label, const std::u16string& text);
// The same for the line of what Print and Save As wait for.
void ShowSheetStatus(TextPicture* label, const std::u16string& text);

// Grey over the print and save buttons of a run without statistics.
inline constexpr uint32_t kUnavailableTint = 0xFF808080u;

// Builds the screen in layer 0 of `window`. Without statistics
// (`hasStatistics` false: the pupil gave no name) Print and Save As are
// disabled and grey for the life of the screen.
EndScreenParts BuildEndScreen(IMDialogBase* window, const EndScreenTexts& texts,
                              bool hasStatistics);

}  // namespace shell
