// What a sound source lets through to the decoder: one stream written out
// whole. Bytes outside pages, pages of other streams, gaps, cut pages and
// anything after the stream's end are refused before decoding, from memory
// and from a file alike.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/resources/EmbeddedData.h"
#include "engine/sound/SoundSource.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Named(const std::u16string& name) {
  const auto span = *platform::FindNamedData(name);
  return {span.begin(), span.end()};
}

// The three pages of each test tone: the first header, the other two
// headers, the sound.
Bytes Page(const Bytes& file, size_t index) {
  size_t at = 0;
  for (size_t page = 0;; ++page) {
    const size_t segments = file.at(at + 26);
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += file.at(at + 27 + s);
    const size_t length = 27 + segments + body;
    if (page == index) return {file.begin() + at, file.begin() + at + length};
    at += length;
  }
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

TEST(SoundSourceShape, OnlyOneWholeStreamReachesTheDecoder) {
  const Bytes mono = Named(u"TONE_22050_MONO");
  const Bytes stereo = Named(u"TONE_11025_STEREO");
  const Bytes first = Page(mono, 0), headers = Page(mono, 1), sound = Page(mono, 2);
  ASSERT_EQ(Join({first, headers, sound}), mono);
  const Bytes junk(300, 0x5A);
  Bytes cutCrc = mono;
  cutCrc[cutCrc.size() - 100] ^= 0x01;

  const struct {
    const char* what;
    Bytes bytes;
    bool opens;
  } cases[] = {
      {"the whole stream", mono, true},
      {"bytes between two pages", Join({first, headers, junk, sound}), false},
      {"bytes before the first page", Join({junk, mono}), false},
      {"bytes after the last page", Join({mono, junk}), false},
      {"the last page cut short", Bytes(mono.begin(), mono.end() - 10), false},
      {"a damaged byte in the last page", cutCrc, false},
      {"another stream's page between two pages",
       Join({first, headers, Page(stereo, 2), sound}), false},
      {"a page missing", Join({first, sound}), false},
      {"the first page missing", Join({headers, sound}), false},
      {"a second stream after the first", Join({mono, stereo}), false},
      {"the same stream twice", Join({mono, mono}), false},
      {"nothing", Bytes{}, false},
  };
  const fs::path file =
      fs::temp_directory_path() / ("pestrel-source-" + std::to_string(::getpid()) + ".ogg");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto fromMemory = SoundSource::OpenMemory(c.bytes);
    EXPECT_EQ(fromMemory != nullptr, c.opens);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()),
               static_cast<std::streamsize>(c.bytes.size()));
    const auto fromFile = SoundSource::OpenFile(file.u16string());
    EXPECT_EQ(fromFile != nullptr, c.opens);
    // The check reads the whole stream; the decoder still starts at its
    // beginning and plays all of it.
    for (SoundSource* source : {fromMemory.get(), fromFile.get()}) {
      if (source == nullptr) continue;
      EXPECT_EQ(source->TotalFrames(), 28665u);
      std::vector<uint8_t> samples(source->TotalFrames() * 2 + 64);
      size_t decoded = 0;
      while (const size_t got =
                 source->Decode(samples.data() + decoded, samples.size() - decoded)) {
        decoded += got;
      }
      EXPECT_EQ(decoded, 28665u * 2);
    }
  }
  fs::remove(file);
}

}  // namespace
