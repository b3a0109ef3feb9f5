// SdlWindow, the window on SDL2: its life (the X window or Wayland surface,
// full screen without changing the display mode, the letterbox), its
// message queue and wait, and the pointer's place. The frames' way to the
// screen is in SdlSurfacePresent.cpp (into the window's own surface) and
// SdlRendererPresent.cpp (through SDL's renderer), the pointer's pictures
// in SdlPointer.cpp; SdlWindowState.h holds what they share.
//
// Sections:
//   Helpers          the renderer's choice, the display's absence, the frame's size
//   Video and events StartVideo, CoverDisplay, RefreshGeometry, Handle, Pump
//   The window       Create, Destroy
//   Messages         PeekMessage, PostMessage, WaitMessage (and on X, WaitOnX11)
//   Present          the frame to one of the two paths
//   Geometry, pointer place, icon, keys

#include "engine/platform/window/sdl/SdlWindow.h"

#include <SDL.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "engine/platform/text/Utf.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/platform/window/sdl/Letterbox.h"
#include "engine/platform/window/sdl/ScaledPresent.h"
#include "engine/platform/window/sdl/SdlEventTranslator.h"
#include "engine/platform/window/sdl/SdlKeys.h"
#include "engine/platform/window/sdl/SdlWindowState.h"
#include "engine/platform/window/sdl/X11Window.h"

namespace platform {

namespace {

// The mouse buttons as GetAsyncKeyState knows them.
constexpr int32_t kVirtualLeftButton = 0x01;
constexpr int32_t kVirtualRightButton = 0x02;
constexpr int32_t kVirtualMiddleButton = 0x04;

// The event PostMessage pushes into SDL's queue to wake a thread waiting in
// SDL_WaitEventTimeout. One number for the whole run.
uint32_t WakeEventType() {
  static const uint32_t type = SDL_RegisterEvents(1);
  return type;
}

// How the frames reach the window: through SDL's renderer, or into the
// window's own surface.
struct RendererChoice {
  bool useRenderer = false;
  bool openGl = false;  // the window is made for OpenGL from the start
  uint32_t rendererFlags = 0;
};

RendererChoice ChooseRenderer(bool directRendering) {
  // SDL_GetHint reads the environment's SDL_RENDER_DRIVER too.
  const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (requested != nullptr && *requested != '\0') {
    const bool openGl = std::strncmp(requested, "opengl", 6) == 0;
    return RendererChoice{true, openGl, 0};
  }
  if (directRendering) return RendererChoice{true, true, SDL_RENDERER_ACCELERATED};
  return RendererChoice{};
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL starts its video only when it reaches a display, so a failure here
// nearly always means there is none; say which one it tried.
std::string NoDisplayError(const std::string& sdlSaid) {
  std::string why;
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
    why = "DISPLAY is not set, nor is WAYLAND_DISPLAY";
  } else {
    why = "cannot reach";
    if (IsSet("DISPLAY")) why += std::string(" DISPLAY=") + std::getenv("DISPLAY");
    if (IsSet("WAYLAND_DISPLAY"))
      why += std::string(" WAYLAND_DISPLAY=") + std::getenv("WAYLAND_DISPLAY");
  }
  return "cannot open the window: no display (" + why + "; SDL said: " + sdlSaid + ")";
}

// When no real display answers, SDL quietly falls back on a driver that
// draws into memory. A window nobody can see is no window: such a driver
// counts only when SDL_VIDEODRIVER asks for it by name, as tests do.
bool FellBackOnInvisibleDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked == nullptr || std::string(asked).find(name) == std::string::npos;
}

RECT RectFromSdl(const SDL_Rect& r) { return RECT{r.x, r.y, r.x + r.w, r.y + r.h}; }

// The frame a full-screen window shows one to one: the letterboxed
// picture's own size on the display it opens on (1440 x 1080 on a
// 1920 x 1080 screen). Windowed, or where the display is unknown or
// larger than a frame may be, the client area's size, stretched as
// needed.
RECT FrameSizeFor(int32_t clientWidth, int32_t clientHeight, bool windowed) {
  const RECT client{0, 0, clientWidth, clientHeight};
  SDL_Rect bounds;
  if (windowed || SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
    return client;
  }
  const RECT picture =
      Letterbox(clientWidth, clientHeight, RECT{0, 0, bounds.w, bounds.h}).Picture();
  const int32_t width = picture.right - picture.left;
  const int32_t height = picture.bottom - picture.top;
  // The device's largest back buffer.
  constexpr int32_t kLargestFrameSide = 4096;
  if (width < clientWidth || height < clientHeight || width > kLargestFrameSide ||
      height > kLargestFrameSide) {
    return client;
  }
  return RECT{0, 0, width, height};
}

}  // namespace

