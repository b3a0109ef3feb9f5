#pragma once
// The window service: the program's one top-level window, its message
// queue speaking window-message numbers, the pointer and the keyboard state.
//
// There are two backends. The SDL one shows a real window on the desktop;
// the headless one is an in-memory queue that tests post to, with a cursor
// they place and a Ctrl key they hold. The engine above talks only to the
// free functions at the end of this header and does not know which backend
// runs.
//
// Coordinates. The client area is always 800 x 600 client pixels, however
// large the window really is (full screen scales the picture to fit and
// letterboxes it). "Screen" coordinates are client pixels too, counted from
// the top-left of the display the window is on: client = screen - the
// client origin that ClientToScreen(0, 0) gives. GetCursorPos, SetCursorPos
// and WM_MOUSEWHEEL's position use them, so that the pointer glide and the
// hover polling agree with the positions mouse messages carry.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/platform/geometry/Rect.h"
#include "engine/platform/window/Messages.h"

namespace platform {

// One queued message. The program has one window, so no window handle.
struct MSG {
  uint32_t message = WM_NULL;
  uint32_t wParam = 0;
  int32_t lParam = 0;
};

// A picture for the display's own pointer: `width` x `height` pixels, rows
// packed, each pixel B, G, R, A in memory order with straight (not
// premultiplied) alpha. The pixel at `hotSpot` is the one that points; it
// lies inside the picture.
struct PointerImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;
  POINT hotSpot{};
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;

  // Opens the window with a client area of `width` x `height`: windowed, a
  // window of that size; otherwise full screen on the desktop's own mode
  // (the display mode is never changed). On success the queue then holds
  // WM_SHOWWINDOW (1), WM_SIZE (SIZE_RESTORED) and WM_PAINT, as a freshly
  // shown window receives them. On failure returns false and puts one line
  // saying what is missing into `error`.
  virtual bool Create(const std::u16string& title, int32_t width, int32_t height, bool windowed,
                      std::string* error) = 0;
  // Closes the native window. The queue stays usable (WM_QUIT is posted
  // after this).
  virtual void Destroy() = 0;
  virtual bool IsCreated() const = 0;

  // Takes the oldest queued message, after turning whatever the desktop has
  // delivered into messages. false when the queue is empty.
  virtual bool PeekMessage(MSG* msg) = 0;
  // Appends a message to the queue. Safe from any thread; wakes a waiting
  // WaitMessage.
  virtual void PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) = 0;
  // Blocks until a message may be there or `timeoutMs` has passed. The
  // headless backend returns at once: the manual clock decides time there.
  virtual void WaitMessage(uint32_t timeoutMs) = 0;

  // Shows a frame of the client area's size, or of GetFrameRect's size
  // (drawn for the display's pixels, shown one to one): rows of
  // `pitchBytes` bytes, pixels in memory order B, G, R, A (alpha ignored).
  // `changed` holds the parts of the frame that may differ from the frame
  // presented before (empty: none); a backend that still shows that frame
  // need only show these again.
  virtual void Present(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                       std::span<const RECT> changed) = 0;

  // Memory for frames of `width` x `height` (rows of width * 4 bytes) that
  // Present shows straight from, with no copy of its own: given where the
  // display can read the program's memory (X's shared images) or take
  // parts of it as they are. Null where the backend has none to lend; a
  // frame drawn elsewhere is shown as ever.
  virtual std::shared_ptr<uint32_t[]> LendFrame(int32_t /*width*/, int32_t /*height*/) {
    return nullptr;
  }

  virtual RECT GetClientRect() const = 0;  // (0, 0, width, height)
  // The size of frame the window shows pixel for pixel: the client area as
  // large as it really appears on the display (full screen on 1920 x 1080,
  // 1440 x 1080), so that a frame drawn that large is sharp there. The
  // client area itself wherever the window is shown at its own size.
  virtual RECT GetFrameRect() const { return GetClientRect(); }
  virtual POINT ClientToScreen(POINT p) const = 0;
  virtual POINT GetCursorPos() const = 0;
  virtual void SetCursorPos(int32_t x, int32_t y) = 0;
  // The display counter: the pointer is shown while it is >= 0. Returns the
  // new count.
  virtual int32_t ShowCursor(bool show) = 0;
  // Whether the key with this virtual-key code is held right now.
  virtual bool IsKeyDown(int32_t virtualKey) const = 0;
  // Tells the user, where there is a display to tell it on, why the
  // program cannot go on; returns when they have read it. Nothing happens
  // where there is nobody to show it to.
  virtual void ShowFatalError(const std::u16string& /*title*/, const std::string& /*message*/) {}
  // Gives the window the program's icon: `width` x `height` pixels, rows of
  // `pitchBytes` bytes, each pixel B, G, R, A in memory order. The backend
  // keeps its own copy. Nothing where no desktop shows icons.
  virtual void SetIcon(const uint8_t* /*pixels*/, int32_t /*width*/, int32_t /*height*/,
                       int32_t /*pitchBytes*/) {}

  // The display's pixels per client pixel: how much larger than the client
  // area the picture really is on the screen (the screen's height over 600
  // on a full screen of another shape). 1 where nothing is scaled.
  virtual double DisplayScale() const { return 1.0; }
  // Whether the display's own pointer can show a colour picture with
  // alpha (SetPointerImage), which costs nothing per pointer move.
  virtual bool CanShowPointerImage() const { return false; }
  // While an image is set, the pointer shows it over the window, whatever
  // the display counter says: the image stands for a picture the program
  // would otherwise draw under the pointer itself. Null gives the pointer
  // its ordinary look back, shown or hidden by the counter. Setting the
  // image that is set already changes nothing; the backend keeps the image.
  // Returns whether the pointer now shows the image (false where the
  // display cannot: the caller draws its picture itself then).
  virtual bool SetPointerImage(std::shared_ptr<const PointerImage> image) {
    return image == nullptr;
  }
};

// The backend in use: the one installed last, or else a new SDL backend.
WindowBackend& CurrentWindowBackend();
// Installs `backend` (owned from now on) and returns it; null goes back to
// the default.
WindowBackend* InstallWindowBackend(std::unique_ptr<WindowBackend> backend);

// The calls the engine makes, on the current backend.
bool PeekMessageW(MSG* msg);
void PostMessageW(uint32_t message, uint32_t wParam, int32_t lParam);
void PostQuitMessage(int32_t exitCode);
void WaitMessage(uint32_t timeoutMs);
RECT GetClientRect();
RECT GetFrameRect();
POINT ClientToScreen(POINT p);
POINT GetCursorPos();
void SetCursorPos(int32_t x, int32_t y);
int32_t ShowCursor(bool show);
// The top bit (0x8000) is set while the key is down.
int16_t GetAsyncKeyState(int32_t virtualKey);
void SetWindowIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes);
double GetDisplayScale();
bool CanShowPointerImage();
bool SetPointerImage(std::shared_ptr<const PointerImage> image);

// A private message number for `name`, the same for the same name for the
// whole run, from the range 0xC000 to 0xFFFF. Safe from any thread.
uint32_t RegisterWindowMessageW(const std::u16string& name);

}  // namespace platform
