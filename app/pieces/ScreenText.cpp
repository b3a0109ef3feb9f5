/*
 * Builds the shared pieces of the shell's screens on the engine's controls: text labels, the
 * stretched background, the series header, and the skin and exit buttons. AddCentredText and
 * AddSeriesScreen build on AddText and AddBackground, and each function returns the control it
 * created on its parent.
 */
#include "app/pieces/ScreenText.h"

namespace shell {

TextPicture* AddText(IMDialogBase* parent, int32_t x, int32_t y, std::u16string_view text,
                     int32_t height, bool bold) {
  auto* label = new TextPicture(parent, 0);
  label->SetStyle(IMTextStyle{.colour = kTextColour, .bold = bold, .height = height});
  label->SetText(std::u16string(text));
  label->SetRect(label->GetSourceRect());
  label->SetPosition(x, y);
  return label;
}

TextPicture* AddCentredText(IMDialogBase* parent, int32_t y, std::u16string_view text,
                            int32_t height, bool bold) {
  TextPicture* label = AddText(parent, 0, y, text, height, bold);
  // Example: in a parent 800 wide, a label 121 wide goes to x = 400 - 60 = 340.
  label->SetPosition(parent->GetWidth() / 2 - label->GetWidth() / 2, y);
  return label;
}

Picture* AddBackground(IMDialogBase* parent) {
  Picture* background = parent->CreatePicture(0, 0, u"DefaultBackGround", 0);
  background->SetRect(RECT{0, 0, parent->GetWidth(), parent->GetHeight()});
  return background;
}

IMDialogBase* AddSeriesScreen(IMDialogBase* window) {
  IMDialogBase* screen = new IMDialogBase(window);
  AddBackground(screen);
  // Two header lines at y 10 and 35, the second larger and bold.
  AddCentredText(screen, 10, u"ВАНТО", 14);
  AddCentredText(screen, 35, u"ЛУМИРА", 18, true);
  return screen;
}

Button* AddSkinButton(IMDialogBase* parent, int32_t x, int32_t y, const std::u16string& name) {
  return parent->CreateButton(x, y, name, name, name + u"Nuv", name + u"Klick", 0);
}

Button* AddExitButton(IMDialogBase* parent) {
  return parent->CreateButton(755, 22, u"ExitButton", u"", u"", u"", 0);
}

}  // namespace shell
