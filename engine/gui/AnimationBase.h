#pragma once
// IMAnimationBase<V>: a control that plays its animated view's frames once,
// from the first to the last, at one frame per framePeriod (in units of
// 1/60000 s; 2400 is 25 frames a second).
//
// The frame shown is worked out from the time since Play at every update,
// never counted, so a slow pass skips frames rather than slowing the
// animation. When the pass is over the last frame stays on screen and
// Finished is emitted; playing again takes another Play.
//
// A view that cannot show a frame (a video whose stream turns out damaged
// halfway) throws from SetFrame. The control catches it there, inside the
// tree's update, so that no animation's failure ever leaves the main loop:
// the pass stops on the frame shown, one debug line says why, and Failed
// is emitted in place of Finished. What the failure means is the owner's
// to decide; a control nobody listens to for it simply stays still.

#include <cstdint>
#include <exception>
#include <string>

#include "engine/gui/MainWindow.h"
#include "engine/gui/ViewControl.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/text/Utf.h"

template <class V>
class IMAnimationBase : public IMViewControl<V> {
 public:
  IMAnimationBase(IMDialogBase* parent, int32_t layer) : IMViewControl<V>(parent, layer) {}

  // Starts a pass from the frame now shown (callers set it first).
  void Play() {
    EmitSignal(Started, IMEvent(this, kEventGeneric));
    EmitSignal(FrameChanged, IMEvent(this, kEventGeneric));
    playing = true;
    startCounter = platform::QueryPerformanceCounter();
  }
  bool IsPlaying() const { return playing; }

  // Cuts the animation's own signals too, as Destroy cuts the control's.
  void Destroy() override {
    Started.disconnect_all_slots();
    Finished.disconnect_all_slots();
    Failed.disconnect_all_slots();
    FrameChanged.disconnect_all_slots();
    IMViewControl<V>::Destroy();
  }

  void OnUpdate() override {
    if (!playing) return;
    const int64_t first = this->GetFirstFrame();
    const int64_t last = this->GetLastFrame();
    const int64_t span = last - first + 1;
    if (framePeriod <= 0 || span <= 0) {
      Finish();
      return;
    }
    const int64_t frequency = platform::QueryPerformanceFrequency();
    const int64_t elapsed = platform::QueryPerformanceCounter() - startCounter;
    const int64_t n = elapsed * 60000 / frequency / framePeriod;
    // The loop may sleep between passes: ask for one when step n + 1 is
    // due, the first counter reading at which n as worked out here reaches
    // it.
    if (IMWindow* window = this->GetWindow()) {
      const int64_t next = ((n + 1) * framePeriod * frequency + 59999) / 60000;
      window->RequestPassBy(startCounter + next);
    }
    const int64_t target = first + n % span;
    if (target == this->GetFrame()) return;
    if (n <= last - first) {
      EmitSignal(FrameChanged, IMEvent(this, kEventGeneric));
      ShowFrame(static_cast<int32_t>(target));
    } else {
      Finish();
    }
  }

  boost::signals2::connection ConnectStarted(const IMEventSignal::slot_type& slot) {
    return Started.connect(slot);
  }
  boost::signals2::connection ConnectFinished(const IMEventSignal::slot_type& slot) {
    return Finished.connect(slot);
  }
  boost::signals2::connection ConnectFailed(const IMEventSignal::slot_type& slot) {
    return Failed.connect(slot);
  }
  boost::signals2::connection ConnectFrameChanged(const IMEventSignal::slot_type& slot) {
    return FrameChanged.connect(slot);
  }

  int64_t startCounter = 0;
  int32_t framePeriod = 2400;
  bool playing = false;
  IMEventSignal Started;
  IMEventSignal Finished;
  IMEventSignal Failed;
  IMEventSignal FrameChanged;

 private:
  // A slot of Failed may close this control: nothing touches it after the
  // signal (the control itself stays allocated until its parent's flush).
  void ShowFrame(int32_t n) {
    try {
      this->SetFrame(n);
    } catch (const std::exception& e) {
      playing = false;
      platform::OutputDebugStringW(u"animation: frame " + platform::Utf8ToUtf16(std::to_string(n)) +
                                   u" cannot be shown: " + platform::Utf8ToUtf16(e.what()));
      EmitSignal(Failed, IMEvent(this, kEventGeneric));
    }
  }

  void Finish() {
    playing = false;
    // Whoever looks for the end of the animation on the next pass finds
    // it there without waiting for input.
    if (IMWindow* window = this->GetWindow()) {
      window->RequestPassBy(platform::QueryPerformanceCounter());
    }
    EmitSignal(Finished, IMEvent(this, kEventGeneric));
  }
};
