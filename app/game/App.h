#pragma once
// App, the colouring game on the series' shell IMApp<App>: the picture, the
// palette, the paint rules, completion and the game screen.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/game/BrushPointer.h"
#include "app/game/CursorMouse.h"
#include "app/shell/IMApp.h"
#include "app/game/PictureTables.h"
#include "app/shell/ControlRef.h"
#include "app/shell/Pointer.h"
#include "engine/gui/AnimationBase.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/SequenceView.h"
#include "engine/render/TextureView.h"

using IMPicture = IMStaticPictureBase<IMTextureView>;

// The red blink over a region that refused a paint. It tells its owner when
// it is deleted, however it was closed (by the game, or with the container
// it lies in), so that the owner never keeps a pointer to a deleted blink.
class WrongPaintBlink : public IMAnimationBase<IMSequenceView> {
 public:
  WrongPaintBlink(IMDialogBase* parent, int32_t layer, std::function<void()> gone)
      : IMAnimationBase<IMSequenceView>(parent, layer), gone(std::move(gone)) {}
  ~WrongPaintBlink() override {
    if (gone) gone();
  }

 private:
  std::function<void()> gone;
};

class App : public IMApp<App> {
 public:
  App();
  virtual ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The game's one screen, "Dialog1".
  void RegisterScreens() override;

  // --- Paint rules ------------------------------------------------------
  // Selects paint 0..9 and gives the brush its look.
  void SelectPaint(int paint);
  // A click on region 0..34 with the selected paint: fills it, or refuses
  // the paint with the warning sound and the blink.
  void PaintRegion(int region);
  // The praise phrase after an accepted paint, or the reward once all 35
  // regions have taken a paint.
  void CheckCompletion();
  void PlayPraisePhrase();
  void ShowWrongPaint(int region);
  // The refusal's warning sound and red blink, wherever it is shown: the
  // blank picture `blankPicture` over `rect` in `screen`, at `layer`.
  void ShowWrongPaintIn(IMDialogBase* screen, int blankPicture, const RECT& rect, int32_t layer);
  // Once per frame of the game screen: a blink whose pass is over goes.
  long RemoveFinishedBlink(const IMEvent&);

  // --- Game screen ------------------------------------------------------
  // Lays the picture, the palette and the brush out in `screen`.
  void BuildGameScreen(IMDialogBase* screen);
  long MoveBrush(const IMMouseEvent& e);
  long EnterGameScreen(const IMMouseEvent&);
  long LeaveGameScreen(const IMMouseEvent&);
  void UpdateBrushLook();

  // --- Mouse instruction (app/game/Instruction.cpp) --------------------------
  // The spoken instruction acted out in `screen`, a fresh full-screen
  // container: the game screen veiled, then unveiled, and a hand on a mouse
  // showing how a paint is chosen and a region painted. Its end, or the
  // container's closing, runs FinishInstruction.
  long ShowInstruction(IMDialogBase* screen) override;
  // Once per instruction: takes the guide away, gives the system pointer
  // back and hands over to the shell's end of the instruction.
  void FinishInstruction();

  // --- What the game holds, for its tests --------------------------------
  // The game screen built last, or null.
  IMDialogBase* GameScreen() const { return gameScreen; }
  int SelectedPaint() const { return selectedPaint; }
  // Which regions have taken a paint.
  const std::array<bool, game::kRegionCount>& Coloured() const { return coloured; }
  const std::array<IMPicture*, game::kRegionCount>& RegionPictures() const {
    return regionPictures;
  }
  const std::array<IMPicture*, game::kOverlayCount>& Overlays() const { return overlays; }
  IMPicture* Brush() const { return brush; }
  // Whether the display's own pointer shows the brush (the drawn brush
  // stays hidden then).
  bool IsBrushThePointer() const { return brushPointer.IsShown(); }
  // The blink of the last refused paint while it shows, else null.
  WrongPaintBlink* Blink() const { return wrongPaintBlink; }
  // The warning started last, 0 before the first.
  uint32_t WarningSound() const { return warningSound; }
  // The container of the latest instruction while it is open, else null.
  IMDialogBase* InstructionScreen() const { return instructionScreen.Live(); }
  // No instruction is waiting for its end: the guide that acts it out is
  // there exactly while one is.
  bool IsInstructionFinished() const { return cursorMouse == nullptr; }
  // The hand on the mouse while an instruction runs, else null.
  CursorMouse* InstructionGuide() const { return cursorMouse.get(); }

 protected:
  // For tests that try paints on a region again: it counts as uncoloured.
  void ForgetColour(int region) { coloured[region] = false; }

 private:
  void CloseBlink();
  // The brush where the pointer is: the display's pointer shows it where
  // it can, else the drawn brush shows at brushPlace.
  void ShowBrush();
  void HideBrush();
  BrushLook CurrentBrushLook() const;

  int selectedPaint = game::kWhite;
  uint32_t brushColour = 0xFFFFFFFFu;
  std::array<bool, game::kRegionCount> coloured{};
  WrongPaintBlink* wrongPaintBlink = nullptr;
  IMDialogBase* gameScreen = nullptr;
  std::array<IMPicture*, game::kRegionCount> regionPictures{};
  std::array<IMPicture*, game::kOverlayCount> overlays{};
  IMPicture* brush = nullptr;
  // Where the drawn brush belongs (its top-left corner), once the pointer
  // has been seen over the game screen.
  std::optional<POINT> brushPlace;
  uint32_t warningSound = 0;                  // the warning started last, 0 before the first
  // The container of the latest instruction, held only while it is open.
  shell::ControlRef<IMDialogBase> instructionScreen;
  std::unique_ptr<CursorMouse> cursorMouse;   // the guide while an instruction runs
  // The brush as the display's pointer, where the display can show it.
  BrushPointer brushPointer{POINT{game::kBrushTipX, game::kBrushTipY}};
  // The game screen's hide of the pointer, held while the pointer is over
  // it (the opening may find it there before the first enter does).
  shell::PointerHide gamePointer;
  // The guide's hide of the pointer while it acts the instruction out.
  shell::PointerHide guidePointer;
};
