// The program a pupil runs: the colouring book on the series' shell, from
// the start screen to the end screen.

#include <cstdio>

#include "app/game/App.h"
#include "app/shell/SingleInstance.h"

int main() {
  const std::u16string title = u"Игра «Пестрель»";
  // Before the window, and before the workbook is read.
  const shell::SingleInstanceLock lock(title);
  if (lock.HeldElsewhere()) {
    std::fprintf(stderr, "pestrel: the program is already running; this copy stops.\n");
    return 0;
  }
  if (!lock.Problem().empty()) {
    std::fprintf(stderr, "pestrel: no one-copy lock at %s (%s); this copy runs without it.\n",
                 lock.Path().c_str(), lock.Problem().c_str());
  }
  App* app = IMApp<App>::Instance(title, false);
  app->ShowStartScreen();
  RunMessageLoop(app->Window());
  IMApp<App>::Release();
  return 0;
}
