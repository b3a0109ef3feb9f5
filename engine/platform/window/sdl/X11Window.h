#pragma once
// The X server's own answers about the SDL window.
//
// SDL believes a full-screen window covers the display as soon as it has
// asked the window manager for it. With no window manager nobody carries
// the request out: the window stays where and as large as it was created
// while SDL reports the display's size. Only the X server knows the real
// geometry, so the backend asks it, and places the window itself when
// nobody else has.
//
// libX11 is opened at run time, the way SDL itself opens it: the program
// then needs it only when it actually runs on X.

#include <SDL.h>

#include <memory>
#include <optional>

#include "engine/platform/geometry/Rect.h"
#include "engine/platform/window/sdl/X11FrameImage.h"

namespace platform {

class X11Window {
 public:
  struct Library;

  // Null unless `window` is an X11 window and libX11 can be opened.
  static std::unique_ptr<X11Window> For(SDL_Window* window);
  // Made by For; Library is this class's own.
  X11Window(std::unique_ptr<Library> library, void* display, unsigned long window);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  // The window's inside in root-window pixels, as the server has it once
  // every request sent so far has been carried out. Empty when the server
  // cannot say.
  std::optional<RECT> Geometry() const;
  // Moves and resizes the window to `root` (root-window pixels) above its
  // siblings, and returns once the server has done what it will do with
  // the request (a window manager may still change it afterwards).
  void Place(const RECT& root);

  // The connection to the X server, for waiting on it: its socket, whether
  // events already read from it wait in Xlib's queue, and sending what
  // Xlib still holds back.
  int ConnectionFd() const;
  bool HasQueuedEvents() const;
  void Flush();

  // An image of width x height that frames are shown from, on this window;
  // null where its visual or the libraries do not allow one.
  std::unique_ptr<X11FrameImage> MakeFrameImage(int32_t width, int32_t height) const;

  // Whether the pointer SDL makes from a colour picture is one with alpha:
  // SDL hands the picture to libXcursor when that is loaded, which makes an
  // ARGB pointer where the server renders them (RENDER 0.5 or later) and a
  // two-colour one, dithered, elsewhere; without libXcursor SDL makes the
  // two-colour one itself. Only the first shows the picture as it is.
  bool ShowsColourPointers() const;

  // Whether `event` is an X event (an SDL_SYSWMEVENT) after which the
  // window may be somewhere else or of another size.
  static bool MayHaveMoved(const SDL_Event& event);

  // What the X display SDL works on offers, asked on a connection of its
  // own before any window exists. When the display cannot be asked, both
  // are taken to be there.
  struct DisplayTraits {
    // Direct rendering (DRI2, DRI3 or NVIDIA's GLX): OpenGL drawn by a
    // graphics card. Without it OpenGL is drawn by the processor, which for
    // showing one picture costs several times what SDL's software renderer
    // does and loads a compiler of many megabytes.
    bool directRendering = true;
    // A window manager (one owning the WM_S0 selection or announcing
    // itself on the root window). Without one nobody carries out a
    // full-screen request, and SDL waits a tenth of a second for it.
    bool windowManager = true;
  };
  static DisplayTraits AskDisplay();

 private:
  std::unique_ptr<Library> library_;
  void* display_;
  unsigned long window_;
};

}  // namespace platform
