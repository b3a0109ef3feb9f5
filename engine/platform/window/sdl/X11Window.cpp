/*
 * Gives the program the X server's own view of an SDL window on X11, calling Xlib through function
 * pointers looked up at run time instead of linking it. For takes the display and window from SDL
 * and opens the Library, and the instance methods then work on SDL's own display connection
 * through those pointers. Geometry and Place each end with a sync, so what they read or ask
 * reflects the server's state. AskDisplay instead opens a connection of its own and closes it
 * before returning.
 */
#include "engine/platform/window/sdl/X11Window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace platform {

// The few Xlib entry points the backend needs, looked up in the libX11 that
// SDL has already loaded.
struct X11Window::Library {
  // Set by Open and closed by the destructor; it stays null when dlopen fails.
  void* handle = nullptr;
  Status (*getGeometry)(Display*, Drawable, ::Window*, int*, int*, unsigned int*, unsigned int*,
                        unsigned int*, unsigned int*) = nullptr;
  Bool (*translateCoordinates)(Display*, ::Window, ::Window, int, int, int*, int*,
                               ::Window*) = nullptr;
  int (*moveResizeWindow)(Display*, ::Window, int, int, unsigned int, unsigned int) = nullptr;
  int (*raiseWindow)(Display*, ::Window) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*flush)(Display*) = nullptr;
  int (*eventsQueued)(Display*, int) = nullptr;
  int (*connectionNumber)(Display*) = nullptr;

  // dlclose gives back only the reference this Open took, so a libX11 loaded elsewhere in the
  // process stays loaded.
  ~Library() {
    if (handle != nullptr) dlclose(handle);
  }

  template <typename Function>
  bool Find(Function** function, const char* name) {
    *function = reinterpret_cast<Function*>(dlsym(handle, name));
    return *function != nullptr;
  }

  bool Open() {
    // RTLD_NOW resolves every symbol at once, and RTLD_LOCAL keeps them out of the global symbol
    // namespace.
    handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr && Find(&getGeometry, "XGetGeometry") &&
           Find(&translateCoordinates, "XTranslateCoordinates") &&
           Find(&moveResizeWindow, "XMoveResizeWindow") && Find(&raiseWindow, "XRaiseWindow") &&
           Find(&sync, "XSync") && Find(&flush, "XFlush") && Find(&eventsQueued, "XEventsQueued") &&
           Find(&connectionNumber, "XConnectionNumber");
  }
};

std::unique_ptr<X11Window> X11Window::For(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in before it answers.
  SDL_VERSION(&info.version);
  // Any other backend, such as Wayland, or a failed query yields null, and nothing is opened.
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return nullptr;
  }
  auto library = std::make_unique<Library>();
  if (!library->Open()) return nullptr;
  return std::make_unique<X11Window>(std::move(library), info.info.x11.display,
                                     info.info.x11.window);
}

X11Window::X11Window(std::unique_ptr<Library> library, void* display, unsigned long window)
    : library_(std::move(library)), display_(display), window_(window) {}

X11Window::~X11Window() = default;

