// IMWindow, the root of the control tree, and the main loop.
//
// Sections:
//   Helpers           the native window's messages as events, the root
//   Life              IMWindow, ~IMWindow (the engine goes after the tree)
//   Frames            RenderFrame (whole, or only the parts that changed)
//   Input             PollMouseOver, HandleMessage, PlacePointer,
//                     KeysBeforeButton, IsPress
//   Timers            AddTimer, RemoveTimer, FireDueTimers, RequestPassBy,
//                     IdleWaitMs (how long a quiet pass may sleep)
//   The pointer       SetCursorPosition, GlideTo
//   The loop          CreateMainWindow, RunMessageLoopPass, RunMessageLoop

#include "engine/gui/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/text/Utf.h"
#include "engine/res/DrawSurface.h"
#include "engine/res/ResourceManager.h"

namespace {
IMWindow* mainWindow = nullptr;

// The wait after a pass that did something: what it changed may need one
// more pass (a control it created becomes live, a handler that polls sees
// it) before the loop can sleep.
constexpr uint32_t kShortWaitMs = 1;

constexpr uint32_t kGlideMoves = 50;
constexpr uint32_t kGlideIntervalMs = 20;

// One move of a glide. Each move removes its own timer and, unless it was
// the last, starts a new one carrying the next move.
struct GlideTick {
  IMWindow* window;
  FLOATPOINT point;
  FLOATPOINT step;
  POINT target;
  uint32_t movesLeft;
  uint32_t timerId;
  uint32_t interval;

  // Fifty single-precision steps summed drift off the target (100 may be
  // reached as 99.99999, which truncates to 99), so the last move goes to
  // the target itself rather than to the sum.
  POINT Position() const {
    if (movesLeft <= 1) return target;
    return POINT{static_cast<int32_t>(std::trunc(point.x)),
                 static_cast<int32_t>(std::trunc(point.y))};
  }

  long operator()(IMControl* picture, const IMEvent&) const {
    const auto [x, y] = Position();
    if (picture) {
      const RECT r = picture->GetRect();
      picture->SetRect(RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)});
    } else {
      window->SetCursorPosition(x, y);
    }
    window->RemoveTimer(timerId);
    if (movesLeft <= 1) return 0;
    GlideTick next = *this;
    next.point = FLOATPOINT{point.x + step.x, point.y + step.y};
    next.movesLeft = movesLeft - 1;
    next.timerId = window->AddTimer(interval);
    next.Arm(picture);
    return 0;
  }

  // Connects this move to its timer, bound to the picture so that the glide
  // ends with it. The picture's end cuts only the move's own slot; a second
  // slot then takes the timer away, which would otherwise go on firing
  // every 20 ms for nobody.
  void Arm(IMControl* picture) const {
    const boost::signals2::connection move =
        window->ConnectTimer(timerId, boost::bind<long>(*this, picture, boost::placeholders::_1));
    if (!picture) return;
    IMWindow* const owner = window;
    const uint32_t id = timerId;
    window->ConnectTimer(id, [owner, id, move](const IMEvent&) {
      if (!move.connected()) owner->RemoveTimer(id);
      return 0L;
    });
  }
};
}  // namespace

IMWindow* GetMainWindow() { return mainWindow; }

IMWindow::IMWindow() : IMDialogBase(nullptr) { mainWindow = this; }

IMWindow::~IMWindow() {
  // The children go before the engine does: their views give their
  // textures back to it.
  DeleteChildren();
  IMResourceManager::StopEngine();
  mainWindow = nullptr;
  auto& backend = platform::CurrentWindowBackend();
  if (backend.IsCreated()) backend.Destroy();
  timers.clear();
  retiredTimers.clear();
}

void IMWindow::Destroy() { platform::PostQuitMessage(0); }

