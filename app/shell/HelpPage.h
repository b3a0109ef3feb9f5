#pragma once
// The series' default instruction: a "Справка" page that closes itself
// after five seconds. An exercise with an instruction of its own never
// shows it.

#include <cstdint>

#include "engine/gui/MainWindow.h"

namespace shell {

inline constexpr uint32_t kHelpPageMs = 5000;

// Lays the page out in `container` and closes the container after five
// seconds. The timer goes with the page: it is removed when it fires and
// when the page is closed before.
void ShowHelpPage(IMWindow* window, IMDialogBase* container);

}  // namespace shell
