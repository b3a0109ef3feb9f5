#pragma once
// IMViewControl<V> joins a control with one view V. The view is a base
// object, built after the control part so that the control is registered
// with its parent before the view exists; registration is deferred, so the
// tree never reaches the half-built object.
//
// The rectangle and the redraw flag are the view's. The control takes over
// SetRect, GetRect, IsDirty and SetDirty from both bases.

#include "engine/gui/Control.h"
#include "engine/res/DrawSurface.h"
#include "engine/render/View.h"

template <class V>
class IMViewControl : public IMControl, public V {
 public:
  IMViewControl(IMDialogBase* parent, int32_t layer) : IMControl(parent, layer), V() {}

  using IMControl::Draw;
  using IMControl::HitTest;
  using V::Draw;
  using V::HitTest;

  void Disable() override {
    IMControl::Disable();
    SetDirty(true);
  }
  void Enable() override {
    IMControl::Enable();
    SetDirty(true);
  }
  void Hide() override {
    IMControl::Hide();
    SetDirty(true);
  }
  void Show() override {
    IMControl::Show();
    SetDirty(true);
  }

  void SetDirty(bool dirty) override {
    V::dirty = dirty;
    IMControl::SetDirty(dirty);
  }
  bool IsDirty() const override { return V::dirty; }

  // Empty and text views count their whole rectangle; texture views decide
  // by their pixels.
  bool HitTest(int32_t x, int32_t y) override { return !hidden && V::HitTest(POINT{x, y}); }

  // Marks only the view's flag: moving a control announces nothing and does
  // not re-check the hover (the next mouse move does).
  void SetRect(const RECT& r) override {
    if (r == V::rect) return;
    V::rect = r;
    V::dirty = true;
  }
  RECT GetRect() const override { return V::rect; }

  // A changed view reaches where it was drawn last and where it will be.
  bool AddChangedAreas(POINT origin, std::vector<RECT>* areas) const override {
    if (!V::dirty) return true;
    const RECT now = hidden || !parent ? RECT{} : OffsetRect(V::DrawnExtent(), origin.x, origin.y);
    AddToAreas(areas, drawnAt);
    AddToAreas(areas, now);
    return true;
  }

  void DrawView() override {
    const bool shows = !hidden && parent;
    const IMDrawSurface& surface = CurrentDrawSurface();
    drawnAt =
        shows ? OffsetRect(V::DrawnExtent(), surface.drawOriginX, surface.drawOriginY) : RECT{};
    // Wholly outside the viewport (a part of the screen drawn again, or a
    // container's visible rectangle) nothing of it would show.
    const IMViewport v = surface.GetViewport();
    const RECT visible{static_cast<int32_t>(v.X), static_cast<int32_t>(v.Y),
                       static_cast<int32_t>(v.X + v.Width), static_cast<int32_t>(v.Y + v.Height)};
    if (shows && !IsRectEmpty(IntersectRect(drawnAt, visible))) V::Draw();
    SetDirty(false);
  }

 private:
  // Where the view was drawn at the last frame, in screen pixels.
  RECT drawnAt{};
};
