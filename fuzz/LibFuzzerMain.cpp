// The libFuzzer side of one target, built once per target with
// PESTREL_FUZZ_TARGET naming it.

#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzEntries.h"

namespace {

const fuzz::Target& ThisTarget() {
  static const fuzz::Target* target = fuzz::FindTarget(PESTREL_FUZZ_TARGET);
  if (target == nullptr) {
    std::fprintf(stderr, "no fuzz target named %s\n", PESTREL_FUZZ_TARGET);
    std::abort();
  }
  return *target;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ThisTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ThisTarget().run(fuzz::Bytes(data, size));
  return 0;
}
