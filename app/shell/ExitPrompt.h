#pragma once
// The exit prompt F12 opens over whatever is on screen: the screen dimmed
// in dark blue and, in its middle, a small framed box with Retry, Close and
// Cancel. The shell connects the buttons.

#include "app/pieces/ScreenText.h"

namespace shell {

// Layer of the prompt in the root: above every screen, below the credits.
inline constexpr int32_t kExitPromptLayer = 1099;

struct ExitPromptParts {
  IMDialogBase* prompt = nullptr;  // the whole-screen container
  Button* retry = nullptr;
  Button* close = nullptr;
  Button* cancel = nullptr;
};

// Builds the prompt in `window`; it takes the mouse from everything below.
ExitPromptParts BuildExitPrompt(IMDialogBase* window);

}  // namespace shell
