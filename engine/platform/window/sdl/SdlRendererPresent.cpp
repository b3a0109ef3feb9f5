// SdlWindow's frames through SDL's renderer (a display with direct
// rendering, or SDL_RENDER_DRIVER): the streaming texture, which keeps the
// frame and takes only the changed parts, and the renderer's present.

#include <SDL.h>

#include <cstdio>

#include "engine/platform/window/sdl/Letterbox.h"
#include "engine/platform/window/sdl/SdlWindowState.h"

namespace platform {

void SdlWindow::State::SayWhereARequestLed() const {
  // SDL takes another of its renderers where the one named cannot be made
  // (or has no such name), and the window's surface serves where none can:
  // whoever asked learns it once, at the start.
  const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer.get(), &info) != 0) {
    std::fprintf(stderr,
                 "pestrel: SDL_RENDER_DRIVER=%s gave no renderer (SDL said: %s); "
                 "the frames go into the window's surface\n",
                 requested, SdlSaid().c_str());
  } else if (SDL_strcasecmp(requested, info.name) != 0) {
    std::fprintf(stderr,
                 "pestrel: SDL_RENDER_DRIVER=%s is not to be had; SDL took its %s renderer\n",
                 requested, info.name);
  }
}

bool SdlWindow::State::MakeTexture(int32_t width, int32_t height) {
  textureHoldsFrame = false;
  // Smooth scaling where a frame is not of the picture's size on the
  // display: it is rarely shown at a whole multiple.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  texture.reset();
  texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                  SDL_TEXTUREACCESS_STREAMING, width, height));
  textureWidth = texture ? width : 0;
  textureHeight = texture ? height : 0;
  if (!texture) return false;
  // The frames' alpha is ignored: copy, do not blend.
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
  return true;
}

void SdlWindow::State::PresentToRenderer(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t pitchBytes, std::span<const RECT> changed) {
  if ((width != textureWidth || height != textureHeight) && !MakeTexture(width, height)) {
    return;
  }
  // The texture keeps the frame between presents: only what changed is
  // uploaded again, as the surface path sends only what changed.
  const RECT frameRect{0, 0, width, height};
  const std::span<const RECT> parts =
      textureHoldsFrame ? changed : std::span<const RECT>(&frameRect, 1);
  for (const RECT& part : parts) {
    const RECT r = IntersectRect(part, frameRect);
    if (IsRectEmpty(r)) continue;
    const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
    SDL_UpdateTexture(texture.get(), &area,
                      pixels + static_cast<ptrdiff_t>(r.top) * pitchBytes + r.left * 4, pitchBytes);
  }
  textureHoldsFrame = true;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer.get(), &outputWidth, &outputHeight);
  // Drawn where the renderer's own surface puts it; once the window really
  // covers what SDL believes, this is also where the pointer is mapped.
  const RECT picture = Letterbox(width, height, RECT{0, 0, outputWidth, outputHeight}).Picture();
  const SDL_Rect target{picture.left, picture.top, picture.right - picture.left,
                        picture.bottom - picture.top};
  SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer.get());
  SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &target);
  SDL_RenderPresent(renderer.get());
}

std::string SdlWindow::RendererName() const {
  SDL_RendererInfo info;
  if (!state->renderer || SDL_GetRendererInfo(state->renderer.get(), &info) != 0) return {};
  return info.name != nullptr ? info.name : "";
}

}  // namespace platform
