#pragma once
// The pictures of the mouse instruction and of the instruction's end, as
// the program carries them by name:
//
//   KEYBOARDPIC  524 x 230  a keyboard on a cloud of wood with an orange rim
//   KEYSPACE     112 x 14   the plain yellow bar laid over its space bar
//   MOUSE        246 x 246  a hand on a mouse on a round wooden ground
//   MOUSE_M ...  46 x 79    the small hand on a mouse, one part lit
//   CURSOR       12 x 21    the arrow pointer, its tip at the top-left pixel
//
// Sizes and places are in screen pixels; under picture::SetRenderScale the
// same shapes come out that many times larger, for larger screens.

#include "tools/picture/Image.h"

namespace instruction {

using picture::Image;

// Where the space bar lies in the keyboard picture. The program shows the
// keyboard at (107, 347) and the yellow bar at (237, 502), so the bar
// covers exactly this key.
inline constexpr int kSpaceBarX = 130;
inline constexpr int kSpaceBarY = 155;
inline constexpr int kSpaceBarWidth = 112;
inline constexpr int kSpaceBarHeight = 14;

Image DrawKeyboard();
Image DrawSpaceHighlight();

// What the small mouse shows lit.
enum class Lit {
  Nothing,
  LeftButton,
  RightButton,
  Wheel,
  WheelPressed,
  WheelTurnedForward,
  WheelTurnedBack,
};

inline constexpr int kSmallMouseWidth = 46;
inline constexpr int kSmallMouseHeight = 79;

Image DrawSmallMouse(Lit lit);
Image DrawMouseBadge();

Image DrawPointer();

}  // namespace instruction
