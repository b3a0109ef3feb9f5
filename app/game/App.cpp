// App, the colouring game: its life and the paint rules of the colouring
// book.

#include "app/game/App.h"

#include <cstdlib>
#include <string>

#include "app/pieces/DecimalText.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/window/Window.h"
#include "engine/res/ResourceManager.h"

using namespace game;

namespace {

// Shows the overlays that an accepted paint of `region` brings at this
// point of the paint.
void ShowOverlays(const std::array<IMPicture*, kOverlayCount>& overlays, int region,
                  OverlayMoment moment) {
  // An overlay shows only when both its moment and its ShownBy match, so one region's overlays may
  // be split between PaintRegion's two calls.
  for (int o = 0; o < kOverlayCount; ++o) {
    if (kOverlays[o].shownAt == moment && kOverlays[o].ShownBy(region)) overlays[o]->Show();
  }
}

}  // namespace

// Only sets the texts that the start and end screens show; Instance opens the window and registers
// the screens afterwards.
App::App() {
  SetExerciseInfo(
      u"00517", u"Игра «Пестрель»",
      u"   На экране изображена контурная картинка для раскраски и палитра с цветами. Игра обосновывает использование основной кнопки мыши как инструмента для переноса свойств (цвета) с образца (краски) на экземпляр (контур). Пользователь выбирает из представленной палитры необходимые цвета и с помощью мышки раскрашивает картинку, нажимая сначала на нужной краске, а затем на контуре, который необходимо закрасить. Во избежание неправильной закраски для некоторых контуров количество возможных цветов ограничено. Таким образом, огни светофора можно покрасить только красным, желтым и зеленым цветами соответственно, а яблоки не могут быть синими.  Работу с данным приложением можно остановить в любой момент, по желанию, однако при закраске всех контуров срабатывает объективный критерий завершения и запускается поощрительная анимация.");
}

App::~App() {
  gamePointer.Release();
  // ShowCursor returns the display count, so the loop runs until the count reaches zero. For
  // example, a count of -2 gives -1 on the first call and 0 on the next.
  int32_t count = platform::ShowCursor(true);
  while (count < 0) count = platform::ShowCursor(true);
}

void App::RegisterScreens() {
  // The only screen, so once its container closes the sequencer writes the closing rows and opens
  // the end screen.
  RegisterScreen(u"Dialog1", [this](IMDialogBase* screen) { BuildGameScreen(screen); });
}

void App::SelectPaint(int paint) {
  selectedPaint = paint;
  // Kept apart from the palette so that BrushColour shades in PaintRegion use the paint chosen
  // last.
  brushColour = kPaints[paint].brushColour;
  UpdateBrushLook();
}

void App::PaintRegion(int k) {
  const RegionRow& row = kRegions[k];
  const std::optional<Shade> shade = row.ShadeFor(selectedPaint);
  // A region with no shade for the selected paint refuses it: the warning blink plays, and the
  // region stays unpainted and uncounted.
  if (!shade) {
    ShowWrongPaint(k);
    return;
  }
  IMPicture* picture = regionPictures[k];
  if (!row.KeepsBlankPicture()) picture->SetTexture(DecimalText(row.fillPicture));
  if (shade->kind == ShadeKind::Argb) picture->colour = shade->argb;
  if (shade->kind == ShadeKind::BrushColour) picture->colour = brushColour;
  // NoTint leaves the colour alone and skips the redraw; the other kinds mark the picture dirty so
  // that the new colour shows.
  if (shade->kind != ShadeKind::NoTint) picture->SetDirty(true);
  ShowOverlays(overlays, k, OverlayMoment::BeforeCompletionCheck);
  // Set before CheckCompletion, so the region painted last completes the book.
  coloured[k] = true;
  CheckCompletion();
  ShowOverlays(overlays, k, OverlayMoment::AfterCompletionCheck);
}

void App::CheckCompletion() {
  // Any unpainted region means only a praise phrase; once every region is painted, the reward
  // plays over the game screen.
  for (bool done : coloured) {
    if (!done) {
      PlayPraisePhrase();
      return;
    }
  }
  ShowReward(gameScreen);
}

void App::PlayPraisePhrase() {
  if (!engineInstance) return;
  std::srand(platform::timeGetTime());
  if (std::rand() % 5 == 4) return;  // one accepted paint in five passes in silence
  const int phrase = std::rand() % kPraiseSoundCount;
  engineInstance->Play(engineInstance->LoadSound(DecimalText(kFirstPraiseSound + phrase)), false);
}

void App::ShowWrongPaint(int k) {
  IMPicture* region = regionPictures[k];
  ShowWrongPaintIn(gameScreen, kRegions[k].blankPicture, region->GetRect(),
                   gameScreen->GetLayer(region) + 1);
}

void App::ShowWrongPaintIn(IMDialogBase* screen, int blankPicture, const RECT& rect,
                           int32_t layer) {
  if (engineInstance) {
    // Stopping a warning that is still sounding keeps quick wrong clicks from overlapping.
    if (engineInstance->IsPlaying(warningSound)) engineInstance->Stop(warningSound);
    warningSound = engineInstance->LoadSound(DecimalText(kWarningSound));
    engineInstance->Play(warningSound, false);
  }
  // Only one blink exists at a time, so a new wrong paint closes the previous one first.
  CloseBlink();
  auto* blink = new WrongPaintBlink(screen, layer, [this] { wrongPaintBlink = nullptr; });
  // Seven copies of the region's blank picture make frames 0 to 6; the tint alternates while the
  // texture stays the same.
  for (int frame = 0; frame < 7; ++frame) {
    blink->AddFrame(DecimalText(blankPicture));
    blink->SetFrame(blink->GetFirstFrame());
  }
  blink->SetFirstFrame(0);
  blink->SetLastFrame(6);
  blink->framePeriod = 10000;
  blink->SetRect(rect);
  // The frame being left decides the look: tinted for 2/6 s, then plain
  // and tinted by turns every 1/6 s.
  blink->ConnectFrameChanged([blink](const IMEvent&) {
    // Odd frames give kBlinkPlain and even frames give kBlinkTint.
    blink->colour = blink->GetFrame() % 2 == 1 ? kBlinkPlain : kBlinkTint;
    blink->SetDirty(true);
    return 0L;
  });
  wrongPaintBlink = blink;
  blink->Play();
}

void App::CloseBlink() {
  if (!wrongPaintBlink) return;
  WrongPaintBlink* blink = wrongPaintBlink;
  // Cleared before Close, so wrongPaintBlink never points at a blink that is being closed.
  wrongPaintBlink = nullptr;
  blink->Close();
}

long App::RemoveFinishedBlink(const IMEvent&) {
  // Runs on every screen update, so a blink that has finished playing is closed rather than left
  // lying over its region.
  if (wrongPaintBlink && !wrongPaintBlink->IsPlaying()) CloseBlink();
  return 0;
}
