// SdlWindow's pointer: shown or hidden by the display counter, and the
// pictures it shows in place of its own look (the game's paint bucket),
// made into SDL pointers once and kept.

#include <SDL.h>

#include <algorithm>

#include "engine/platform/window/sdl/SdlWindowState.h"

namespace platform {

namespace {

// Pointer pictures kept made, so that going back to a picture shown before
// sends nothing to the display again: a few are all a program shows.
constexpr size_t kPointerCursorsKept = 16;

// An SDL pointer made from `image`, or null. X takes the picture with its
// colours multiplied by alpha already, and SDL's X11 driver hands the
// pixels over as they are; elsewhere SDL does the multiplying itself.
SdlPtr<SDL_Cursor> MakeCursor(const PointerImage& image, bool premultiply) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4 ||
      image.hotSpot.x < 0 || image.hotSpot.x >= image.width || image.hotSpot.y < 0 ||
      image.hotSpot.y >= image.height) {
    return nullptr;
  }
  SdlPtr<SDL_Surface> surface(
      SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_BGRA32));
  if (!surface || SDL_LockSurface(surface.get()) != 0) return nullptr;
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* from = image.pixels.data() + static_cast<size_t>(y) * image.width * 4;
    uint8_t* to =
        static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
    for (int32_t x = 0; x < image.width * 4; x += 4) {
      const uint32_t alpha = from[x + 3];
      for (int32_t c = 0; c < 3; ++c) {
        to[x + c] =
            premultiply ? static_cast<uint8_t>((from[x + c] * alpha + 127) / 255) : from[x + c];
      }
      to[x + 3] = static_cast<uint8_t>(alpha);
    }
  }
  SDL_UnlockSurface(surface.get());
  return SdlPtr<SDL_Cursor>(SDL_CreateColorCursor(surface.get(), image.hotSpot.x, image.hotSpot.y));
}

}  // namespace

void SdlWindow::State::ApplyCursorVisibility() {
  if (!videoStarted) return;
  SDL_Cursor* cursor = nullptr;
  if (pointerImage) {
    for (const MadePointer& made : madePointers) {
      if (made.image == pointerImage) cursor = made.cursor.get();
    }
  }
  // Told only when it changes: each change is a request to the display.
  if (cursor != appliedCursor) {
    SDL_SetCursor(cursor != nullptr ? cursor : SDL_GetDefaultCursor());
    appliedCursor = cursor;
  }
  SDL_ShowCursor(cursor != nullptr || cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindow::State::MakePointer(const std::shared_ptr<const PointerImage>& image) {
  for (auto it = madePointers.begin(); it != madePointers.end(); ++it) {
    if (it->image != image) continue;
    // The latest last: the oldest goes first when there are too many.
    std::rotate(it, it + 1, madePointers.end());
    return true;
  }
  SdlPtr<SDL_Cursor> cursor = MakeCursor(*image, premultiplyPointers);
  if (!cursor) return false;
  if (madePointers.size() >= kPointerCursorsKept) {
    // Never the one SDL shows now: SDL would fall back on its default.
    const auto oldest =
        std::find_if(madePointers.begin(), madePointers.end(),
                     [&](const MadePointer& m) { return m.cursor.get() != appliedCursor; });
    if (oldest != madePointers.end()) madePointers.erase(oldest);
  }
  madePointers.push_back(MadePointer{image, std::move(cursor)});
  return true;
}

void SdlWindow::State::ForgetPointers() {
  pointerImage.reset();
  if (videoStarted && appliedCursor != nullptr) SDL_SetCursor(SDL_GetDefaultCursor());
  appliedCursor = nullptr;
  madePointers.clear();
}

double SdlWindow::DisplayScale() const {
  const RECT picture = state->translator.GetLetterbox().Picture();
  const int32_t height = picture.bottom - picture.top;
  return height > 0 && state->clientHeight > 0 ? static_cast<double>(height) / state->clientHeight
                                               : 1.0;
}

bool SdlWindow::CanShowPointerImage() const { return state->window && state->pointerImages; }

bool SdlWindow::SetPointerImage(std::shared_ptr<const PointerImage> image) {
  State& s = *state;
  if (image == s.pointerImage) return true;
  const bool wanted = image != nullptr;
  if (wanted && (!CanShowPointerImage() || !s.MakePointer(image))) image.reset();
  s.pointerImage = std::move(image);
  s.ApplyCursorVisibility();
  return !wanted || s.pointerImage != nullptr;
}

int32_t SdlWindow::ShowCursor(bool show) {
  state->cursorCount += show ? 1 : -1;
  state->ApplyCursorVisibility();
  return state->cursorCount;
}

}  // namespace platform
