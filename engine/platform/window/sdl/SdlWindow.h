/*
 * Gives the engine a desktop window through SDL2, behind the WindowBackend interface: every call
 * works on a State kept out of this header. That State holds the message queue shared with posting
 * threads, the SDL window with its renderer or surface, and the pointer's pictures.
 */
#pragma once
// The window service on a real desktop, through SDL2.

#include <string>

#include "engine/platform/window/Window.h"

namespace platform {

class SdlWindow : public WindowBackend {
 public:
  SdlWindow();
  // Declared here and defined where State is complete, since the unique_ptr must be able to delete
  // it.
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Create(const std::u16string& title, int32_t width, int32_t height, bool windowed,
              std::string* error) override;
  void Destroy() override;
  bool IsCreated() const override;
  bool PeekMessage(MSG* msg) override;
  void PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) override;
  void WaitMessage(uint32_t timeoutMs) override;
  std::shared_ptr<uint32_t[]> LendFrame(int32_t width, int32_t height) override;
  // Only the rectangles in `changed` are sent on; the frame goes into the window's surface or
  // through SDL's renderer (see RendererName).
  void Present(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
               std::span<const RECT> changed) override;
  RECT GetClientRect() const override;
  RECT GetFrameRect() const override;
  POINT ClientToScreen(POINT p) const override;
  POINT GetCursorPos() const override;
  void SetCursorPos(int32_t x, int32_t y) override;
  int32_t ShowCursor(bool show) override;
  bool IsKeyDown(int32_t virtualKey) const override;
  void ShowFatalError(const std::u16string& title, const std::string& message) override;
  void SetIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes) override;
  double DisplayScale() const override;
  bool CanShowPointerImage() const override;
  bool SetPointerImage(std::shared_ptr<const PointerImage> image) override;

  // The name of SDL's renderer the frames go through ("opengl", ...), or
  // empty where they go straight into the window's surface.
  std::string RendererName() const;

 private:
  // Defined in SdlWindowState.h and shared by the files that implement this class; most of it
  // belongs to the thread that created the window.
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace platform
