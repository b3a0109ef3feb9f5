// What the leak checker is not to report in this test program: the error
// text SDL keeps for each thread. SDL frees it only for threads it made
// itself; a sound that starts on a thread of ours while the last device is
// still closing, on a driver that gives one device at a time, leaves the
// refusal's text there when the thread ends. SDL is built without frame
// pointers, so its own allocations show no frame of ours and are named by
// the library alone.
//
// The sanitizer runtime asks for this list by name at start-up; without
// the sanitizers nothing calls it.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libSDL2-2.0.so\n";
}
