// IMDialogBase, the container: its children by layer, the deferred
// additions and removals, and the passing of input, updates and drawing
// down the tree.
//
// Sections:
//   Children      DeleteChildren, AddChild, RemoveChild, FlushRemovals, GetLayer
//   Changes       SetDirty, IsDirty, AddChangedAreas
//   Input         TopmostChildAt, UpdateHover, OnMouseMove, OnMouseButton,
//                 OnMouseLeave, OnKeyboard (and where a press moves the focus)
//   The pass      Update (additions take effect, children update), Draw
//   Focus         OnClose, OnKillFocus, TrackFocus

#include "engine/gui/DialogBase.h"

#include <algorithm>

#include "engine/platform/window/Messages.h"
#include "engine/res/DrawSurface.h"

IMDialogBase::IMDialogBase(IMDialogBase* parent, std::optional<RECT> rect, int32_t layer)
    : IMViewControl<IMEmptyView>(parent, layer) {
  canFocus = true;
  SetRect(rect.value_or(CurrentDrawSurface().ScreenRect()));
}

IMDialogBase::~IMDialogBase() { DeleteChildren(); }

void IMDialogBase::DeleteChildren() {
  FlushRemovals();
  hovered = nullptr;
  focusedChild = nullptr;
  auto deleteAll = [](std::map<int32_t, std::vector<IMControl*>>& collection) {
    auto taken = std::move(collection);
    collection.clear();
    for (auto& [layer, children] : taken) {
      for (IMControl* child : children) delete child;
    }
  };
  deleteAll(layers);
  deleteAll(pendingAdds);
}

template <class Fn>
void IMDialogBase::ForEachLiveChild(Fn fn) const {
  for (const auto& [layer, children] : layers) {
    for (IMControl* child : children) fn(child);
  }
}

bool IMDialogBase::IsLive(IMControl* child) const {
  for (const auto& [layer, children] : layers) {
    if (std::find(children.begin(), children.end(), child) != children.end()) return true;
  }
  return false;
}

bool IMDialogBase::IsQueuedForRemoval(IMControl* child) const {
  return std::find(pendingRemovals.begin(), pendingRemovals.end(), child) != pendingRemovals.end();
}

void IMDialogBase::AddChild(IMControl* child, int32_t layer) {
  if (IsLive(child)) return;
  pendingAdds[layer].push_back(child);
  child->ConnectFocusGained(boost::bind(&IMDialogBase::TrackFocus, this, boost::placeholders::_1));
  child->ConnectFocusLost(boost::bind(&IMDialogBase::TrackFocus, this, boost::placeholders::_1));
  SetDirty(true);
}

void IMDialogBase::RemoveChild(IMControl* child) {
  // Input must never reach a control a handler has just removed, nor
  // anything inside it: forget it now, not at the flush.
  if (hovered == child) hovered = nullptr;
  if (focusedChild == child) focusedChild = nullptr;
  if (IsQueuedForRemoval(child)) return;
  if (IsLive(child)) {
    pendingRemovals.push_back(child);
    SetDirty(true);
    return;
  }
  // A child that never became live leaves the additions and waits for the
  // flush like any other: deleting it here would pull it from under a
  // handler that one of its own signals (or its container's) is running.
  for (auto it = pendingAdds.begin(); it != pendingAdds.end(); ++it) {
    auto& children = it->second;
    auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) continue;
    children.erase(found);
    if (children.empty()) pendingAdds.erase(it);
    pendingRemovals.push_back(child);
    return;
  }
}

void IMDialogBase::FlushRemovals() {
  while (!pendingRemovals.empty()) {
    IMControl* child = pendingRemovals.back();
    pendingRemovals.pop_back();
    auto layer = layers.find(GetLayer(child));
    if (layer != layers.end()) {
      auto& children = layer->second;
      children.erase(std::remove(children.begin(), children.end(), child), children.end());
      if (children.empty()) layers.erase(layer);
    }
    if (hovered == child) hovered = nullptr;
    if (focusedChild == child) focusedChild = nullptr;
    ++childrenChanges;
    delete child;  // flushes the child's own queue in turn
  }
}

int32_t IMDialogBase::GetLayer(IMControl* child) const {
  for (const auto& [layer, children] : layers) {
    if (std::find(children.begin(), children.end(), child) != children.end()) return layer;
  }
  return 0;
}

