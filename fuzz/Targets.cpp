/*
 * Holds the table of named fuzz entries; FindTarget compares names in table order and returns the
 * first match, or null for an unknown name.
 */
#include "fuzz/FuzzEntries.h"

namespace fuzz {

namespace {

constexpr Target kTargets[] = {
    {"png", &PngImage},           {"jpeg", &JpegImage},
    {"vorbis", &VorbisSound},     {"theora", &TheoraVideo},
    {"workbook", &WorkbookFile},  {"animations", &AnimationsModule},
    {"textedit", &TextEditKeys},
};

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
  for (const Target& target : kTargets) {
    if (target.name == name) return &target;
  }
  return nullptr;
}

}  // namespace fuzz
