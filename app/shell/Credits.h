#pragma once
// The credits screen Ctrl+I opens from anywhere: who made the course and
// the program, and with what.

#include "app/pieces/ScreenText.h"

namespace shell {

// Layer of the credits in the root: above everything, the exit prompt too.
inline constexpr int32_t kCreditsLayer = 9999;

struct CreditsParts {
  IMDialogBase* screen = nullptr;
  Button* exit = nullptr;
};

// Builds the credits over the whole of `window`; the shell connects the
// exit button.
CreditsParts BuildCredits(IMDialogBase* window);

}  // namespace shell
