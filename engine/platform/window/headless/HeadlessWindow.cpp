/*
 * The test window's behaviour: one mutex-guarded message queue that posts and peeks share, a set
 * of held keys, cursor moves that become mouse messages over the client area, and bookkeeping of
 * pointer images.
 */
#include "engine/platform/window/headless/HeadlessWindow.h"

#include <cmath>

#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/window/VirtualKeys.h"

namespace platform {

void HeadlessWindow::HoldKey(int32_t virtualKey, bool held) {
  std::lock_guard lock(mutex);
  if (held) {
    heldKeys.insert(virtualKey);
  } else {
    heldKeys.erase(virtualKey);
  }
}

bool HeadlessWindow::IsKeyDown(int32_t virtualKey) const {
  std::lock_guard lock(mutex);
  return heldKeys.count(virtualKey) != 0;
}

RECT HeadlessWindow::GetFrameRect() const {
  // With the default 800 x 600 and a frame scale of 1.8, the frame is 1440 x 1080.
  return RECT{0, 0, static_cast<int32_t>(std::lround(width * frameScale)),
              static_cast<int32_t>(std::lround(height * frameScale))};
}

void HeadlessWindow::ClearQueue() {
  std::lock_guard lock(mutex);
  queue.clear();
}

bool HeadlessWindow::Create(const std::u16string& newTitle, int32_t newWidth, int32_t newHeight,
                            bool newWindowed, std::string* error) {
  // The failure is used once: it is cleared, so only the next Create fails, and no messages are
  // posted.
  if (!createFailure.empty()) {
    if (error) *error = createFailure;
    createFailure.clear();
    return false;
  }
  title = newTitle;
  width = newWidth;
  height = newHeight;
  windowed = newWindowed;
  created = true;
  PostMessage(WM_SHOWWINDOW, 1, 0);
  PostMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
  PostMessage(WM_PAINT, 0, 0);
  return true;
}

bool HeadlessWindow::PeekMessage(MSG* msg) {
  std::lock_guard lock(mutex);
  if (queue.empty()) return false;
  *msg = queue.front();
  queue.pop_front();
  return true;
}

void HeadlessWindow::PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  std::lock_guard lock(mutex);
  queue.push_back(MSG{message, wParam, lParam});
  posted.notify_all();
}

void HeadlessWindow::WaitMessage(uint32_t timeoutMs) {
  std::unique_lock lock(mutex);
  lastWaitTimeout = timeoutMs;
  // The timeout is recorded even when the wait returns at once.
  if (!blockingWaits) return;
  // A message already queued ends the wait at once.
  GetClock().WaitFor(lock, posted, timeoutMs, [this] { return !queue.empty(); });
}

uint32_t HeadlessWindow::LastWaitTimeout() const {
  std::lock_guard lock(mutex);
  return lastWaitTimeout;
}

void HeadlessWindow::SetCursorPos(int32_t x, int32_t y) {
  cursor = POINT{x, y};
  // Every position is recorded; only one inside the client area of a created window posts a move.
  // With the origin at (100, 50), SetCursorPos(150, 80) sends client (50, 30).
  cursorMoves.push_back(cursor);
  const POINT client{x - clientOrigin.x, y - clientOrigin.y};
  if (!created || !PtInRect(GetClientRect(), client)) return;
  uint32_t keys = 0;
  if (IsKeyDown(VK_CONTROL)) keys |= MK_CONTROL;
  if (IsKeyDown(VK_SHIFT)) keys |= MK_SHIFT;
  PostMessage(WM_MOUSEMOVE, keys, MakeLParam(client.x, client.y));
}

HeadlessWindow::PointerLook HeadlessWindow::Pointer() const {
  // A set image wins over the display counter.
  if (pointerImage) return PointerLook::Image;
  return cursorCount >= 0 ? PointerLook::Arrow : PointerLook::Hidden;
}

bool HeadlessWindow::SetPointerImage(std::shared_ptr<const PointerImage> image) {
  // Without offered images any image is refused and the current one dropped; null always succeeds.
  if (image && !pointerImagesOffered) {
    pointerImage.reset();
    return false;
  }
  if (image != pointerImage) {
    // Only changes to an image are counted; going back to null is not.
    if (image) ++pointerImageChanges;
    pointerImage = std::move(image);
  }
  return true;
}

}  // namespace platform
