#pragma once
// What an entry point checks beyond the sanitizers: a reader broke its own
// contract. The run stops there, as on a crash, so that the fuzzer keeps
// the input.

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz entry: %s\n", what);
  std::abort();
}

}  // namespace fuzz