void IMDialogBase::SetDirty(bool dirty) {
  IMViewControl<IMEmptyView>::SetDirty(dirty);
  if (!dirty) ForEachLiveChild([](IMControl* child) { child->SetDirty(false); });
}

bool IMDialogBase::IsDirty() const {
  if (dirty) return true;
  for (const auto& [layer, children] : layers) {
    for (IMControl* child : children) {
      if (child->IsDirty()) return true;
    }
  }
  return false;
}

bool IMDialogBase::AddChangedAreas(POINT origin, std::vector<RECT>* areas) const {
  if (dirty) return false;
  if (hidden) return true;
  const POINT inner{origin.x + rect.left, origin.y + rect.top};
  for (const auto& [layer, children] : layers) {
    for (IMControl* child : children) {
      if (!child->AddChangedAreas(inner, areas)) return false;
    }
  }
  return true;
}

bool IMDialogBase::TakesTyping() const {
  const auto anyTakes = [](const std::map<int32_t, std::vector<IMControl*>>& collection) {
    for (const auto& [layer, children] : collection) {
      for (IMControl* child : children) {
        if (!child->IsDestroyed() && child->TakesTyping()) return true;
      }
    }
    return false;
  };
  return !destroyed && (anyTakes(layers) || anyTakes(pendingAdds));
}

IMControl* IMDialogBase::TopmostChildAt(int32_t x, int32_t y) const {
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
    const auto& children = layer->second;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      // A closing or destroyed child is still drawn until the flush, but is
      // no longer under the mouse: a screen whose close cascade disturbs
      // its children must not take the hover back on the way out, and run
      // its enter handler for nobody.
      if (!(*child)->IsClosing() && (*child)->HitTest(x, y)) return *child;
    }
  }
  return nullptr;
}

void IMDialogBase::UpdateHover(const IMMouseEvent& e) {
  IMControl* asking = e.source;
  if (asking != this && !asking->HitTest(e.x, e.y) && asking != hovered) return;

  IMControl* previous = hovered;
  // Until a move has brought the pointer over this container (and after it
  // has left), nothing of it is under the pointer, whatever lies at the
  // last position it saw.
  IMControl* found = pointerOver ? TopmostChildAt(e.x, e.y) : nullptr;
  if (found == previous) return;
  hovered = found;
  if (found) found->OnMouseEnter(IMMouseEvent(this, kEventMouseEnter, e.wParam, e.x, e.y));
  // The enter handler may have removed the one the mouse left.
  if (previous && !previous->IsDestroyed()) {
    previous->OnMouseLeave(IMMouseEvent(this, kEventMouseLeave, e.wParam, e.x, e.y));
  }
}

IMMouseEvent IMDialogBase::ToLocal(const IMMouseEvent& e) {
  const RECT r = GetRect();
  return IMMouseEvent(this, e.type, e.wParam, e.x - r.left, e.y - r.top);
}

void IMDialogBase::OnMouseMove(const IMMouseEvent& e) {
  IMControl::OnMouseMove(e);
  // Each step below runs handlers, which may remove this container or the
  // child the event is going to; what they removed is not reached.
  if (destroyed) return;
  const IMMouseEvent local = ToLocal(e);
  lastMouseX = local.x;
  lastMouseY = local.y;
  pointerOver = true;
  UpdateHover(local);
  if (hovered && !destroyed) hovered->OnMouseMove(local);
}

bool IMDialogBase::PressMovesFocusTo(IMControl* child) const {
  if (child == focusedChild || !child->CanFocus()) return false;
  if (child->TakesTyping()) return true;
  // Text typed into a field is never lost to a click on something that
  // takes no typing (a label's box, a scroll bar, the screen around it).
  // The focus given here climbs to the root and takes it from every
  // sibling on the way, so the field may lie anywhere on the chain.
  const IMDialogBase* root = this;
  while (root->GetParent()) root = root->GetParent();
  const IMControl* focused = root;
  while (const auto* container = dynamic_cast<const IMDialogBase*>(focused)) {
    if (!container->focusedChild) break;
    focused = container->focusedChild;
  }
  return !(focused != root && focused->HasFocus() && focused->TakesTyping());
}

