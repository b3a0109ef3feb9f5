// An Ogg Vorbis sound from memory, played as a stream plays it: decoded a
// piece at a time into a buffer of exactly that piece, rewound at its end
// and decoded again.

#include <vector>

#include "engine/sound/SoundSource.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/Require.h"

namespace fuzz {

namespace {

// A stream asks for half a second at a time; a small piece reaches the
// same decoder paths with less copying.
constexpr size_t kPiece = 8192 + 2;  // not a multiple of a frame
// Enough for any short stream, and a bound on a long one's run.
constexpr size_t kMaxBytes = 2 * 1024 * 1024;

size_t DecodeSome(SoundSource& source) {
  std::vector<uint8_t> piece(kPiece);
  size_t total = 0;
  while (total < kMaxBytes) {
    const size_t got = source.Decode(piece.data(), piece.size());
    Require(got <= piece.size(), "a decode stays inside its buffer");
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace

void VorbisSound(Bytes bytes) {
  const std::unique_ptr<SoundSource> source = SoundSource::OpenMemory(bytes);
  if (!source) return;
  Require(source->Channels() == 1 || source->Channels() == 2, "one or two channels");
  Require(source->Rate() > 0, "a positive rate");
  Require(source->BytesPerFrame() == source->Channels() * 2, "16-bit frames");
  // A damaged stream may decode past the length its last page claims;
  // nothing sizes a buffer from that length, so only memory faults count.
  DecodeSome(*source);
  if (source->Rewind()) DecodeSome(*source);
}

}  // namespace fuzz
