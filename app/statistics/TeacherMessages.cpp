#include "app/statistics/TeacherMessages.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace statistics {

namespace {

constexpr char kWindowTitle[] = "Статистика упражнений ВАНТО";

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace

bool TeacherMessages::WindowsByDefault() { return HasDisplay() && ::isatty(STDERR_FILENO) == 0; }

void TeacherMessages::Tell(const std::string& text, bool error) const {
  std::fprintf(stderr, "pestrel-statistics: %s\n", text.c_str());
  std::fflush(stderr);
  // SDL shows a message box before (and without) its own initialisation;
  // with no display to open it fails at once rather than waiting.
  if (!windows_ || !HasDisplay()) return;
  if (SDL_ShowSimpleMessageBox(error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION,
                               kWindowTitle, text.c_str(), nullptr) != 0) {
    std::fprintf(stderr, "pestrel-statistics: no window for this message: %s\n", SDL_GetError());
  }
}

}  // namespace statistics
