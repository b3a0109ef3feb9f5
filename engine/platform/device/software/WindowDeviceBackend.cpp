/*
 * Lets the software device show its frames in the program's window: frame lending, presenting and
 * the check that a device may be made all go to the current window backend, and the display mode
 * comes from SDL's video subsystem.
 */
#include "engine/platform/device/software/WindowDeviceBackend.h"

#include <SDL.h>

#include "engine/platform/window/Window.h"

namespace platform {

Result WindowDeviceBackend::GetDisplayMode(DisplayMode* mode) {
  // The subsystem is reference-counted, so this neither starts nor stops
  // the video the window backend already runs.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Result::NotAvailable;
  SDL_DisplayMode desktop{};
  const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
  // The subsystem is released before the result is looked at, so each successful init is balanced
  // on both paths.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!known) return Result::NotAvailable;
  mode->Width = static_cast<uint32_t>(desktop.w);
  mode->Height = static_cast<uint32_t>(desktop.h);
  mode->RefreshRate = static_cast<uint32_t>(desktop.refresh_rate);
  // X8R8G8B8 whatever pixel format SDL reports for the desktop.
  mode->format = Format::X8R8G8B8;
  return Result::Ok;
}

Result WindowDeviceBackend::CanCreateDevice(const PresentParameters&) {
  return CurrentWindowBackend().IsCreated() ? Result::Ok : Result::NotAvailable;
}

std::shared_ptr<uint32_t[]> WindowDeviceBackend::LendFrame(int32_t width, int32_t height) {
  return CurrentWindowBackend().LendFrame(width, height);
}

void WindowDeviceBackend::Present(const uint32_t* pixels, int32_t width, int32_t height,
                                  int32_t pitchBytes, std::span<const RECT> changed) {
  CurrentWindowBackend().Present(reinterpret_cast<const uint8_t*>(pixels), width, height,
                                 pitchBytes, changed);
}

}  // namespace platform
