/*
 * Fills a container with the help page and closes it on a timer after kHelpPageMs; the timer is
 * removed whichever comes first, its firing or an earlier close.
 */
#include "app/shell/HelpPage.h"

#include "app/pieces/ScreenText.h"

namespace shell {

void ShowHelpPage(IMWindow* window, IMDialogBase* container) {
  AddBackground(container);
  AddCentredText(container, 20, u"ВАНТО", 18);
  AddCentredText(container, 100, u"Справка", 24);

  const uint32_t timer = window->AddTimer(kHelpPageMs);
  window->ConnectTimer(timer, TrackControl<IMEvent>(container, [window, timer, container](
                                                                    const IMEvent&) {
                         window->RemoveTimer(timer);
                         container->Close();
                         return 0L;
                       }));
  // Without this, a page closed before the timer fires would leave its timer registered.
  container->ConnectClosing([window, timer](const IMEvent&) {
    window->RemoveTimer(timer);
    return 0L;
  });
}

}  // namespace shell
