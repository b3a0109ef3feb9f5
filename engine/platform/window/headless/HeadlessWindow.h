#pragma once
// The window service for tests: no desktop, an in-memory queue. The test
// posts messages, places the cursor (in screen coordinates), holds keys and
// reads back what the engine did (cursor moves, the display counter,
// presented frames).
//
// WaitMessage returns at once unless the test asks for blocking waits:
// tests mostly step the main loop themselves and the manual clock decides
// how much time passes. Either way it records how long it was asked to
// wait the last time.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "engine/platform/clock/Clock.h"
#include "engine/platform/window/Window.h"

namespace platform {

class HeadlessWindow : public WindowBackend {
 public:
  HeadlessWindow() = default;
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  // Makes the next Create fail with `reason`, as on a machine without a
  // display.
  void FailNextCreate(std::string reason) { createFailure = std::move(reason); }
  // Where the client area's top-left corner is on the screen.
  void SetClientOrigin(int32_t x, int32_t y) { clientOrigin = POINT{x, y}; }
  // Makes the frames as large as on a display `scale` times the client
  // area (1.8: a 1920 x 1080 screen). 1 until a test asks for another.
  void SetFrameScale(double scale) { frameScale = scale; }
  // Moves the pointer without any message, as the desktop does when the
  // pointer leaves the window.
  void PlaceCursor(int32_t screenX, int32_t screenY) { cursor = POINT{screenX, screenY}; }
  void HoldKey(int32_t virtualKey, bool held);
  // Makes WaitMessage block, as on a desktop, on the current clock: until
  // a message is posted (from any thread) or the clock has moved on by the
  // timeout. Off, it returns at once.
  void SetBlockingWaits(bool block) {
    std::lock_guard lock(mutex);
    blockingWaits = block;
  }
  // The timeout WaitMessage was given last, kInfinite before any wait.
  uint32_t LastWaitTimeout() const;
  // A display whose pointer can show colour pictures (off unless asked, as
  // a display without the means to), and the scale its picture is shown
  // at.
  void OfferPointerImages(bool offer) { pointerImagesOffered = offer; }
  void SetDisplayScale(double scale) { displayScale = scale; }

  int32_t CursorDisplayCount() const { return cursorCount; }
  // What the pointer looks like now over the window.
  enum class PointerLook { Hidden, Arrow, Image };
  PointerLook Pointer() const;
  // The image the pointer shows, or null.
  const std::shared_ptr<const PointerImage>& PointerImageShown() const { return pointerImage; }
  // How many times the pointer was given an image other than the one it
  // had: each is a new picture sent to the display.
  int32_t PointerImageChanges() const { return pointerImageChanges; }
  int32_t PresentCount() const { return presents; }
  const std::u16string& Title() const { return title; }
  bool IsWindowed() const { return windowed; }
  // Every position SetCursorPos was given, in order.
  const std::vector<POINT>& CursorMoves() const { return cursorMoves; }
  // Drops what is queued.
  void ClearQueue();

  bool Create(const std::u16string& title, int32_t width, int32_t height, bool windowed,
              std::string* error) override;
  void Destroy() override { created = false; }
  bool IsCreated() const override { return created; }
  bool PeekMessage(MSG* msg) override;
  void PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;
  void WaitMessage(uint32_t timeoutMs) override;
  void Present(const uint8_t*, int32_t, int32_t, int32_t, std::span<const RECT>) override {
    ++presents;
  }
  RECT GetClientRect() const override { return RECT{0, 0, width, height}; }
  RECT GetFrameRect() const override;
  POINT ClientToScreen(POINT p) const override {
    return POINT{p.x + clientOrigin.x, p.y + clientOrigin.y};
  }
  POINT GetCursorPos() const override { return cursor; }
  // Moves the pointer as the program asks; over the client area this
  // reaches the window as a mouse move, as on a desktop.
  void SetCursorPos(int32_t x, int32_t y) override;
  int32_t ShowCursor(bool show) override { return cursorCount += show ? 1 : -1; }
  bool IsKeyDown(int32_t virtualKey) const override;
  double DisplayScale() const override { return displayScale; }
  bool CanShowPointerImage() const override { return pointerImagesOffered; }
  bool SetPointerImage(std::shared_ptr<const PointerImage> image) override;

 private:
  mutable std::mutex mutex;  // guards the queue, the held keys and the waits
  std::condition_variable posted;
  std::deque<MSG> queue;
  uint32_t lastWaitTimeout = kInfinite;
  bool blockingWaits = false;
  std::set<int32_t> heldKeys;
  std::string createFailure;
  std::u16string title;
  bool windowed = false;
  bool created = false;
  int32_t width = 800;
  int32_t height = 600;
  double frameScale = 1.0;
  POINT clientOrigin{};
  POINT cursor{};
  std::vector<POINT> cursorMoves;
  int32_t cursorCount = 0;
  int32_t presents = 0;
  bool pointerImagesOffered = false;
  double displayScale = 1.0;
  std::shared_ptr<const PointerImage> pointerImage;
  int32_t pointerImageChanges = 0;
};

}  // namespace platform
