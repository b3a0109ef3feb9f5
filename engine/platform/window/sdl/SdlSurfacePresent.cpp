// SdlWindow's frames where SDL has no renderer to show them (no direct
// rendering, no SDL_RENDER_DRIVER): on X, from the memory the device drew
// them in (X11FrameImage); elsewhere, and for frames that must be
// stretched, into the window's own surface. Either way only the changed
// parts are copied, one to one or stretched, and sent.

#include <SDL.h>

#include <vector>

#include "engine/platform/window/sdl/Letterbox.h"
#include "engine/platform/window/sdl/ScaledPresent.h"
#include "engine/platform/window/sdl/SdlWindowState.h"

namespace platform {

namespace {

uint8_t* PixelAt(SDL_Surface* surface, int32_t x, int32_t y) {
  return static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch +
         static_cast<ptrdiff_t>(x) * surface->format->BytesPerPixel;
}

}  // namespace

bool SdlWindow::State::PresentFromImage(std::span<const RECT> changed) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(window.get(), &windowWidth, &windowHeight);
  const int32_t width = frameImage->Width();
  const int32_t height = frameImage->Height();
  const RECT picture = Letterbox(width, height, RECT{0, 0, windowWidth, windowHeight}).Picture();
  // A window not (yet) of the size the frame was drawn for shows it
  // stretched, from the surface.
  if (picture.right - picture.left != width || picture.bottom - picture.top != height) {
    imageShown = false;
    return false;
  }
  const RECT frameRect{0, 0, width, height};
  const bool whole = !imageShown || imageShownAt != picture;
  if (!whole && changed.empty()) return true;
  if (whole) frameImage->FillAround(picture, windowWidth, windowHeight);
  frameImage->Put(whole ? std::span<const RECT>(&frameRect, 1) : changed,
                  POINT{picture.left, picture.top});
  imageShown = true;
  imageShownAt = picture;
  // The surface, should a later frame need it, no longer shows its frame.
  shownSurface = nullptr;
  return true;
}

void SdlWindow::State::PresentToSurface(const uint8_t* pixels, int32_t width, int32_t height,
                                        int32_t pitchBytes, std::span<const RECT> changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window.get());
  if (!surface) return;
  // A surface made anew (the window was resized) holds nothing of ours.
  const bool whole =
      surface != shownSurface || surface->w != shownWidth || surface->h != shownHeight;
  if (!whole && changed.empty()) return;
  const RECT frameRect{0, 0, width, height};
  const RECT picture = Letterbox(width, height, RECT{0, 0, surface->w, surface->h}).Picture();
  const SDL_Rect target{picture.left, picture.top, picture.right - picture.left,
                        picture.bottom - picture.top};
  const SDL_Rect everything{0, 0, surface->w, surface->h};
  std::vector<SDL_Rect> shown;
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    shown.push_back(everything);
  }
  if (target.w == width && target.h == height) {
    // One to one: the changed rows are copied (and converted, should the
    // display not be 32-bit) where the letterbox puts them.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const std::span<const RECT> parts = whole ? std::span<const RECT>(&frameRect, 1) : changed;
    for (const RECT& part : parts) {
      const RECT r = IntersectRect(part, frameRect);
      if (IsRectEmpty(r)) continue;
      const uint8_t* from = pixels + static_cast<ptrdiff_t>(r.top) * pitchBytes + r.left * 4;
      uint8_t* to = PixelAt(surface, target.x + r.left, target.y + r.top);
      SDL_ConvertPixels(r.right - r.left, r.bottom - r.top, SDL_PIXELFORMAT_ARGB8888, from,
                        pitchBytes, surface->format->format, to, surface->pitch);
      if (!whole) {
        shown.push_back(
            SDL_Rect{target.x + r.left, target.y + r.top, r.right - r.left, r.bottom - r.top});
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  } else {
    // Scaled: only what a change can reach is stretched again and sent.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const FramePixels frame{pixels, width, height, pitchBytes};
    // The frame's alpha means nothing, so only a surface without alpha
    // takes the stretch as it is.
    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888;
    TargetPixels into{static_cast<uint8_t*>(surface->pixels), surface->pitch};
    if (!direct) {
      // A display of another format: the picture is stretched into a copy
      // of our own that keeps it between frames, and converted from there.
      if (whole) staged.assign(static_cast<size_t>(surface->w) * surface->h, 0);
      into = TargetPixels{reinterpret_cast<uint8_t*>(staged.data()), surface->w * 4};
    }
    const std::vector<RECT> parts = StretchChanged(
        frame, into, picture, whole ? std::span<const RECT>(&frameRect, 1) : changed);
    for (const RECT& part : parts) {
      const SDL_Rect r{part.left, part.top, part.right - part.left, part.bottom - part.top};
      if (!direct) {
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888,
                          into.pixels + static_cast<ptrdiff_t>(r.y) * into.pitchBytes + r.x * 4,
                          into.pitchBytes, surface->format->format, PixelAt(surface, r.x, r.y),
                          surface->pitch);
      }
      if (!whole) shown.push_back(r);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }
  SDL_UpdateWindowSurfaceRects(window.get(), shown.data(), static_cast<int>(shown.size()));
  shownSurface = surface;
  shownWidth = surface->w;
  shownHeight = surface->h;
}

}  // namespace platform
