#pragma once
// The end screen of a run: "ЗАДАНИЕ ВЫПОЛНЕНО", the exercise and the
// pupil, and the buttons to print or save the statistics, to try again
// and to close the program. The shell connects the buttons.

#include <string>

#include "app/ShellText.h"

namespace shell {

struct EndScreenTexts {
  std::u16string exerciseNumber;
  std::u16string exerciseTitle;
  std::u16string pupilName;
  // The run's figures beside "Статистика:": when it started, the extra
  // calls of the instruction and how long it took.
  std::u16string runFigures;
  // Why the statistics could not be saved, or nothing.
  std::u16string saveProblem;
};

struct EndScreenParts {
  IMDialogBase* screen = nullptr;
  Button* print = nullptr;
  Button* saveAs = nullptr;
  Button* retry = nullptr;
  Button* close = nullptr;
  Button* exit = nullptr;
};

// Grey over the print and save buttons of a run without statistics.
inline constexpr uint32_t kUnavailableTint = 0xFF808080u;

// Builds the screen in layer 0 of `window`. Without statistics
// (`hasStatistics` false: the pupil gave no name) Print and Save As are
// disabled and grey for the life of the screen.
EndScreenParts BuildEndScreen(IMDialogBase* window, const EndScreenTexts& texts,
                              bool hasStatistics);

}  // namespace shell
