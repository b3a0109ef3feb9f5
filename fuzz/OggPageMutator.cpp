// The mutator of the fuzzers whose inputs are Ogg streams (sound and
// cartoon). Every page carries a checksum of itself, and a page whose
// checksum fails is dropped before any decoder sees it, so nearly every
// change the fuzzer makes inside a page would only ever test that check.
// After the usual mutation, every other input has the checksum of each
// whole page in it set again, so damage inside the pages reaches the
// decoders; the rest keep whatever checksums the mutation left.

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kFixedHeader = 27;

// Sets the checksum of each whole page found from the start of `data`.
void SetPageChecksums(uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + kFixedHeader <= size) {
    if (std::memcmp(data + at, "OggS", 4) != 0) {
      ++at;
      continue;
    }
    const size_t segments = data[at + 26];
    const size_t headerLength = kFixedHeader + segments;
    if (at + headerLength > size) return;
    size_t bodyLength = 0;
    for (size_t s = 0; s < segments; ++s) bodyLength += data[at + kFixedHeader + s];
    if (at + headerLength + bodyLength > size) {
      ++at;  // not a whole page here; a later one may be
      continue;
    }
    ogg_page page{data + at, static_cast<long>(headerLength), data + at + headerLength,
                  static_cast<long>(bodyLength)};
    ogg_page_checksum_set(&page);
    at += headerLength + bodyLength;
  }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
  const size_t mutated = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 2 == 0) SetPageChecksums(data, mutated);
  return mutated;
}
