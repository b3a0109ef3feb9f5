#pragma once
// Turns SDL's events into the window messages the engine reads, the way a
// Windows window receives them: key messages with virtual-key codes and
// their lParam bits, one WM_CHAR per UTF-16 code unit of typed text, mouse
// messages in client pixels with the MK_ state after the event, double
// clicks in place of the second press (by the desktop's rule, not SDL's
// click count), and the window's own messages.
//
// It only converts: it owns no window and calls nothing in SDL, so every
// rule here can be checked with hand-made events.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/platform/window/Window.h"
#include "engine/platform/window/sdl/Letterbox.h"

namespace platform {

class SdlEventTranslator {
 public:
  SdlEventTranslator(int32_t clientWidth, int32_t clientHeight);

  // Starts over as for a window that has just been shown: visible, not
  // minimised, no button and no modifier held, no click to double.
  void Reset();

  // The mapping pointer positions go through. The backend replaces it
  // whenever the window's real geometry changes.
  void SetLetterbox(const Letterbox& letterbox) { letterbox_ = letterbox; }
  const Letterbox& GetLetterbox() const { return letterbox_; }

  // The Shift, Ctrl and Alt state (SDL_Keymod bits) that mouse messages and
  // typed text are judged by. Every key event brings its own; the backend
  // sets it when the window gets the keyboard back, since the keys may have
  // changed while it was away.
  void SetModifiers(uint16_t modifiers) { modifiers_ = modifiers; }

  // Appends the messages `event` stands for to `out`. Events the engine has
  // no message for add nothing.
  void Translate(const SDL_Event& event, std::vector<MSG>* out);

 private:
  void TranslateKey(const SDL_KeyboardEvent& key, std::vector<MSG>* out);
  void TranslateText(const SDL_TextInputEvent& text, std::vector<MSG>* out);
  void TranslateButton(const SDL_MouseButtonEvent& button, std::vector<MSG>* out);
  // Whether `press` completes a double click with the press before it, and
  // remembers it as the one the next press is judged against.
  bool IsDoubleClick(const SDL_MouseButtonEvent& press);
  void TranslateWheel(const SDL_MouseWheelEvent& wheel, std::vector<MSG>* out);
  void TranslateWindow(const SDL_WindowEvent& window, std::vector<MSG>* out);
  // The MK_ bits of the buttons and modifiers held now.
  uint32_t KeyStateBits() const;
  int32_t ClientLParam(int32_t windowX, int32_t windowY) const;

  int32_t clientWidth_;
  int32_t clientHeight_;
  Letterbox letterbox_;
  uint16_t modifiers_ = 0;
  uint32_t buttons_ = 0;  // MK_LBUTTON, MK_RBUTTON, MK_MBUTTON
  bool shown_ = true;
  bool minimized_ = false;

  // The press a quick second one would make a double click with; none
  // after a double click, so that a third quick press is a plain one.
  struct Press {
    uint8_t button;
    uint32_t timestamp;  // SDL's milliseconds
    int32_t x;           // window pixels
    int32_t y;
  };
  std::optional<Press> lastPress_;
};

}  // namespace platform