void IMDialogBase::OnMouseButton(const IMMouseEvent& e) {
  IMControl::OnMouseButton(e);
  if (destroyed || !hovered) return;
  if (e.Is(WM_LBUTTONDOWN) && PressMovesFocusTo(hovered)) {
    IMControl* pressedChild = hovered;
    if (focusedChild) focusedChild->SetFocus(false);
    if (hovered == pressedChild && !destroyed) pressedChild->SetFocus(true);
  }
  if (hovered && !destroyed) hovered->OnMouseButton(ToLocal(e));
}

void IMDialogBase::OnMouseLeave(const IMMouseEvent& e) {
  IMControl::OnMouseLeave(e);
  pointerOver = false;
  IMControl* left = hovered;
  hovered = nullptr;
  if (left) left->OnMouseLeave(e);
}

void IMDialogBase::OnKeyboard(const IMKeyboardEvent& e) {
  IMControl::OnKeyboard(e);
  // A handler of this container's keys may have closed it, or the child
  // that held the focus.
  if (!destroyed && focusedChild) focusedChild->OnKeyboard(e);
}

void IMDialogBase::Update(const IMEvent& e) {
  FlushRemovals();
  if (!pendingAdds.empty()) ++childrenChanges;
  for (auto& [layer, children] : pendingAdds) {
    auto& live = layers[layer];
    live.insert(live.end(), children.begin(), children.end());
  }
  pendingAdds.clear();
  OnUpdate();
  EmitSignal(Updated, IMEvent(this, kEventUpdate));
  const IMEvent down(e.source, e.type);
  ForEachLiveChild([&down](IMControl* child) { child->Update(down); });
  FlushRemovals();
}

namespace {
RECT ViewportRect(const IMViewport& v) {
  return RECT{static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y),
              static_cast<int32_t>(v.X + v.Width), static_cast<int32_t>(v.Y + v.Height)};
}

IMViewport RectViewport(const RECT& r) {
  return IMViewport{static_cast<uint32_t>(r.left),
                    static_cast<uint32_t>(r.top),
                    static_cast<uint32_t>(r.right - r.left),
                    static_cast<uint32_t>(r.bottom - r.top),
                    0.0f,
                    1.0f};
}
}  // namespace

void IMDialogBase::Draw(const IMEvent& e) {
  if (!hidden) {
    IMDrawSurface& surface = CurrentDrawSurface();
    const IMViewport saved = surface.GetViewport();
    const int32_t ox = surface.drawOriginX;
    const int32_t oy = surface.drawOriginY;
    const RECT r = GetRect();
    // The viewport is the part of the screen every ancestor leaves visible;
    // a container outside it draws nothing at all.
    const RECT visible = IntersectRect(OffsetRect(r, ox, oy), ViewportRect(saved));
    if (!IsRectEmpty(visible)) {
      surface.SetViewport(RectViewport(visible));
      surface.drawOriginX = ox + r.left;
      surface.drawOriginY = oy + r.top;
      const IMEvent down(e.source, e.type);
      ForEachLiveChild([&down](IMControl* child) { child->Draw(down); });
      surface.drawOriginX = ox;
      surface.drawOriginY = oy;
      surface.SetViewport(saved);
      DrawView();
      SetDirty(false);
      EmitSignal(Drawn, IMEvent(this, kEventDraw));
    }
  }
  SetDirty(false);
}

long IMDialogBase::OnClose(const IMEvent& e) {
  ForEachLiveChild([&e](IMControl* child) { child->OnClose(e); });
  Destroy();
  return 0;
}

void IMDialogBase::OnKillFocus(const IMEvent& e) {
  IMControl::OnKillFocus(e);
  focusedChild = nullptr;
  ForEachLiveChild([&e](IMControl* child) { child->OnKillFocus(e); });
}

long IMDialogBase::TrackFocus(const IMEvent& f) {
  // A destroyed child keeps its focus notices for this tracker, but the
  // focus chain must not lead to it again.
  if (f.Is(kEventFocusGained) && f.source != focusedChild && !f.source->IsDestroyed()) {
    SetFocus(true);
    if (focusedChild) focusedChild->SetFocus(false);
    focusedChild = f.source;
  } else if (f.Is(kEventFocusLost) && f.source == focusedChild) {
    focusedChild = nullptr;
  }
  return 1;
}
