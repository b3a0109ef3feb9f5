#pragma once
// A pointer to a control that the shell keeps past the moment the control
// may be closed. The tree deletes a closed control at its parent's next
// flush, so the pointer alone cannot tell whether it is still safe to use;
// this one also remembers whether the control has been closed (or deleted)
// since it was set.

#include <boost/signals2/connection.hpp>

#include "engine/gui/Control.h"

namespace shell {

template <class C>
class ControlRef {
 public:
  ControlRef() = default;
  ~ControlRef() { watch.disconnect(); }
  ControlRef(const ControlRef&) = delete;
  ControlRef& operator=(const ControlRef&) = delete;

  // Refers to `control` from now on (null: to nothing).
  ControlRef& operator=(C* control) {
    watch.disconnect();
    pointer = control;
    // Closing the control (Close, or the close cascade of a container it
    // lies in) cuts this connection, and so does deleting it.
    if (control) watch = control->ConnectClosing([](const IMEvent&) { return 0L; });
    return *this;
  }

  // Whether a control was set, whatever has become of it since.
  bool IsSet() const { return pointer != nullptr; }
  // The control while it is open; null once it has been closed or deleted,
  // and when none was set.
  C* Live() const { return watch.connected() ? pointer : nullptr; }

 private:
  C* pointer = nullptr;
  boost::signals2::connection watch;
};

}  // namespace shell