std::string SdlSaid() {
  const char* said = SDL_GetError();
  return said != nullptr && *said != '\0' ? said : "nothing";
}

bool SdlWindow::State::StartVideo(std::string* error) {
  if (videoStarted) return true;
  // Ctrl+C in a terminal ends the program as for any other; SDL would
  // otherwise turn it into a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is WM_CLOSE once, not also a quit event after it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error != nullptr) *error = NoDisplayError(SdlSaid());
    return false;
  }
  if (FellBackOnInvisibleDriver()) {
    if (error != nullptr) {
      *error = NoDisplayError(std::string("only its ") + SDL_GetCurrentVideoDriver() +
                              " driver started, which shows nothing");
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  videoStarted = true;
  wakeType = WakeEventType();
  wakeReady = wakeType != static_cast<uint32_t>(-1);
  return true;
}

void SdlWindow::State::CoverDisplay() {
  // Only X can be asked where the window really is; elsewhere SDL's word is
  // all there is.
  if (!x11) return;
  const int index = SDL_GetWindowDisplayIndex(window.get());
  SDL_Rect bounds;
  if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0) return;
  const RECT display = RectFromSdl(bounds);
  const std::optional<RECT> real = x11->Geometry();
  if (real && *real == display) return;
  // Nobody has carried out the full-screen request (yet). Doing it here is
  // harmless when a window manager does it later: it gives the same place.
  x11->Place(display);
}

void SdlWindow::State::RefreshGeometry() {
  if (!window) return;
  SDL_Rect bounds{0, 0, 0, 0};
  const int index = SDL_GetWindowDisplayIndex(window.get());
  if (index >= 0) SDL_GetDisplayBounds(index, &bounds);
  displayOrigin = POINT{bounds.x, bounds.y};

  std::optional<RECT> real = x11 ? x11->Geometry() : std::nullopt;
  if (!real) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window.get(), &x, &y);
    SDL_GetWindowSize(window.get(), &width, &height);
    real = RECT{x, y, x + width, y + height};
  }
  translator.SetLetterbox(
      Letterbox(clientWidth, clientHeight, OffsetRect(*real, -bounds.x, -bounds.y)));
}

void SdlWindow::State::Handle(const SDL_Event& event) {
  if (event.type == wakeType) {
    wakePending = false;
    return;
  }
  if (X11Window::MayHaveMoved(event)) {
    RefreshGeometry();
    return;
  }
  if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
    // The renderer lost what its texture held (a reset device loses the
    // texture itself): the next frame goes up whole.
    if (event.type == SDL_RENDER_DEVICE_RESET && renderer) {
      MakeTexture(textureWidth > 0 ? textureWidth : frameWidth,
                  textureHeight > 0 ? textureHeight : frameHeight);
    }
    textureHoldsFrame = false;
    Append({MSG{WM_PAINT, 0, 0}});
    return;
  }
  if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        ForgetShown();
        RefreshGeometry();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        ForgetShown();
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        translator.SetModifiers(SDL_GetModState());
        break;
      default:
        break;
    }
  }
  translated.clear();
  translator.Translate(WithRealPointer(event), &translated);
  Append(translated);
}

SDL_Event SdlWindow::State::WithRealPointer(const SDL_Event& event) const {
  const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
  if (!button || !globalPointer) return event;
  // SDL gives a press the position of the last motion it saw. Where the
  // window was moved or made full screen after that motion and the pointer
  // has rested since (a window manager placing the window under a pointer
  // that does not move), that position belongs to the window's old place:
  // the pointer is read where it really is instead.
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const RECT window = translator.GetLetterbox().Window();
  SDL_Event real = event;
  real.button.x = x - displayOrigin.x - window.left;
  real.button.y = y - displayOrigin.y - window.top;
  return real;
}

void SdlWindow::State::Pump() {
  if (!videoStarted) return;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    Handle(event);
  }
}

