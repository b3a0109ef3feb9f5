/*
 * Lays out a run's end screen on a series screen: fixed headings with their values at fixed
 * positions, two status lines under the buttons, and five buttons. The buttons come back in
 * EndScreenParts for the shell to connect. The status lines go through ShowLine, which hides a
 * line while its text is empty and otherwise sizes it to its text. When the run has no statistics,
 * Print and Save As are disabled and tinted grey.
 */
#include "app/results/endscreen/EndScreen.h"

namespace shell {

namespace {

void MakeUnavailable(Button* button) {
  button->Disable();
  // The colour only shows once the button is marked dirty and redrawn.
  button->colour = kUnavailableTint;
  button->SetDirty(true);
}

void ShowLine(TextPicture* label, const std::u16string& text, int32_t y) {
  // An empty text only hides the label, and the old text stays inside it.
  if (text.empty()) {
    label->Hide();
    return;
  }
  label->SetText(text);
  // Resetting the rect to the source rect makes the label's size follow the new text instead of
  // the previous one.
  label->SetRect(label->GetSourceRect());
  label->SetPosition(30, y);
  label->Show();
  label->SetDirty(true);
}

}  // namespace

void ShowRunPlace(TextPicture* label, const std::u16string& text) { ShowLine(label, text, 550); }

void ShowSheetStatus(TextPicture* label, const std::u16string& text) { ShowLine(label, text, 575); }

EndScreenParts BuildEndScreen(IMDialogBase* window, const EndScreenTexts& texts,
                              bool hasStatistics) {
  EndScreenParts parts;
  IMDialogBase* screen = AddSeriesScreen(window);
  parts.screen = screen;
  AddCentredText(screen, 150, u"ЗАДАНИЕ ВЫПОЛНЕНО", 24);

  AddText(screen, 30, 250, u"Номер ЦОР:", 18, true);
  AddText(screen, 135, 250, texts.exerciseNumber, 18);
  AddText(screen, 30, 300, u"Название:", 18, true);
  AddText(screen, 135, 300, texts.exerciseTitle, 18);
  AddText(screen, 30, 350, u"Ученик:", 18, true);
  AddText(screen, 135, 350, texts.pupilName, 18);
  AddText(screen, 30, 465, u"Статистика:", 18, true);
  AddText(screen, 145, 465, texts.runFigures, 18);
  // Under the buttons, where a teacher looking at the screen sees it.
  parts.runPlace = AddText(screen, 30, 550, u"", 18);
  ShowRunPlace(parts.runPlace, texts.runPlace);
  parts.sheetStatus = AddText(screen, 30, 575, u"", 18);
  // The sheet status always starts hidden, because there is nothing to wait for yet.
  ShowSheetStatus(parts.sheetStatus, u"");

  parts.print = AddSkinButton(screen, 30, 490, u"PrintButton");
  parts.saveAs = AddSkinButton(screen, 128, 490, u"SaveAsButton");
  if (!hasStatistics) {
    MakeUnavailable(parts.print);
    MakeUnavailable(parts.saveAs);
  }
  parts.retry = AddSkinButton(screen, 535, 490, u"RetryButton");
  parts.close = AddSkinButton(screen, 660, 490, u"CloseButton");
  parts.exit = AddExitButton(screen);
  return parts;
}

}  // namespace shell
