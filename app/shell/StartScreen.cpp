/*
 * Builds the exercise's start screen: fixed labels, the exercise's number and title, a scrolling
 * description, the pupil's name field, Start, Exit and key hints. The description sits in a
 * container nested inside a clipping window of the box's size, and the scroll bar moves that
 * container up by its position. FitDescription sizes the container and sets the bar up, both when
 * the box is built and whenever it is called again with a new text height.
 */
#include "app/shell/StartScreen.h"

namespace shell {

namespace {

// From kDescriptionBox these come to 593 by 236 pixels.
constexpr int32_t kBoxWidth = kDescriptionBox.right - kDescriptionBox.left;
constexpr int32_t kBoxHeight = kDescriptionBox.bottom - kDescriptionBox.top;
// Room enough for the text to be laid out at the box's width.
constexpr int32_t kLayoutHeight = 415;

DescriptionBox AddDescription(IMDialogBase* screen, const std::u16string& description) {
  DescriptionBox box;
  box.outer = CreateDialog(screen, kDescriptionBox.left, kDescriptionBox.top, kBoxWidth,
                           kBoxHeight, 0);
  box.inner = CreateDialog(box.outer, 0, 0, kBoxWidth, kBoxHeight, 0);

  box.text = new TextPicture(box.inner, 0);
  box.text->SetStyle(IMTextStyle{.colour = kTextColour, .height = 18});
  // The text is first laid out at the box's width with room to spare, then shrunk to its own
  // source rectangle.
  box.text->SetRect(RECT{0, 0, kBoxWidth, kLayoutHeight});
  box.text->wrap = true;
  box.text->SetText(description);
  box.text->SetRect(box.text->GetSourceRect());

  box.scrollBar = new IMScroll(screen, kDescriptionScrollBar);
  // Bound to the text's container, so that the slot goes with it.
  box.scrollBar->ConnectScrolled(boost::bind<long>(
      [](IMDialogBase* inner, const IMEvent&, int32_t position) {
        RECT r = inner->GetRect();
        // A position of 100 moves the container 100 pixels up inside the clipping window, so the
        // text from row 100 down shows.
        r.top = -position;
        inner->SetRect(r);
        inner->SetDirty(true);
        return 0L;
      },
      box.inner, boost::placeholders::_1, boost::placeholders::_2));
  FitDescription(box, box.text->GetHeight());
  return box;
}

}  // namespace

void FitDescription(const DescriptionBox& box, int32_t textHeight) {
  // A height of 0 gives a container of 235 pixels, one less than the box, so the bar stays hidden.
  box.inner->SetRect(RECT{0, 0, kBoxWidth, textHeight == 0 ? kBoxHeight - 1 : textHeight});
  // A 236-pixel text fits exactly and hides the bar; at 237 it shows.
  if (textHeight <= kBoxHeight) {
    box.scrollBar->Hide();
  } else {
    box.scrollBar->Show();
  }
  // For a 500-pixel text the bar ranges over 0 to 500, moving 236 pixels per page.
  box.scrollBar->SetRange(0, box.inner->GetHeight());
  box.scrollBar->SetPageSize(box.outer->GetHeight());
}

StartScreenParts BuildStartScreen(IMDialogBase* window, const ExerciseTexts& texts,
                                  bool withOptions) {
  StartScreenParts parts;
  IMDialogBase* screen = AddSeriesScreen(window);
  parts.screen = screen;
  AddText(screen, 30, 115, u"Номер ЦОР:", 18, true);
  AddText(screen, 135, 115, texts.number, 18);
  AddText(screen, 30, 152, u"Название:", 18, true);
  AddText(screen, 135, 152, texts.title, 18);
  AddText(screen, 30, 188, u"Описание:", 18, true);
  parts.description = AddDescription(screen, texts.description);

  AddText(screen, 30, 460, u"Ученик:", 18, true);
  parts.nameField = new IMEditBar(screen);
  parts.nameField->SetSize(520, 20);
  parts.nameField->SetPosition(135, 460);
  parts.nameField->SetFocus(true);

  parts.start = screen->CreateButton(690, 450, u"StartPopStartButton", u"StartPopStartButton",
                                     u"StartPopStartButtonNuv", u"StartPopStartButtonKlick", 0);
  parts.exit = AddExitButton(screen);

  AddText(screen, 30, 520, u"Клавиши:", 18, true);
  screen->CreatePicture(135, 517, u"EscButton", 0);
  AddText(screen, 180, 520, u"- пропустить инструкцию;", 16);
  screen->CreatePicture(350, 517, u"F1Button", 0);
  AddText(screen, 395, 520, u"- повторить инструкцию;", 16);
  screen->CreatePicture(555, 517, u"F12Button", 0);
  AddText(screen, 600, 520, u"- выход", 16);

  // Without options, parts.options stays null.
  if (withOptions) parts.options = AddSkinButton(screen, 665, 510, u"OptionsButton");
  return parts;
}

}  // namespace shell
