/*
 * Keeps a list of voices it does not own and mixes them on request: each Mix zeroes a 32-bit
 * stereo sum, lets every voice add its frames at the output rate, then clips each sample into 16
 * bits.
 */
#include "engine/platform/audio/Mixer.h"

#include <algorithm>
#include <cassert>
#include <limits>

namespace platform {

void Mixer::Add(MixerVoice* voice) {
  // A voice added twice would be mixed twice per call; debug builds stop here instead.
  assert(std::find(voices.begin(), voices.end(), voice) == voices.end());
  voices.push_back(voice);
}

bool Mixer::AnyPlaying() const {
  return std::any_of(voices.begin(), voices.end(),
                     [](const MixerVoice* voice) { return voice->IsPlaying(); });
}

void Mixer::Remove(MixerVoice* voice) {
  const auto it = std::find(voices.begin(), voices.end(), voice);
  assert(it != voices.end());
  voices.erase(it);
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
  // Two slots per frame (left, right), wide enough that several loud voices add up without
  // overflow before clipping.
  sum.assign(size_t{frames} * 2, 0);
  for (MixerVoice* voice : voices) voice->MixInto(sum.data(), frames, outputRate);
  for (size_t i = 0; i < sum.size(); ++i) {
    // For example, a sum of 40000 becomes 32767 and one of -40000 becomes -32768.
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
  }
}

}  // namespace platform