void IMWindow::RenderFrame() {
  if (suspended) return;
  IMDrawSurface& surface = CurrentDrawSurface();
  if (IsDirty()) {
    // Where only a few views changed (a caret's blink, the game's own
    // pointer moving), only the part of the screen they reach is drawn
    // again: the clear and the containers keep to the viewport, and the
    // views outside it record nothing.
    const RECT screen = surface.ScreenRect();
    std::vector<RECT> parts;
    int64_t partsArea = 0;
    const bool bounded = AddChangedAreas(POINT{0, 0}, &parts);
    for (RECT& part : parts) {
      part = IntersectRect(part, screen);
      partsArea += RectArea(part);
    }
    std::erase_if(parts, [](const RECT& part) { return IsRectEmpty(part); });
    if (!bounded || parts.empty() || partsArea * 2 >= RectArea(screen)) parts.assign(1, screen);
    const IMViewport whole = surface.GetViewport();
    surface.BeginScene();
    for (const RECT& part : parts) {
      surface.SetViewport(IMViewport{static_cast<uint32_t>(part.left),
                                     static_cast<uint32_t>(part.top),
                                     static_cast<uint32_t>(part.right - part.left),
                                     static_cast<uint32_t>(part.bottom - part.top), 0.0f, 1.0f});
      surface.Clear(0xFF000000u);
      Draw(IMEvent(this, kEventDraw));
    }
    surface.SetViewport(whole);
    ++surface.frameCount;
    surface.EndScene();
    surface.Present();
    SetDirty(false);
    passWorked = true;
  } else {
    ++surface.frameCount;
  }
}

void IMWindow::PollMouseOver() {
  const POINT origin = platform::ClientToScreen(POINT{0, 0});
  const RECT client = OffsetRect(platform::GetClientRect(), origin.x, origin.y);
  const POINT cursor = platform::GetCursorPos();
  const bool inside = PtInRect(client, cursor);
  if (inside && !mouseOver) {
    OnMouseEnter(IMMouseEvent(this, kEventMouseEnter, 0, cursor.x, cursor.y));
    // The tree learns where the pointer is from moves only. A pointer that
    // rests where the window appeared (or came back) has not moved, so it
    // is placed now: what lies under it takes the hover, and nothing that
    // is not under it does.
    PlacePointer(POINT{cursor.x - origin.x, cursor.y - origin.y}, 0, false);
  } else if (inside && IsPointerOver() && ChildrenChanges() != placedAtChanges) {
    // A screen or an overlay opened or closed under a pointer at rest: what
    // lies under it now takes the hover, as a move would give it. The game
    // screen that an exit prompt uncovers hides the pointer again under its
    // brush without waiting for the pupil to move the mouse.
    PlacePointer(POINT{cursor.x - origin.x, cursor.y - origin.y}, 0, true);
  } else if (!inside && mouseOver) {
    OnMouseLeave(IMMouseEvent(this, kEventMouseLeave, 0, cursor.x, cursor.y));
  }
  placedAtChanges = ChildrenChanges();
}

void IMWindow::HandleMessage(const platform::MSG& msg) {
  if (messageDispatcher) messageDispatcher(msg);
  IMDrawSurface& surface = CurrentDrawSurface();
  const auto message = static_cast<int32_t>(msg.message);
  switch (msg.message) {
    case WM_DESTROY:
      platform::PostQuitMessage(0);
      break;
    case WM_SIZE:
      suspended = msg.wParam == SIZE_MINIMIZED;
      break;
    case WM_PAINT:
      if (!surface.CheckDeviceLost() || surface.RestoreDevice()) SetDirty(true);
      break;
    case WM_CLOSE:
      OnClose(IMEvent(this, kEventClose));
      break;
    case WM_SHOWWINDOW:
      suspended = msg.wParam == 0;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      OnKeyboard(IMKeyboardEvent(this, message, msg.wParam, msg.lParam));
      break;
    case WM_MOUSEMOVE:
      if (surface.CheckDeviceLost()) break;
      OnMouseMove(
          IMMouseEvent(this, message, msg.wParam, LParamX(msg.lParam), LParamY(msg.lParam)));
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // A press goes to what is under it now. No move may have brought the
      // pointer there (it has not moved since the program started), or
      // what lies under a resting pointer may have changed since its last
      // move: an exit prompt opened over the screen the pointer rests on.
      PlacePointer(POINT{LParamX(msg.lParam), LParamY(msg.lParam)}, KeysBeforeButton(msg),
                   IsPress(msg.message));
      OnMouseButton(
          IMMouseEvent(this, message, msg.wParam, LParamX(msg.lParam), LParamY(msg.lParam)));
      break;
    case WM_MOUSEWHEEL:
      // Its position is on the screen, not in the window: the wheel goes
      // where the last move went.
      OnMouseButton(
          IMMouseEvent(this, message, msg.wParam, LParamX(msg.lParam), LParamY(msg.lParam)));
      break;
    case WM_ENTERSIZEMOVE:
      suspended = true;
      break;
    case WM_EXITSIZEMOVE:
      suspended = false;
      break;
    default:
      // Right and middle double clicks and dead keys do not reach the tree.
      break;
  }
  // What the system does after the program's own handling: a close request
  // that the program let through destroys the window, and a destroyed
  // window ends the loop.
  if (msg.message == WM_CLOSE) {
    auto& backend = platform::CurrentWindowBackend();
    if (backend.IsCreated()) backend.Destroy();
    HandleMessage(platform::MSG{WM_DESTROY, 0, 0});
  }
}

