#pragma once
// IMApp<T>, the shell every exercise of the series is built on; T is the
// exercise's own class, which derives from IMApp<T>.
//
// Everything the shell does lives in IMAppShell (app/shell/Shell.h); what
// needs T is here: the one application object of the process, created by
// the first Instance and deleted by the last Release.

#include <string>

#include "app/shell/Shell.h"

template <class T>
class IMApp : public IMAppShell {
 public:
  // The one application object. The first call creates it (T's
  // constructor gives the exercise data), opens the window titled `title`
  // (full screen unless `windowed`), connects the global keys, lets T
  // register its screens and seeds rand(); later calls ignore both
  // arguments. Every call counts.
  static T* Instance(const std::u16string& title, bool windowed) {
    if (!instance) {
      // Owned by the process until Release.
      instance = new T();
      static_cast<IMApp<T>*>(instance)->Open(title, windowed);
    }
    ++instanceCalls;
    return instance;
  }
  // The object while it exists, else null; not counted as a call.
  static T* Current() { return instance; }
  static int InstanceCalls() { return instanceCalls; }
  // The entry point's teardown, once the loop has ended: one call fewer;
  // after the last, deletes the control tree (which stops the engine and
  // closes the window), writes any statistics rows not yet in their file,
  // releases the workbook and deletes the object.
  static void Release() {
    if (instanceCalls == 0 || --instanceCalls > 0) return;
    IMApp<T>* app = instance;
    app->TearDown();
    delete app;
  }

  ~IMApp() override {
    if (instance == this) instance = nullptr;
  }

 protected:
  IMApp() = default;

 private:
  static inline T* instance = nullptr;
  static inline int instanceCalls = 0;
};
