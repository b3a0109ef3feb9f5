#pragma once
// When an output lets its sound device go. An open device costs the machine
// all the time: SDL's audio thread wakes some 43 times a second to hand the
// driver silence, even while paused. So the device is opened when a buffer
// starts playing and closed once nothing has played for a quiet while.
//
// The while is two seconds. It is longer than any pause inside what the
// program says: phrases that follow one another are started from the end
// of the one before within a pass of the message loop, and the praise
// after a click within the click's own pass, so a spoken sequence never
// closes the device half-way. It is short enough that the device is closed
// almost as soon as the pupil is quiet, and opening it again costs the next
// sound far less than a frame (16.7 ms): about 0.1 ms on SDL's dummy
// driver, 0.2 to 5 ms through ALSA on a loaded two-core machine
// (`bench/sound_bench.cpp`). Closing is slower (SDL lets two buffers drain,
// 60 to 130 ms), but nobody waits for it.
//
// Not thread-safe: its output guards it.

#include <cstdint>

#include "engine/platform/clock/Clock.h"

namespace platform {

inline constexpr uint32_t kQuietBeforeRestMs = 2000;

class OutputRest {
 public:
  // Told whenever the output starts or stops playing, with the current
  // clock's milliseconds.
  void PlayingChanged(bool nowPlaying, uint32_t nowMs) {
    playing = nowPlaying;
    if (!playing) quietSince = nowMs;
  }
  // Milliseconds from `nowMs` until the device may close: 0 once it has
  // been quiet for the whole while, kInfinite while something plays.
  uint32_t TimeToRest(uint32_t nowMs) const {
    if (playing) return kInfinite;
    // Unsigned: the milliseconds wrap round.
    const uint32_t quiet = nowMs - quietSince;
    return quiet >= kQuietBeforeRestMs ? 0 : kQuietBeforeRestMs - quiet;
  }

 private:
  bool playing = false;
  uint32_t quietSince = 0;
};

}  // namespace platform
