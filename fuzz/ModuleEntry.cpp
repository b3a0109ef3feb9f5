// A resource-only module ("Animations.dll"): parsed, and every item its
// index names looked up and read to its last byte.

#include <vector>

#include "engine/platform/resources/ResourceModule.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/Require.h"

namespace fuzz {

namespace {

// Where the module's index lies (see ResourceModule.h); the entry reads
// the ids from it to know what to look up.
constexpr size_t kCountAt = 8;
constexpr size_t kIndexAt = 12;
constexpr size_t kEntrySize = 12;
// Lookups are linear; a bound keeps a module of many items quick.
constexpr size_t kMaxLookups = 256;

uint32_t Uint32At(Bytes bytes, size_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

void AnimationsModule(Bytes bytes) {
  const auto module = platform::ResourceModule::Parse(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!module) return;
  const size_t count = Uint32At(bytes, kCountAt);
  Require(module->Count() == count, "a parsed module keeps every entry of its index");
  uint32_t sum = 0;
  for (size_t i = 0; i < count && i < kMaxLookups; ++i) {
    const auto id = static_cast<uint16_t>(Uint32At(bytes, kIndexAt + i * kEntrySize));
    const auto item = module->Find(id);
    Require(item.has_value(), "every id of the index is found");
    Require(item->size() <= bytes.size(), "an item lies inside the module");
    for (const uint8_t byte : *item) sum += byte;
  }
  // An id that may be missing is a lookup too.
  const auto none = module->Find(static_cast<uint16_t>(sum));
  if (none) Require(none->size() <= bytes.size(), "an item lies inside the module");
}

}  // namespace fuzz
