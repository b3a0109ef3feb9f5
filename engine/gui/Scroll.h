#pragma once
// IMScroll: a vertical scroll bar. It keeps an integer position within
// minimum ... maximum - pageSize and reports every change through
// Scrolled. The up and down buttons step by a tenth of a page, the track
// above and below the thumb by a page; holding any of them steps once at
// once, again after 500 ms and then every 50 ms until the button is
// released or the mouse leaves the piece. The thumb is dragged with the
// mouse, and its length shows the page against the whole range.
//
// The bar is idle, repeating (a timer of the window steps it) or dragging
// (it follows the window's mouse moves). The window's button messages and
// its leave end both, so a release anywhere, or the mouse leaving the
// window, lets go.
//
// A bar whose range is empty (maximum not above minimum) shows the thumb
// over the whole track and takes no steps or drags.

#include <cstdint>
#include <optional>

#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/TextureView.h"

class IMScroll : public IMDialogBase {
 public:
  using Piece = IMButtonBase<IMStateView>;

  static constexpr int32_t kDefaultWidth = 16;
  static constexpr uint32_t kFirstRepeatMs = 500;
  static constexpr uint32_t kRepeatMs = 50;

  // In layer 0 of `parent`. Without a rectangle the bar is 16 pixels wide
  // along the parent's right edge and is laid out at once; with one, the
  // first Layout (or SetRect, SetScrollPos, SetRange, SetPageSize) lays it
  // out.
  explicit IMScroll(IMDialogBase* parent, std::optional<RECT> rect = std::nullopt);
  // Stops a repeat's timer.
  ~IMScroll() override;

  // The container's own, then Layout.
  void SetRect(const RECT& r) override;
  // Lets go of a repeat or drag (removing its timer) and cuts Scrolled.
  void Destroy() override;

  // Clamps p to minimum ... maximum - pageSize (when the page is larger
  // than the range, maximum - pageSize wins). A new position is announced
  // through Scrolled, then the bar is laid out again.
  void SetScrollPos(int32_t p);
  // Both clamp the position into the new bounds without emitting
  // Scrolled, then lay the bar out again.
  void SetRange(int32_t newMinimum, int32_t newMaximum);
  void SetPageSize(int32_t page);

  int32_t GetScrollPos() const { return scrollPos; }
  int32_t GetMinimum() const { return minimum; }
  int32_t GetMaximum() const { return maximum; }
  int32_t GetPageSize() const { return pageSize; }
  bool IsRepeating() const { return repeatTimer != 0; }
  bool IsDragging() const { return activeConnection.connected() && repeatTimer == 0; }

  // The thumb's slot for its own presses and the window's moves, button
  // messages and leave: a press on the thumb starts a drag, a move drags,
  // a release or a leave ends whatever is going on.
  virtual long OnThumbMouse(const IMMouseEvent& e);
  // Places the pieces for the bar's size and position. While a drag lasts
  // the thumb stays where the mouse put it.
  virtual void Layout();

  boost::signals2::connection ConnectScrolled(const IMScrollSignal::slot_type& slot) {
    return Scrolled.connect(slot);
  }

  Piece* upButton = nullptr;
  Piece* downButton = nullptr;
  Piece* pageUpArea = nullptr;    // the track above the thumb
  Piece* pageDownArea = nullptr;  // the track below the thumb
  int64_t pressTime = 0;          // performance counter at the last press on a piece
  IMScrollSignal Scrolled;        // the event (source the bar, code 0) and the new position
  Piece* thumb = nullptr;
  IMStaticPictureBase<IMTextureView>* ground = nullptr;

 private:
  // The slot of the buttons and track areas: a press steps and starts the
  // repeat, a repeat (code 0) steps again, a release or leave ends it.
  long Step(const IMMouseEvent& e);
  // How far a press on `piece` moves the position; nullopt for no piece
  // of this bar.
  std::optional<int32_t> StepFor(const IMControl* piece) const;
  // Starts the timer that repeats `e` (as code 0) after `intervalMs`.
  void StartRepeat(const IMMouseEvent& e, uint32_t intervalMs);
  // Cuts the repeat or drag slot and removes the repeat's timer.
  void EndInteraction();
  bool RangeIsEmpty() const { return maximum <= minimum; }

  boost::signals2::connection activeConnection;
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t scrollPos = 0;
  int32_t pageSize = 10;
  int32_t dragX = 0;
  int32_t dragY = 0;
  uint32_t repeatTimer = 0;
};
