/*
 * Routes the Win32-style window calls to one process-wide WindowBackend, creating an SdlWindow on
 * first use unless one was installed before. Each wrapper forwards to the current backend and
 * adapts arguments or results where the Win32 shape differs. Window message numbers come from a
 * mutex-guarded table.
 */
#include "engine/platform/window/Window.h"

#include <map>
#include <mutex>

#include "engine/platform/window/sdl/SdlWindow.h"

namespace platform {

namespace {
// A function-local static is initialised on its first call, so it is ready whenever any wrapper is
// first used.
std::unique_ptr<WindowBackend>& InstalledBackend() {
  static std::unique_ptr<WindowBackend> backend;
  return backend;
}
}  // namespace

WindowBackend& CurrentWindowBackend() {
  auto& backend = InstalledBackend();
  // This runs only when nothing is installed, so installing null later makes the next call create
  // a fresh SdlWindow.
  if (!backend) backend = std::make_unique<SdlWindow>();
  return *backend;
}

WindowBackend* InstallWindowBackend(std::unique_ptr<WindowBackend> backend) {
  // The previous backend is destroyed here, so references obtained from CurrentWindowBackend
  // earlier no longer refer to a live object.
  InstalledBackend() = std::move(backend);
  return InstalledBackend().get();
}

bool PeekMessageW(MSG* msg) { return CurrentWindowBackend().PeekMessage(msg); }
void PostMessageW(uint32_t message, uint32_t wParam, int32_t lParam) {
  CurrentWindowBackend().PostMessage(message, wParam, lParam);
}
void PostQuitMessage(int32_t exitCode) {
  // The exit code travels as WM_QUIT's wParam, cast to unsigned, so -1 arrives as 0xFFFFFFFF.
  CurrentWindowBackend().PostMessage(WM_QUIT, static_cast<uint32_t>(exitCode), 0);
}
void WaitMessage(uint32_t timeoutMs) { CurrentWindowBackend().WaitMessage(timeoutMs); }
RECT GetClientRect() { return CurrentWindowBackend().GetClientRect(); }
RECT GetFrameRect() { return CurrentWindowBackend().GetFrameRect(); }
POINT ClientToScreen(POINT p) { return CurrentWindowBackend().ClientToScreen(p); }
POINT GetCursorPos() { return CurrentWindowBackend().GetCursorPos(); }
void SetCursorPos(int32_t x, int32_t y) { CurrentWindowBackend().SetCursorPos(x, y); }
int32_t ShowCursor(bool show) { return CurrentWindowBackend().ShowCursor(show); }
void SetWindowIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes) {
  CurrentWindowBackend().SetIcon(pixels, width, height, pitchBytes);
}
double GetDisplayScale() { return CurrentWindowBackend().DisplayScale(); }
bool CanShowPointerImage() { return CurrentWindowBackend().CanShowPointerImage(); }
bool SetPointerImage(std::shared_ptr<const PointerImage> image) {
  return CurrentWindowBackend().SetPointerImage(std::move(image));
}
int16_t GetAsyncKeyState(int32_t virtualKey) {
  // Only the high bit reports a key as down. As int16_t, 0x8000 is negative, so a caller testing
  // for < 0 sees the key down, and the low bit is never set.
  return CurrentWindowBackend().IsKeyDown(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}

uint32_t RegisterWindowMessageW(const std::u16string& name) {
  static std::mutex mutex;
  static std::map<std::u16string, uint32_t> numbers;
  std::lock_guard lock(mutex);
  // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001. A
  // name already present keeps its number and uses no new one.
  auto [it, added] = numbers.try_emplace(name, 0xC000u + static_cast<uint32_t>(numbers.size()));
  return it->second;
}

}  // namespace platform