void IMWindow::PlacePointer(POINT client, uint32_t keys, bool always) {
  const bool known = IsPointerOver() && client.x == GetLastMouseX() && client.y == GetLastMouseY();
  if (known && !always) return;
  OnMouseMove(IMMouseEvent(this, WM_MOUSEMOVE, keys, client.x, client.y));
}

uint32_t IMWindow::KeysBeforeButton(const platform::MSG& msg) {
  uint32_t button = 0;
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      button = MK_LBUTTON;
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      button = MK_RBUTTON;
      break;
    default:
      button = MK_MBUTTON;
      break;
  }
  return IsPress(msg.message) ? msg.wParam & ~button : msg.wParam | button;
}

bool IMWindow::IsPress(uint32_t message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
         message == WM_MBUTTONDOWN;
}

uint32_t IMWindow::AddTimer(uint32_t intervalMs) {
  const uint32_t id = ++nextTimerId;
  timers.emplace(id, std::make_unique<IMTimer>(intervalMs, platform::QueryPerformanceCounter()));
  return id;
}

void IMWindow::RemoveTimer(uint32_t id) {
  auto it = timers.find(id);
  if (id == 0 || it == timers.end()) return;
  it->second->fired.disconnect_all_slots();
  if (firingTimers) retiredTimers.push_back(std::move(it->second));
  timers.erase(it);
}

boost::signals2::connection IMWindow::ConnectTimer(uint32_t id,
                                                   const IMEventSignal::slot_type& slot) {
  auto it = timers.find(id);
  if (id == 0 || it == timers.end()) return {};
  return it->second->fired.connect(slot);
}

void IMWindow::FireDueTimers() {
  if (timers.empty()) return;
  const int64_t now = platform::QueryPerformanceCounter();
  const int64_t frequency = platform::QueryPerformanceFrequency();
  firingTimers = true;
  // Visit by id rather than by iterator: a handler may remove any timer,
  // the next one included, and timers it adds (higher ids) are visited in
  // this same pass.
  for (auto it = timers.begin(); it != timers.end();) {
    const uint32_t id = it->first;
    IMTimer& timer = *it->second;
    // A timer created during this pass was stamped after `now`; it has
    // waited no time at all, not a negative (and, unsigned, enormous) one.
    const int64_t elapsedMs = std::max<int64_t>(0, (now - timer.last) * 1000 / frequency);
    if (elapsedMs >= static_cast<int64_t>(timer.interval)) {
      timer.last = platform::QueryPerformanceCounter();
      passWorked = true;
      EmitSignal(timer.fired, IMEvent(this, kEventGeneric));
    }
    it = timers.upper_bound(id);
  }
  firingTimers = false;
  retiredTimers.clear();
}

void IMWindow::RequestPassBy(int64_t counter) {
  if (!passDue || counter < *passDue) passDue = counter;
}

