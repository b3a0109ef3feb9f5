// What opening a sound costs: the longest of the program's sounds, the
// spoken instruction (resource 201, about 38 s), opened from memory. Opening
// reads the stream once to check it is one whole stream whose headers set
// up a decoder, then opens the decoder, which seeks to the end for the
// stream's length. A sound is opened when it is first played.
//
// Release build on the two-core development machine (median of 5):
//   BM_OpenLongestSound  about 0.75 ms; about 0.14 ms without the check,
//                        which reads all 538 KB of the stream and sets up
//                        a decoder from its headers

#include <benchmark/benchmark.h>

#include "engine/sound/SoundSource.h"

namespace {

void BM_OpenLongestSound(benchmark::State& state) {
  for (auto _ : state) {
    auto source = SoundSource::OpenResource(201);
    if (!source) {
      state.SkipWithError("the program carries no sound 201");
      return;
    }
    benchmark::DoNotOptimize(source);
  }
}
BENCHMARK(BM_OpenLongestSound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