void SdlWindow::State::Append(const std::vector<MSG>& messages) {
  if (messages.empty()) return;
  const std::lock_guard lock(mutex);
  for (const MSG& message : messages) {
    // Like Windows, one WM_PAINT waiting is enough: the frame drawn for it
    // shows everything exposed so far.
    if (message.message == WM_PAINT &&
        std::any_of(queue.begin(), queue.end(),
                    [](const MSG& queued) { return queued.message == WM_PAINT; })) {
      continue;
    }
    queue.push_back(message);
  }
}

SdlWindow::SdlWindow() : state(std::make_unique<State>()) {}

SdlWindow::~SdlWindow() {
  Destroy();
  if (state->wakeFd >= 0) close(state->wakeFd);
  if (state->videoStarted) {
    state->wakeReady = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

bool SdlWindow::Create(const std::u16string& title, int32_t width, int32_t height, bool windowed,
                       std::string* error) {
  Destroy();
  State& s = *state;
  if (!s.StartVideo(error)) return false;
  auto fail = [&](const std::string& what) {
    if (error != nullptr)
      *error = "cannot open the window: " + what + " (SDL said: " + SdlSaid() + ")";
    Destroy();
    return false;
  };

  s.clientWidth = width;
  s.clientHeight = height;
  const RECT frame = FrameSizeFor(width, height, windowed);
  s.frameWidth = frame.right;
  s.frameHeight = frame.bottom;
  s.translator = SdlEventTranslator(width, height);
  // Full screen takes the desktop as it is: the display mode never changes,
  // the picture is scaled into it.
  const std::string utf8Title = Utf16ToUtf8(title);
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool onX11 = driver != nullptr && std::strcmp(driver, "x11") == 0;
  const X11Window::DisplayTraits display =
      onX11 ? X11Window::AskDisplay() : X11Window::DisplayTraits{};
  uint32_t flags = windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height};
  // With nobody to carry out a full-screen request, SDL would wait for an
  // answer that never comes; a window without borders over the whole
  // display is what full screen is there.
  SDL_Rect bounds;
  if (!windowed && !display.windowManager && SDL_GetDisplayBounds(0, &bounds) == 0) {
    flags = SDL_WINDOW_BORDERLESS;
    place = bounds;
  }
  // An X display without direct rendering draws OpenGL on the processor:
  // the window's own surface shows the frames for a fraction of that. SDL's
  // SDL_RENDER_DRIVER still chooses its renderer for those who ask (Mesa's
  // software OpenGL then stands in for a graphics card, as in the tests).
  const RendererChoice choice = ChooseRenderer(display.directRendering);
  // Made for OpenGL from the start: otherwise the accelerated renderer
  // destroys the window and makes it again, which costs a second mapping
  // and, full screen, a second wait for the window manager. A display
  // without OpenGL refuses such a window; then it is an ordinary one.
  if (choice.useRenderer && choice.openGl) {
    s.window.reset(SDL_CreateWindow(utf8Title.c_str(), place.x, place.y, place.w, place.h,
                                    flags | SDL_WINDOW_OPENGL));
  }
  if (!s.window) {
    s.window.reset(SDL_CreateWindow(utf8Title.c_str(), place.x, place.y, place.w, place.h, flags));
  }
  if (!s.window) return fail("SDL could not create it");

  if (choice.useRenderer) {
    s.renderer.reset(SDL_CreateRenderer(s.window.get(), -1, choice.rendererFlags));
    if (s.renderer) {
      if (!s.MakeTexture(s.frameWidth, s.frameHeight)) return fail("no texture for the picture");
    }
  }
  if (choice.rendererFlags == 0 && choice.useRenderer) s.SayWhereARequestLed();
  if (!s.renderer) {
    // Frames go into the window's own surface, only the parts that changed
    // (a blinking caret is a few hundred pixels, not the whole screen).
    // Else SDL puts an OpenGL texture behind that surface after all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(s.window.get())) return fail("no surface to draw the window on");
  }

  // Found only now: an OpenGL renderer may have replaced the X window.
  s.x11 = X11Window::For(s.window.get());
  s.globalPointer = onX11;
  if (s.x11) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // A Wayland compositor draws every pointer from a picture with alpha.
  const bool onWayland = driver != nullptr && std::strcmp(driver, "wayland") == 0;
  s.pointerImages = onWayland || (s.x11 && s.x11->ShowsColourPointers());
  s.premultiplyPointers = onX11;
  if (!windowed) s.CoverDisplay();

  // What SDL reported while the window came up is already known: a freshly
  // shown window gets its three messages below, once.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_WINDOWEVENT, SDL_SYSWMEVENT);
  s.RefreshGeometry();
  s.translator.SetModifiers(SDL_GetModState());
  SDL_StartTextInput();
  s.ApplyCursorVisibility();

  PostMessage(WM_SHOWWINDOW, 1, 0);
  PostMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
  PostMessage(WM_PAINT, 0, 0);
  return true;
}

void SdlWindow::Destroy() {
  State& s = *state;
  if (!s.window) return;
  SDL_StopTextInput();
  s.ForgetPointers();
  s.pointerImages = false;
  s.texture.reset();
  s.renderer.reset();
  s.textureHoldsFrame = false;
  s.ForgetShown();
  s.frameImage.reset();
  s.x11.reset();
  s.window.reset();
  // Input still waiting in SDL was meant for the window that is gone, as on
  // Windows, where a destroyed window's messages go with it. Wake events
  // (user events) stay.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_USEREVENT - 1);
}

bool SdlWindow::IsCreated() const { return state->window != nullptr; }

bool SdlWindow::PeekMessage(MSG* msg) {
  state->Pump();
  const std::lock_guard lock(state->mutex);
  if (state->queue.empty()) return false;
  *msg = state->queue.front();
  state->queue.pop_front();
  return true;
}

void SdlWindow::PostMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  State& s = *state;
  {
    const std::lock_guard lock(s.mutex);
    s.queue.push_back(MSG{message, wParam, lParam});
  }
  s.arrived.notify_all();
  if (s.wakeFd >= 0) {
    const uint64_t one = 1;
    // Only full (after 2^64 - 2 posts nobody waited for) can it refuse.
    [[maybe_unused]] const ssize_t written = write(s.wakeFd, &one, sizeof one);
  }
  if (s.wakeReady && !s.wakePending.exchange(true)) {
    SDL_Event wake;
    SDL_zero(wake);
    wake.type = s.wakeType;
    if (SDL_PushEvent(&wake) != 1) s.wakePending = false;
  }
}