uint32_t IMWindow::IdleWaitMs() const {
  // While suspended, or while the device is lost (until a paint message
  // restores it), a dirty tree cannot be drawn, so it asks for nothing.
  const bool canDraw = !suspended && !CurrentDrawSurface().IsDeviceLost();
  if (passWorked || (canDraw && IsDirty())) return kShortWaitMs;
  const int64_t now = platform::QueryPerformanceCounter();
  const int64_t frequency = platform::QueryPerformanceFrequency();
  int64_t due = now + int64_t{kLongestWaitMs} * frequency / 1000;
  if (passDue) due = std::min(due, *passDue);
  for (const auto& [id, timer] : timers) {
    // FireDueTimers fires once (now - last) * 1000 / frequency, rounded
    // down, reaches the interval: at `last` plus the interval in ticks,
    // rounded up.
    const int64_t ticks = (int64_t{timer->interval} * frequency + 999) / 1000;
    if (ticks < due - timer->last) due = timer->last + ticks;
  }
  if (due <= now) return 0;
  // Rounded up, so that the pass after the wait finds the time reached.
  return static_cast<uint32_t>(((due - now) * 1000 + frequency - 1) / frequency);
}

void IMWindow::SetCursorPosition(int32_t x, int32_t y) {
  const POINT origin = platform::ClientToScreen(POINT{0, 0});
  platform::SetCursorPos(origin.x + x, origin.y + y);
}

void IMWindow::GlideTo(float fromX, float fromY, int32_t toX, int32_t toY, IMControl* picture) {
  const FLOATPOINT step{(static_cast<float>(toX) - fromX) / static_cast<float>(kGlideMoves),
                        (static_cast<float>(toY) - fromY) / static_cast<float>(kGlideMoves)};
  const GlideTick first{.window = this,
                        .point = FLOATPOINT{fromX + step.x, fromY + step.y},
                        .step = step,
                        .target = POINT{toX, toY},
                        .movesLeft = kGlideMoves,
                        .timerId = AddTimer(kGlideIntervalMs),
                        .interval = kGlideIntervalMs};
  first.Arm(picture);
}

IMWindow* CreateMainWindow(const std::u16string& title, std::optional<RECT> rect, bool windowed) {
  RECT client{0, 0, IMDetachedDrawSurface::kScreenWidth, IMDetachedDrawSurface::kScreenHeight};
  if (rect) client = RECT{0, 0, rect->right - rect->left, rect->bottom - rect->top};
  auto& backend = platform::CurrentWindowBackend();
  std::string error;
  if (!backend.Create(title, client.right, client.bottom, windowed, &error)) {
    std::fprintf(stderr, "%s: %s\n", platform::Utf16ToUtf8(title).c_str(), error.c_str());
    backend.ShowFatalError(title, error);
    std::exit(1);
  }
  // Without a device there is nothing to show: say why and stop, rather
  // than let the exception end the program with a crash report.
  try {
    IMResourceManager::StartEngine(windowed);
  } catch (const std::exception& e) {
    const std::string message = std::string("cannot draw on this display: ") + e.what();
    std::fprintf(stderr, "%s: %s\n", platform::Utf16ToUtf8(title).c_str(), message.c_str());
    backend.ShowFatalError(title, message);
    backend.Destroy();
    std::exit(1);
  }
  auto* root = new IMWindow();
  root->SetMessageDispatcher([](const platform::MSG& msg) {
    if (engineInstance) engineInstance->HandleSoundMessage(msg);
  });
  return root;
}

LoopPass RunMessageLoopPass(IMWindow* root) {
  platform::MSG msg;
  if (platform::PeekMessageW(&msg)) {
    if (msg.message == WM_QUIT) return LoopPass::Quit;
    if (IMWindow* window = GetMainWindow()) window->HandleMessage(msg);
    return LoopPass::Message;
  }
  if (!root) {
    platform::WaitMessage(kShortWaitMs);
    return LoopPass::Idle;
  }
  root->passWorked = false;
  root->passDue.reset();
  if (!CurrentDrawSurface().IsDeviceLost()) {
    root->Update(IMEvent(root, kEventUpdate));
    root->RenderFrame();
  }
  root->FireDueTimers();
  platform::WaitMessage(root->IdleWaitMs());
  return LoopPass::Idle;
}

int RunMessageLoop(IMWindow* root) {
  while (RunMessageLoopPass(root) != LoopPass::Quit) {
  }
  return 0;
}