std::optional<RECT> X11Window::Geometry() const {
  auto* display = static_cast<Display*>(display_);
  // The sync with False waits until the server has handled every request sent so far and keeps the
  // pending events, so a preceding Place is already reflected.
  library_->sync(display, False);
  ::Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (library_->getGeometry(display, window_, &root, &x, &y, &width, &height, &border, &depth) ==
      0) {
    return std::nullopt;
  }
  // XGetGeometry counts from the parent, which is a window manager's frame
  // when there is one; the root's coordinates come from translating.
  ::Window child = 0;
  // The window's own origin (0, 0) is translated into root coordinates; the child it lands in is
  // not used.
  if (!library_->translateCoordinates(display, window_, root, 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  // With the origin at (100, 50) and a 640x480 inside, this gives {100, 50, 740, 530}.
  return RECT{x, y, x + static_cast<int32_t>(width), y + static_cast<int32_t>(height)};
}

void X11Window::Place(const RECT& root) {
  auto* display = static_cast<Display*>(display_);
  // For root {10, 20, 810, 620} the window goes to (10, 20) at 800x600.
  library_->moveResizeWindow(display, window_, root.left, root.top,
                             static_cast<unsigned int>(root.right - root.left),
                             static_cast<unsigned int>(root.bottom - root.top));
  library_->raiseWindow(display, window_);
  library_->sync(display, False);
}

int X11Window::ConnectionFd() const {
  return library_->connectionNumber(static_cast<Display*>(display_));
}

bool X11Window::HasQueuedEvents() const {
  // QueuedAlready counts only events Xlib has already read, without reading the socket or
  // flushing.
  return library_->eventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

void X11Window::Flush() { library_->flush(static_cast<Display*>(display_)); }

std::unique_ptr<X11FrameImage> X11Window::MakeFrameImage(int32_t width, int32_t height) const {
  return X11FrameImage::Make(display_, window_, width, height);
}

bool X11Window::ShowsColourPointers() const {
  // Only the libXcursor already in the process counts: it is SDL's.
  void* handle = dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  auto* supportsArgb = reinterpret_cast<int (*)(Display*)>(dlsym(handle, "XcursorSupportsARGB"));
  const bool argb = supportsArgb != nullptr && supportsArgb(static_cast<Display*>(display_)) != 0;
  dlclose(handle);
  return argb;
}

X11Window::DisplayTraits X11Window::AskDisplay() {
  DisplayTraits traits;
  // Every early exit returns the defaults, with both traits true.
  void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return traits;
  auto* openDisplay = reinterpret_cast<Display* (*)(const char*)>(dlsym(handle, "XOpenDisplay"));
  auto* closeDisplay = reinterpret_cast<int (*)(Display*)>(dlsym(handle, "XCloseDisplay"));
  auto* queryExtension = reinterpret_cast<Bool (*)(Display*, const char*, int*, int*, int*)>(
      dlsym(handle, "XQueryExtension"));
  auto* internAtom =
      reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(handle, "XInternAtom"));
  auto* selectionOwner =
      reinterpret_cast<::Window (*)(Display*, Atom)>(dlsym(handle, "XGetSelectionOwner"));
  auto* getProperty = reinterpret_cast<int (*)(
      Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
      unsigned long*, unsigned char**)>(dlsym(handle, "XGetWindowProperty"));
  auto* freeData = reinterpret_cast<int (*)(void*)>(dlsym(handle, "XFree"));
  if (openDisplay != nullptr && closeDisplay != nullptr && queryExtension != nullptr &&
      internAtom != nullptr && selectionOwner != nullptr && getProperty != nullptr &&
      freeData != nullptr) {
    if (Display* display = openDisplay(nullptr)) {
      // This is reached only once a connection is open; the loop does not stop early, so any one
      // of the three extensions counts.
      traits.directRendering = false;
      for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        if (queryExtension(display, extension, &opcode, &event, &error)) {
          traits.directRendering = true;
        }
      }
      // On screen 0 this is "WM_S0", the selection a window manager for that screen owns.
      const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
      bool manager = selectionOwner(display, internAtom(display, selection.c_str(), False)) != 0;
      if (!manager) {
        // With only-if-exists True, no client having interned the name yields 0, and there is then
        // no property to read.
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        if (check != 0) {
          Atom type = 0;
          int format = 0;
          unsigned long items = 0;
          unsigned long left = 0;
          unsigned char* data = nullptr;
          // At most one long is read from the root window; any item means a manager announced
          // itself there.
          if (getProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                          &type, &format, &items, &left, &data) == Success) {
            manager = items > 0;
          }
          // The data is freed whatever the result, since a reply can carry data even when nothing
          // counts.
          if (data != nullptr) freeData(data);
        }
      }
      traits.windowManager = manager;
      closeDisplay(display);
    }
  }
  dlclose(handle);
  return traits;
}

bool X11Window::MayHaveMoved(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return false;
  }
  switch (event.syswm.msg->msg.x11.event.type) {
    // A configure changes position or size, a reparent puts the window into a frame, and a map may
    // come after the manager placed it.
    case ConfigureNotify:
    case ReparentNotify:
    case MapNotify:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