void SdlWindow::WaitMessage(uint32_t timeoutMs) {
  State& s = *state;
  {
    std::unique_lock lock(s.mutex);
    if (!s.queue.empty()) return;
    // Before SDL runs, only PostMessage can bring anything.
    if (!s.videoStarted) {
      s.arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return !s.queue.empty(); });
      return;
    }
  }
  if (s.x11 && s.wakeFd >= 0) {
    s.WaitOnX11(timeoutMs);
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)))) {
    s.Handle(event);
  }
}

void SdlWindow::State::WaitOnX11(uint32_t timeoutMs) {
  // SDL's own wait, on X11, sends the window a message of its own for every
  // event it takes while waiting (its wake-up for other threads, which it
  // sends from the waiting thread too): some thirty for each pointer move,
  // 125 KiB a second to a thin client while the pointer moves. Here the
  // thread waits on the X connection and on the posts of other threads
  // itself, and SDL only reads what came.
  // Posts counted so far are in the queue (or were taken from it): the
  // wait is for those that come after this.
  uint64_t posts = 0;
  [[maybe_unused]] ssize_t got = read(wakeFd, &posts, sizeof posts);
  Pump();
  {
    const std::lock_guard lock(mutex);
    if (!queue.empty()) return;
  }
  if (x11->HasQueuedEvents()) return;
  x11->Flush();
  pollfd waited[2] = {{x11->ConnectionFd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  poll(waited, 2, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
}

void SdlWindow::Present(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                        std::span<const RECT> changed) {
  State& s = *state;
  // A frame is drawn for the picture's size on the display (shown one to
  // one) or for the client area's (stretched); any other has no place to
  // go.
  const bool frameSized = width == s.frameWidth && height == s.frameHeight;
  const bool clientSized = width == s.clientWidth && height == s.clientHeight;
  if (!s.window || pixels == nullptr || !(frameSized || clientSized)) return;
  if (s.renderer) {
    s.PresentToRenderer(pixels, width, height, pitchBytes, changed);
    return;
  }
  const bool inImage = s.frameImage && frameSized &&
                       pixels == reinterpret_cast<const uint8_t*>(s.frameImage->Pixels().get());
  if (inImage && s.PresentFromImage(changed)) return;
  s.PresentToSurface(pixels, width, height, pitchBytes, changed);
}

std::shared_ptr<uint32_t[]> SdlWindow::LendFrame(int32_t width, int32_t height) {
  State& s = *state;
  // Lent only for frames shown one to one, which need no stretching: the
  // picture's size on the display.
  if (!s.window || s.renderer || !s.x11 || width != s.frameWidth || height != s.frameHeight) {
    return nullptr;
  }
  if (!s.frameImage || s.frameImage->Width() != width || s.frameImage->Height() != height) {
    // An image made before stays with the device that draws in it.
    s.frameImage = s.x11->MakeFrameImage(width, height);
    s.imageShown = false;
  }
  return s.frameImage ? s.frameImage->Pixels() : nullptr;
}

RECT SdlWindow::GetClientRect() const {
  return RECT{0, 0, state->clientWidth, state->clientHeight};
}

RECT SdlWindow::GetFrameRect() const { return RECT{0, 0, state->frameWidth, state->frameHeight}; }

POINT SdlWindow::ClientToScreen(POINT p) const {
  return state->translator.GetLetterbox().ClientToScreen(p);
}

POINT SdlWindow::GetCursorPos() const {
  const State& s = *state;
  if (!s.window) return POINT{};
  const Letterbox& box = s.translator.GetLetterbox();
  int x = 0;
  int y = 0;
  if (s.globalPointer) {
    SDL_GetGlobalMouseState(&x, &y);
    return box.DisplayToScreen(POINT{x - s.displayOrigin.x, y - s.displayOrigin.y});
  }
  SDL_GetMouseState(&x, &y);
  return box.ClientToScreen(box.WindowToClient(POINT{x, y}));
}

void SdlWindow::SetCursorPos(int32_t x, int32_t y) {
  const State& s = *state;
  if (!s.window) return;
  const Letterbox& box = s.translator.GetLetterbox();
  if (s.globalPointer) {
    const POINT display = box.ScreenToDisplay(POINT{x, y});
    SDL_WarpMouseGlobal(display.x + s.displayOrigin.x, display.y + s.displayOrigin.y);
    return;
  }
  const POINT window = box.ClientToWindow(box.ScreenToClient(POINT{x, y}));
  SDL_WarpMouseInWindow(s.window.get(), window.x, window.y);
}

void SdlWindow::SetIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitchBytes) {
  if (!state->window) return;
  // SDL copies the pixels into the window's icon; the surface only lends them.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(pixels), width, height, 32, pitchBytes, SDL_PIXELFORMAT_BGRA32);
  if (!icon) return;
  SDL_SetWindowIcon(state->window.get(), icon);
  SDL_FreeSurface(icon);
}

void SdlWindow::ShowFatalError(const std::u16string& title, const std::string& message) {
  // Without a display SDL refuses at once, and the line on stderr is all.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, Utf16ToUtf8(title).c_str(), message.c_str(),
                           state->window.get());
}

bool SdlWindow::IsKeyDown(int32_t virtualKey) const {
  const State& s = *state;
  if (!s.videoStarted) return false;
  uint32_t buttonMask = 0;
  switch (virtualKey) {
    case kVirtualLeftButton:
      buttonMask = SDL_BUTTON_LMASK;
      break;
    case kVirtualRightButton:
      buttonMask = SDL_BUTTON_RMASK;
      break;
    case kVirtualMiddleButton:
      buttonMask = SDL_BUTTON_MMASK;
      break;
    default:
      break;
  }
  if (buttonMask != 0) {
    const uint32_t held = s.globalPointer ? SDL_GetGlobalMouseState(nullptr, nullptr)
                                          : SDL_GetMouseState(nullptr, nullptr);
    return (held & buttonMask) != 0;
  }
  int count = 0;
  const uint8_t* keys = SDL_GetKeyboardState(&count);
  const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
  for (int scancode = 0; scancode < count; ++scancode) {
    if (keys[scancode] != 0 &&
        ScancodeHoldsVirtualKey(static_cast<SDL_Scancode>(scancode), virtualKey, numLock)) {
      return true;
    }
  }
  return false;
}

}  // namespace platform
