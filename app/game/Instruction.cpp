// The game's mouse instruction: the spoken instruction 201 over a veiled
// picture of the game screen, acted out by the guide (a hand on a mouse
// and a pointer) at the moments the speech speaks of, and handed over to
// the shell's end of the instruction when the speech ends or the
// container closes.

#include <array>
#include <functional>
#include <string>

#include "app/game/App.h"
#include "app/pieces/DecimalText.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/window/Window.h"
#include "engine/res/ResourceManager.h"

using namespace game;

namespace {

constexpr int kScreenBeforeColouring = 211;
constexpr int kPaletteVeil = 212;
constexpr int kCanvasVeil = 213;
constexpr int kSpokenInstruction = 201;
constexpr int kSun = 13;
constexpr int kCloud = 14;
constexpr int32_t kCloudBlinkLayer = 2;

// Where the pointer's top-left corner goes: the yellow well, the sun and
// the cloud, from its start at the right edge of the palette.
constexpr POINT kStart{759, 500};
constexpr POINT kYellowWell{233, 500};
constexpr POINT kOnSun{420, 65};
constexpr POINT kOnCloud{302, 65};

}  // namespace

long App::ShowInstruction(IMDialogBase* screen) {
  instructionScreen = screen;
  guidePointer.Hold();
  cursorMouse = std::make_unique<CursorMouse>(screen);
  CursorMouse* guide = cursorMouse.get();
  guide->mousePicture->Hide();
  guide->cursorPicture->Hide();

  screen->CreatePicture(0, 0, DecimalText(kScreenBeforeColouring), 0);
  IMPicture* paletteVeil = screen->CreatePicture(37, 473, DecimalText(kPaletteVeil), 0);
  IMPicture* canvasVeil = screen->CreatePicture(44, 17, DecimalText(kCanvasVeil), 0);

  IMResourceManager* engine = engineInstance;
  const uint32_t speech = engine ? engine->LoadSound(DecimalText(kSpokenInstruction)) : 0;
  boost::signals2::connection speechEnd;
  if (engine) {
    speechEnd = engine->ConnectFinished(speech, [this, engine](uint32_t id) {
      // An end reported for a play that has been started again since (a
      // new instruction right after an earlier one was stopped) is not
      // this play's end.
      if (!engine->IsPlaying(id)) FinishInstruction();
      return int32_t{0};
    });
  }

  // The guide's steps run only for the guide they were made for: after
  // FinishInstruction it is gone.
  const auto withGuide = [this, guide](std::function<void(CursorMouse&)> step) {
    return [this, guide, step] {
      if (cursorMouse.get() == guide) step(*guide);
    };
  };
  const RegionRow& sun = kRegions[kSun];
  const RegionRow& cloud = kRegions[kCloud];
  // Each step runs once, `ms` after the speech starts, and removes its own
  // timer: before its work, but for the guide's appearance, which removes
  // it after.
  enum class TimerGoes { Before, After };
  struct Step {
    uint32_t ms;
    std::function<void()> run;
    TimerGoes timerGoes = TimerGoes::Before;
  };
  const std::array<Step, 9> steps{{
      {7794, [canvasVeil] { canvasVeil->Close(); }},
      {14014, [paletteVeil] { paletteVeil->Close(); }},
      {20266, withGuide([](CursorMouse& g) {
         g.SetCursorPicture(DecimalText(kBrushPicture), 40, 0);
         g.PlaceAt(kStart.x, kStart.y);
         g.GlideBoth(kStart.x, kStart.y, kYellowWell.x, kYellowWell.y);
         g.mousePicture->Show();
         g.cursorPicture->Show();
       }),
       TimerGoes::After},
      {25804, withGuide([](CursorMouse& g) { g.ShowClick(); })},
      {26804, withGuide([](CursorMouse& g) {
         g.cursorPicture->colour = kPaints[kYellow].brushColour;
         g.cursorPicture->SetDirty(true);
         g.PlaceAt(kYellowWell.x, kYellowWell.y);
         g.GlideBoth(kYellowWell.x, kYellowWell.y, kOnSun.x, kOnSun.y);
       })},
      {31264, withGuide([](CursorMouse& g) { g.ShowClick(); })},
      {32264,
       [screen, &sun, paintSun = withGuide([](CursorMouse& g) {
          g.PlaceAt(kOnSun.x, kOnSun.y);
          g.GlideBoth(kOnSun.x, kOnSun.y, kOnCloud.x, kOnCloud.y);
        })] {
         // The yellow sun exactly where the picture has its outline.
         screen->CreatePicture(sun.x, sun.y, DecimalText(sun.fillPicture), 0);
         paintSun();
       }},
      {36935, withGuide([](CursorMouse& g) { g.ShowClick(); })},
      {37934,
       [this, screen, &cloud, place = withGuide([](CursorMouse& g) {
          g.PlaceAt(kOnCloud.x, kOnCloud.y);
        })] {
         place();
         ShowWrongPaintIn(screen, cloud.blankPicture,
                          RECT{cloud.x, cloud.y, cloud.x + cloud.width, cloud.y + cloud.height},
                          kCloudBlinkLayer);
       }},
  }};

  IMWindow* window = screen->GetWindow();
  std::array<uint32_t, 9> timers{};
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!window) break;
    const uint32_t timer = window->AddTimer(steps[i].ms);
    timers[i] = timer;
    const bool removeLast = steps[i].timerGoes == TimerGoes::After;
    window->ConnectTimer(timer, [window, timer, removeLast, run = steps[i].run](const IMEvent&) {
      if (!removeLast) window->RemoveTimer(timer);
      run();
      if (removeLast) window->RemoveTimer(timer);
      return 0L;
    });
  }

  // However the container goes, the speech stops, the end of the
  // instruction is handed over and no step is left to run.
  screen->ConnectClosing([this, screen, engine, speech, speechEnd, timers](const IMEvent&) mutable {
    if (engine) engine->Stop(speech);
    speechEnd.disconnect();
    FinishInstruction();
    if (IMWindow* root = screen->GetWindow()) {
      for (const uint32_t timer : timers) root->RemoveTimer(timer);
    }
    return 0L;
  });

  if (engine) engine->Play(speech, false);
  return 0;
}

void App::FinishInstruction() {
  // The guide is there exactly while an instruction waits for its end.
  if (!cursorMouse) return;
  cursorMouse->mousePicture->Hide();
  cursorMouse->cursorPicture->Hide();
  cursorMouse.reset();
  guidePointer.Release();
  // Run while the container is open: from its own closing, or when its
  // speech ends before that.
  if (IMDialogBase* screen = instructionScreen.Live()) EndInstruction(screen);
}
