/*
 * Builds the credits screen: a dialog covering the whole window on kCreditsLayer, the common
 * background, one text per entry of a fixed table, and an exit button that the caller connects.
 */
#include "app/shell/Credits.h"

#include <string_view>

namespace shell {

namespace {

// One line of the credits: its text, its font height and its top edge; every line starts at x 22.
struct CreditsLine {
  std::u16string_view text;
  int32_t height;
  int32_t y;
};

// Each role names the team or the free software that really did the work:
// the program names no person it cannot vouch for.
constexpr CreditsLine kLines[] = {
    {u"ЛУМИРА", 25, 18},
    {u"Авторы:", 21, 90},
    {u"команда курса «ЛУМИРА»", 20, 110},
    {u"команда программы «Пестрель»", 20, 130},
    {u"Руководитель проекта:", 21, 170},
    {u"команда программы «Пестрель»", 20, 190},
    {u"Программисты:", 21, 230},
    {u"команда программы «Пестрель»", 20, 250},
    {u"на свободных библиотеках SDL2, Boost, Xerces-C, FreeType, AGG, Ogg Vorbis и Theora", 20,
     270},
    {u"Художник:", 21, 310},
    {u"картинки нарисованы программой на свободной библиотеке cairo", 20, 330},
    {u"Дизайнер-аниматор:", 21, 370},
    {u"мультфильмы нарисованы на cairo и сжаты свободной библиотекой Theora", 20, 390},
    {u"Трёхмерная графика:", 21, 430},
    {u"нет, вся графика плоская", 20, 450},
    {u"Голос:", 21, 490},
    {u"свободный синтезатор речи eSpeak NG", 20, 510},
};

}  // namespace

CreditsParts BuildCredits(IMDialogBase* window) {
  CreditsParts parts;
  parts.screen =
      CreateDialog(window, 0, 0, window->GetWidth(), window->GetHeight(), kCreditsLayer);
  AddBackground(parts.screen);
  // Drawn in table order; only the y values space the lines, so a new line needs the ones below it
  // moved down.
  for (const CreditsLine& line : kLines) AddText(parts.screen, 22, line.y, line.text, line.height);
  parts.exit = AddExitButton(parts.screen);
  return parts;
}

}  // namespace shell
