#pragma once
// The entry points the fuzzers drive and the regression test replays. Each
// hands any bytes to one of the program's readers the way the program
// would, and must neither crash, hang, leak nor read or write out of
// bounds, whatever the bytes. Failures the readers are meant to report
// (nothing decoded, a std::runtime_error from a broken video) are
// expected; anything else escapes and ends the run.
//
// An input that once broke a reader is kept under
// tests/data/fuzz-regressions/<target name>/ and replayed by the normal
// test build.

#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

using Bytes = std::span<const uint8_t>;

// PNG and JPEG decoding into an image-sized destination.
void PngImage(Bytes bytes);
void JpegImage(Bytes bytes);
// An Ogg Vorbis sound from memory, decoded, rewound and decoded again.
void VorbisSound(Bytes bytes);
// A Theora cartoon opened in the video view on a headless engine and
// stepped through its first frames, then back to the start.
void TheoraVideo(Bytes bytes);
// A statistics file: opened as the pupil's workbook, given a run, saved
// and read back.
void WorkbookFile(Bytes bytes);
// A resource-only module such as "Animations.dll": parsed, and each item
// the index names looked up and read.
void AnimationsModule(Bytes bytes);
// Keyboard messages, clicks and time into an edit bar and a wrapping text
// edit on the running program's main window.
void TextEditKeys(Bytes bytes);

struct Target {
  std::string_view name;  // the fuzzer is fuzz_<name>
  void (*run)(Bytes);
};

// Every target, in the order the fuzz script runs them.
std::span<const Target> Targets();
// The target of that name, or null.
const Target* FindTarget(std::string_view name);

}  // namespace fuzz
