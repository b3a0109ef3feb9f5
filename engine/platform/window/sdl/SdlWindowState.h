#pragma once
// What the files of SdlWindow share (SdlWindow.cpp, SdlSurfacePresent.cpp,
// SdlRendererPresent.cpp, SdlPointer.cpp): the window's state and SDL's
// pointers. Only those files include it.

#include <SDL.h>
#include <sys/eventfd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/window/sdl/SdlEventTranslator.h"
#include "engine/platform/window/sdl/SdlWindow.h"
#include "engine/platform/window/sdl/X11FrameImage.h"
#include "engine/platform/window/sdl/X11Window.h"

namespace platform {

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// What SDL said last, or "nothing".
std::string SdlSaid();

struct SdlWindow::State {
  // The queue, shared with posting threads.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<MSG> queue;
  // Whether SDL's queue can take wake events, and whether one is in it
  // already: one is enough to end a wait, however many messages follow.
  std::atomic<bool> wakeReady{false};
  std::atomic<bool> wakePending{false};
  uint32_t wakeType = 0;
  // Wakes a wait on the X connection (see WaitOnX11); -1 where none could
  // be made, and SDL's own wait serves.
  int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

  // Everything below belongs to the thread that created the window.
  bool videoStarted = false;
  SdlPtr<SDL_Window> window;
  // SDL's renderer and its texture; without direct rendering (and without
  // SDL_RENDER_DRIVER asking for one) the frames go straight into the
  // window's surface instead.
  SdlPtr<SDL_Renderer> renderer;
  SdlPtr<SDL_Texture> texture;
  // The texture's size: the frames'.
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  // Whether the texture holds the last frame, so that only the parts that
  // changed since need uploading; false after the renderer lost it.
  bool textureHoldsFrame = false;
  // The window's surface as the last frame left it, or null when what it
  // shows is not that frame whole (new, exposed, resized).
  SDL_Surface* shownSurface = nullptr;
  // Its size then: SDL makes the surface anew when the window's size
  // changes, possibly at the old address, before the event that says so
  // has been handled here.
  int shownWidth = 0;
  int shownHeight = 0;
  // The scaled picture, where the surface's format is not the frame's own.
  std::vector<uint32_t> staged;
  std::unique_ptr<X11Window> x11;
  // The frame's pixels lent to the device on X without SDL's renderer,
  // shown from there (X11FrameImage.h); null where none is lent. Whether
  // the window shows it whole as it is, and where (window pixels): a
  // window moved, resized or exposed gets all of it again.
  std::unique_ptr<X11FrameImage> frameImage;
  bool imageShown = false;
  RECT imageShownAt{};
  int32_t clientWidth = 800;
  int32_t clientHeight = 600;
  // The frames' size: the client area as large as the picture stands on
  // the display, so that it is shown pixel for pixel (see FrameSizeFor).
  int32_t frameWidth = 800;
  int32_t frameHeight = 600;
  SdlEventTranslator translator{800, 600};
  // The top-left of the display the window is on, in desktop pixels.
  POINT displayOrigin;
  // Whether SDL can read and move the pointer anywhere on the desktop (X11
  // can; Wayland only knows it inside the window).
  bool globalPointer = false;
  int32_t cursorCount = 0;
  // Whether the pointer can show colour pictures, and whether SDL wants
  // them premultiplied (see MakeCursor).
  bool pointerImages = false;
  bool premultiplyPointers = false;
  // The picture the pointer shows in place of its own look, or null; the
  // pointers made from pictures, the latest last; the pointer SDL was given
  // last (null: its default).
  std::shared_ptr<const PointerImage> pointerImage;
  struct MadePointer {
    std::shared_ptr<const PointerImage> image;
    SdlPtr<SDL_Cursor> cursor;
  };
  std::vector<MadePointer> madePointers;
  SDL_Cursor* appliedCursor = nullptr;
  std::vector<MSG> translated;

  bool StartVideo(std::string* error);
  // (Re)makes the texture the frames are uploaded into, for frames of
  // width x height.
  bool MakeTexture(int32_t width, int32_t height);
  // For a renderer asked for by SDL_RENDER_DRIVER: says on stderr when
  // another one, or none, was made.
  void SayWhereARequestLed() const;
  void CoverDisplay();
  void RefreshGeometry();
  void Handle(const SDL_Event& event);
  // A mouse button event with the pointer's real position in window pixels.
  SDL_Event WithRealPointer(const SDL_Event& event) const;
  void Pump();
  // WaitMessage on X11: see there.
  void WaitOnX11(uint32_t timeoutMs);
  void Append(const std::vector<MSG>& messages);
  void ApplyCursorVisibility();
  // Makes (or finds) SDL's pointer for `image`; false when SDL cannot.
  bool MakePointer(const std::shared_ptr<const PointerImage>& image);
  // Gives the pointers made from pictures back to SDL.
  void ForgetPointers();
  // The frame into the window's own surface (SdlSurfacePresent.cpp) or
  // through SDL's renderer (SdlRendererPresent.cpp), only what changed.
  void PresentToSurface(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                        std::span<const RECT> changed);
  void PresentToRenderer(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                         std::span<const RECT> changed);
  // A frame drawn in frameImage's own pixels (SdlSurfacePresent.cpp): what
  // changed is sent from there. false when the picture's place on the
  // window is not one to one with the frame, and the surface serves.
  bool PresentFromImage(std::span<const RECT> changed);
  // What the window shows is not the last frame whole any more.
  void ForgetShown() {
    shownSurface = nullptr;
    imageShown = false;
  }
};

}  // namespace platform
