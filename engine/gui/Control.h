#pragma once
// IMControl, the abstract node of the control tree: its state flags, the
// link to its parent and the nineteen signals through which application
// code learns what happens to it.
//
// Structural changes are deferred. A control created with a parent waits in
// the parent's pending additions until the parent's next Update; Destroy()
// queues it for deletion at the parent's next flush, whether it ever became
// live or not, so that a handler may close the very control whose signal
// runs it. A destroyed control is still drawn until the flush, but input no
// longer reaches it or anything inside it. Only the parent deletes its
// children.

#include "engine/gui/Events.h"
#include "engine/gui/Signals.h"
#include "engine/platform/geometry/Rect.h"

class IMDialogBase;
class IMWindow;

// Declares a signal and its connect operation.
#define IM_DECLARE_SIGNAL(SignalType, Name)                                      \
 public:                                                                         \
  SignalType Name;                                                               \
  boost::signals2::connection Connect##Name(const SignalType::slot_type& slot) { \
    return Name.connect(slot);                                                   \
  }

class IMControl : public boost::signals2::trackable {
 public:
  // Registers the control with `parent` (when given) in `layer`; it becomes
  // live at the parent's next Update.
  IMControl(IMDialogBase* parent, int32_t layer);
  virtual ~IMControl() = default;
  IMControl(const IMControl&) = delete;
  IMControl& operator=(const IMControl&) = delete;

  IMDialogBase* GetParent() const { return parent; }
  // The window at the top of this control's parent chain: what a control
  // asks for timers, the last mouse position or an early pass. Null for a
  // control outside any window's tree.
  IMWindow* GetWindow() const;

  // Gives (true) or takes (false) the keyboard focus; nothing happens unless
  // the control can take the focus and `give` changes its state.
  virtual void SetFocus(bool give);
  virtual void Disable();
  virtual void Enable();
  virtual void Hide();
  virtual void Show();
  // Emits Closing, then OnClose: the control (and for a container its whole
  // subtree) is destroyed and deleted at its parent's next flush.
  virtual long Close();
  // true: announces the change (Invalidated) and lets the parent re-check
  // which child is under the resting mouse.
  virtual void SetDirty(bool dirty);
  virtual bool IsDirty() const = 0;
  // Adds to `areas` the screen pixels this control's changes since the
  // last frame reach (`origin`: where its parent's corner is on the
  // screen); false when they cannot be bounded and the whole screen must be
  // drawn.
  virtual bool AddChangedAreas(POINT /*origin*/, std::vector<RECT>* /*areas*/) const {
    return !IsDirty();
  }
  virtual bool CanFocus() const { return canFocus; }
  virtual void SetCanFocus(bool value) { canFocus = value; }
  virtual bool IsEnabled() const { return enabled; }
  virtual bool IsHidden() const { return hidden; }
  virtual bool IsMouseOver() const { return mouseOver; }
  virtual bool IsPressed() const { return pressed; }
  virtual bool IsSealed() const { return false; }
  virtual bool HasFocus() const { return focused; }
  // Whether Destroy has run: the control waits for its parent's flush and
  // takes no more input.
  bool IsDestroyed() const { return destroyed; }
  // Whether Close has begun: from its Closing signal on, the control is
  // on its way out and no longer comes under the mouse.
  bool IsClosing() const { return closing || destroyed; }
  // Whether the control takes typed text, so that a press elsewhere that
  // would give the focus to something that does not must leave it here.
  virtual bool TakesTyping() const { return false; }
  // The point is in the parent's coordinates.
  virtual bool HitTest(int32_t x, int32_t y) = 0;
  virtual void OnMouseMove(const IMMouseEvent& e);
  virtual void OnMouseButton(const IMMouseEvent& e);
  // Emits Clicked whether the control is enabled or not.
  virtual void OnClick(const IMMouseEvent& e);
  virtual void OnMouseEnter(const IMMouseEvent& e);
  virtual void OnMouseLeave(const IMMouseEvent& e);
  virtual void OnKeyboard(const IMKeyboardEvent& e);
  virtual void Draw(const IMEvent& e);
  virtual void Update(const IMEvent& e);
  virtual long OnClose(const IMEvent& e);
  virtual void OnSetFocus(const IMEvent& e);
  virtual void OnKillFocus(const IMEvent& e);
  virtual void SetRect(const RECT& r) = 0;
  virtual RECT GetRect() const = 0;
  // Cuts every connection but the focus notices (which the parent's focus
  // tracker still needs), marks the control destroyed and queues it for
  // deletion at the parent's next flush; the parent forgets it at once as
  // its hovered or focused child. The owner must not use the control after
  // that flush.
  virtual void Destroy();
  virtual void DrawView() = 0;
  // Called once by every Update, before Updated is emitted.
  virtual void OnUpdate() {}

  IM_DECLARE_SIGNAL(IMEventSignal, Drawn)
  IM_DECLARE_SIGNAL(IMEventSignal, Closing)
  IM_DECLARE_SIGNAL(IMEventSignal, Updated)
  IM_DECLARE_SIGNAL(IMEventSignal, Disabled)
  IM_DECLARE_SIGNAL(IMEventSignal, Enabled)
  IM_DECLARE_SIGNAL(IMEventSignal, Hidden)
  IM_DECLARE_SIGNAL(IMEventSignal, Shown)
  IM_DECLARE_SIGNAL(IMEventSignal, Invalidated)
  IM_DECLARE_SIGNAL(IMEventSignal, FocusGained)
  IM_DECLARE_SIGNAL(IMEventSignal, FocusLost)
  IM_DECLARE_SIGNAL(IMMouseSignal, MouseMoved)
  IM_DECLARE_SIGNAL(IMMouseSignal, MouseButton)
  IM_DECLARE_SIGNAL(IMMouseSignal, Clicked)
  IM_DECLARE_SIGNAL(IMMouseSignal, MouseEntered)
  IM_DECLARE_SIGNAL(IMMouseSignal, MouseLeft)
  IM_DECLARE_SIGNAL(IMMouseSignal, DoubleClicked)
  IM_DECLARE_SIGNAL(IMKeyboardSignal, KeyMessage)
  IM_DECLARE_SIGNAL(IMKeyboardSignal, KeyDown)
  IM_DECLARE_SIGNAL(IMKeyboardSignal, KeyUp)

 protected:
  IMDialogBase* parent;
  bool mouseOver = false;
  bool pressed = false;  // a button was down over the control at its last button message
  bool enabled = true;
  bool hidden = false;
  bool focused = false;
  bool canFocus = false;
  bool destroyed = false;
  bool closing = false;
};

#undef IM_DECLARE_SIGNAL
