#include "engine/gui/Scroll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/gui/MainWindow.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/window/Messages.h"

namespace {
using boost::placeholders::_1;

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

void PlaceAt(IMControl* piece, int32_t x, int32_t y, int32_t width, int32_t height) {
  piece->SetRect(RECT{x, y, x + width, y + height});
}

// Along the parent's right edge, the whole height of the parent.
RECT DefaultRect(const IMDialogBase* parent) {
  const RECT p = parent ? parent->GetRect() : RECT{0, 0, 800, 600};
  const int32_t width = p.right - p.left;
  return RECT{width - IMScroll::kDefaultWidth, 0, width, p.bottom - p.top};
}

IMScroll::Piece* CreatePiece(IMDialogBase* bar, const std::u16string& skin) {
  return bar->CreateButton(0, 0, skin, skin, skin, skin, 0);
}
}  // namespace

IMScroll::IMScroll(IMDialogBase* parent, std::optional<RECT> rect)
    : IMDialogBase(parent, rect.value_or(DefaultRect(parent)), 0) {
  pressTime = platform::QueryPerformanceCounter();
  ground = CreatePicture(0, 0, u"ScrollBackground", 0);
  upButton = CreatePiece(this, u"ScrollButtonUp");
  downButton = CreatePiece(this, u"ScrollButtonDown");
  pageUpArea = CreatePiece(this, u"ScrollBackground");
  pageDownArea = CreatePiece(this, u"ScrollBackground");
  thumb = CreatePiece(this, u"ScrollSlider");

  for (Piece* piece : {upButton, downButton, pageUpArea, pageDownArea}) {
    piece->ConnectMouseButton(boost::bind(&IMScroll::Step, this, _1));
    piece->ConnectMouseLeft(boost::bind(&IMScroll::Step, this, _1));
  }
  // The window's release and leave end a drag wherever the mouse is; the
  // window hears them before any piece does.
  thumb->ConnectMouseButton(boost::bind(&IMScroll::OnThumbMouse, this, _1));
  if (IMWindow* root = GetWindow()) {
    root->ConnectMouseLeft(boost::bind(&IMScroll::OnThumbMouse, this, _1));
    root->ConnectMouseButton(boost::bind(&IMScroll::OnThumbMouse, this, _1));
  }
  // Laid out at once with a rectangle too: a bar the creator does not
  // touch again must not show its pieces piled in the corner.
  Layout();
}

IMScroll::~IMScroll() { EndInteraction(); }

void IMScroll::SetRect(const RECT& r) {
  IMDialogBase::SetRect(r);
  Layout();
}

void IMScroll::Destroy() {
  EndInteraction();
  Scrolled.disconnect_all_slots();
  IMDialogBase::Destroy();
}

void IMScroll::SetScrollPos(int32_t p) {
  int64_t clamped = std::max<int64_t>(p, minimum);
  clamped = std::min<int64_t>(clamped, int64_t{maximum} - pageSize);
  const int32_t position = Saturate(clamped);
  if (position == scrollPos) return;
  scrollPos = position;
  if (!Scrolled.empty()) Scrolled(IMEvent(this, kEventGeneric), position);
  Layout();
}

void IMScroll::SetRange(int32_t newMinimum, int32_t newMaximum) {
  minimum = newMinimum;
  maximum = newMaximum;
  const int64_t last = int64_t{maximum} - pageSize;
  if (scrollPos > last) scrollPos = Saturate(last);
  if (scrollPos < minimum) scrollPos = minimum;
  if (RangeIsEmpty()) EndInteraction();
  Layout();
}

void IMScroll::SetPageSize(int32_t page) {
  const int64_t last = int64_t{maximum} - page;
  if (scrollPos > last) scrollPos = Saturate(last);
  pageSize = page;
  Layout();
}

void IMScroll::Layout() {
  const RECT r = GetRect();
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  const int64_t track = height - 2 * width;
  const int64_t range = int64_t{maximum} - minimum;
  // Offsets into the track of the thumb's top and bottom and its length.
  // An empty range (or a track with no length) has nothing to show a part
  // of: the thumb covers the whole track.
  int64_t top = 0;
  int64_t bottom = track;
  int64_t length = track;
  if (range > 0 && track > 0) {
    const int64_t offset = int64_t{scrollPos} - minimum;
    top = track * offset / range;
    bottom = track * (offset + pageSize) / range;
    length = track * pageSize / range;
  }
  // A page larger than the range leaves the position below the minimum;
  // the thumb still stays on the track.
  length = std::clamp<int64_t>(length, 0, std::max<int64_t>(track, 0));
  const int64_t thumbTop = std::clamp<int64_t>(top, 0, std::max<int64_t>(track - length, 0));

  PlaceAt(upButton, 0, 0, width, width);
  PlaceAt(pageUpArea, 0, width, width, Saturate(std::max<int64_t>(top + width, 0)));
  PlaceAt(downButton, 0, height - width, width, width);
  PlaceAt(pageDownArea, 0, Saturate(bottom + width), width,
          Saturate(std::max<int64_t>(track - bottom, 0)));
  PlaceAt(ground, 0, 0, width, height);
  const int32_t thumbY = IsDragging() ? thumb->GetRect().top : Saturate(thumbTop + width);
  PlaceAt(thumb, 0, thumbY, width, Saturate(length));
}

std::optional<int32_t> IMScroll::StepFor(const IMControl* piece) const {
  if (piece == upButton) return -(pageSize / 10);
  if (piece == downButton) return pageSize / 10;
  if (piece == pageUpArea) return -pageSize;
  if (piece == pageDownArea) return pageSize;
  return std::nullopt;
}

long IMScroll::Step(const IMMouseEvent& e) {
  // The event may live in the repeat's own slot, which the step cuts.
  const IMMouseEvent event = e;
  if (event.Is(WM_LBUTTONUP) || event.Is(kEventMouseLeave)) {
    // A drag is ended by the window's release or leave; crossing a button
    // or the track while dragging does not drop the thumb.
    if (IsRepeating()) EndInteraction();
    return 0;
  }
  const std::optional<int32_t> step = StepFor(event.source);
  if (!step) return 0;
  if (event.Is(kEventGeneric)) {
    EndInteraction();
    if (RangeIsEmpty()) return 0;
    SetScrollPos(Saturate(int64_t{scrollPos} + *step));
    StartRepeat(event, kRepeatMs);
  } else if (event.Is(WM_LBUTTONDOWN)) {
    if (RangeIsEmpty()) return 0;
    // A press whose release was lost must not leave the old timer running.
    EndInteraction();
    SetScrollPos(Saturate(int64_t{scrollPos} + *step));
    pressTime = platform::QueryPerformanceCounter();
    StartRepeat(event, kFirstRepeatMs);
  }
  return 0;
}

void IMScroll::StartRepeat(const IMMouseEvent& e, uint32_t intervalMs) {
  IMWindow* root = GetWindow();
  if (!root) return;
  IMMouseEvent repeat = e;
  repeat.type = kEventGeneric;
  repeatTimer = root->AddTimer(intervalMs);
  activeConnection = root->ConnectTimer(repeatTimer, boost::bind(&IMScroll::Step, this, repeat));
}

void IMScroll::EndInteraction() {
  if (!activeConnection.connected() && repeatTimer == 0) return;
  activeConnection.disconnect();
  if (repeatTimer != 0) {
    if (IMWindow* root = GetWindow()) root->RemoveTimer(repeatTimer);
    repeatTimer = 0;
  }
}

long IMScroll::OnThumbMouse(const IMMouseEvent& e) {
  IMWindow* root = GetWindow();
  if (e.source == thumb && e.Is(WM_LBUTTONDOWN)) {
    const RECT r = GetRect();
    const bool trackHasLength = r.bottom - r.top > 2 * (r.right - r.left);
    if (!root || RangeIsEmpty() || !trackHasLength) return 0;
    EndInteraction();
    dragX = root->GetLastMouseX();
    dragY = root->GetLastMouseY();
    activeConnection = root->ConnectMouseMoved(boost::bind(&IMScroll::OnThumbMouse, this, _1));
    return 0;
  }
  if (e.Is(WM_LBUTTONUP) || e.Is(kEventMouseLeave)) {
    EndInteraction();
    return 0;
  }
  if (!e.Is(WM_MOUSEMOVE) || !IsDragging() || RangeIsEmpty()) return 0;

  const RECT r = GetRect();
  const int32_t width = r.right - r.left;
  const int32_t height = r.bottom - r.top;
  const int32_t track = height - 2 * width;
  if (track <= 0) return 0;
  const RECT t = thumb->GetRect();
  const int32_t thumbHeight = t.bottom - t.top;
  int64_t y = int64_t{t.top} + e.y - dragY;
  y = std::min<int64_t>(y, height - width - thumbHeight);
  y = std::max<int64_t>(y, width);
  const double range = static_cast<double>(int64_t{maximum} - minimum);
  const double offset = std::floor(range * static_cast<double>(y - width) / track + 0.5);
  const int32_t p = Saturate(int64_t{minimum} + static_cast<int64_t>(offset));
  if (p != scrollPos) SetScrollPos(p);
  // The thumb follows the mouse exactly, not the rounded position.
  PlaceAt(thumb, 0, static_cast<int32_t>(y), width, thumbHeight);
  dragX = e.x;
  dragY = e.y;
  Layout();
  return 0;
}
