// The instruction's named data as the program carries it: the pictures'
// sizes and kinds, the yellow bar that must lie exactly on the keyboard's
// space bar, the lit parts of the small mouse, the pointer's tip, and the
// two sounds' format and length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/resources/EmbeddedData.h"
#include "engine/res/ImageDecoder.h"
#include "engine/sound/SoundSource.h"

namespace {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> bgra;

  // B, G, R, A at (x, y).
  const uint8_t* At(int32_t x, int32_t y) const { return &bgra[(size_t(y) * width + x) * 4]; }
  uint8_t Alpha(int32_t x, int32_t y) const { return At(x, y)[3]; }
};

Picture Load(const char16_t* name) {
  Picture p;
  const auto bytes = platform::FindNamedData(name);
  if (!bytes || bytes->size() < 33) return p;
  // The PNG header's colour type: 4 and 6 carry alpha.
  const uint8_t colourType = (*bytes)[25];
  p.hasAlpha = colourType == 4 || colourType == 6;
  const auto size = DecodeImage(*bytes, [&p](int32_t width, int32_t height) {
    p.bgra.assign(size_t(width) * height * 4, 0);
    return IMPixelDestination{p.bgra.data(), width * 4};
  });
  if (!size) return Picture{};
  p.width = size->width;
  p.height = size->height;
  return p;
}

// The names are ASCII.
std::string Utf8(const char16_t* name) {
  return std::string(name, name + std::char_traits<char16_t>::length(name));
}

bool Green(const uint8_t* bgra) { return bgra[1] > bgra[2] + 60 && bgra[1] > bgra[0] + 60; }

TEST(InstructionPictures, HaveTheirSizesAndKinds) {
  struct Case {
    const char16_t* name;
    int32_t width, height;
    bool hasAlpha;
  } cases[] = {
      {u"KEYBOARDPIC", 524, 230, true}, {u"MOUSE", 246, 246, true},
      {u"KEYSPACE", 112, 14, false},    {u"MOUSE_M", 46, 79, true},
      {u"MOUSE_ML", 46, 79, true},      {u"MOUSE_MR", 46, 79, true},
      {u"MOUSE_MB", 46, 79, true},      {u"MOUSE_MB_PR", 46, 79, true},
      {u"MOUSE_MB_R1", 46, 79, true},   {u"MOUSE_MB_R2", 46, 79, true},
      {u"CURSOR", 12, 21, true},
  };
  for (const Case& c : cases) {
    const Picture p = Load(c.name);
    ASSERT_FALSE(p.bgra.empty()) << Utf8(c.name) << " is not carried or not decodable";
    EXPECT_EQ(p.width, c.width) << Utf8(c.name);
    EXPECT_EQ(p.height, c.height) << Utf8(c.name);
    EXPECT_EQ(p.hasAlpha, c.hasAlpha) << Utf8(c.name);
  }
}

TEST(InstructionPictures, TheYellowBarLiesExactlyOnTheKeyboardsSpaceBar) {
  // Where the end of the instruction shows them.
  constexpr int32_t kKeyboardX = 107, kKeyboardY = 347, kBarX = 237, kBarY = 502;
  const Picture keyboard = Load(u"KEYBOARDPIC");
  const Picture bar = Load(u"KEYSPACE");
  ASSERT_FALSE(keyboard.bgra.empty());
  ASSERT_FALSE(bar.bgra.empty());
  const int32_t left = kBarX - kKeyboardX, top = kBarY - kKeyboardY;
  ASSERT_EQ(left, 130);
  ASSERT_EQ(top, 155);

  for (int32_t y = 0; y < bar.height; ++y) {
    for (int32_t x = 0; x < bar.width; ++x) {
      const uint8_t* p = bar.At(x, y);
      ASSERT_TRUE(p[2] > 230 && p[1] > 200 && p[0] < 100) << "the bar is not yellow at " << x << "," << y;
    }
  }
  // Under the bar: the key, solid and light, but for its rounded corners.
  for (int32_t y = 0; y < bar.height; ++y) {
    for (int32_t x = 0; x < bar.width; ++x) {
      const bool corner = (x < 3 || x >= bar.width - 3) && (y < 3 || y >= bar.height - 3);
      if (corner) continue;
      const uint8_t* p = keyboard.At(left + x, top + y);
      ASSERT_EQ(p[3], 255) << x << "," << y;
      ASSERT_GT(p[2], 150) << "not the key at " << x << "," << y;
    }
  }
  // Just around it: the keyboard's blue case, so no part of the key
  // shows beside the bar and the bar covers nothing but the key.
  const auto isCase = [&](int32_t x, int32_t y) {
    const uint8_t* p = keyboard.At(x, y);
    return p[3] == 255 && p[0] > p[2] + 60;
  };
  for (int32_t x = left; x < left + bar.width; ++x) {
    EXPECT_TRUE(isCase(x, top - 1)) << "above, x " << x;
    EXPECT_TRUE(isCase(x, top + bar.height)) << "below, x " << x;
  }
  for (int32_t y = top; y < top + bar.height; ++y) {
    EXPECT_TRUE(isCase(left - 1, y)) << "left, y " << y;
    EXPECT_TRUE(isCase(left + bar.width, y)) << "right, y " << y;
  }
}

TEST(InstructionPictures, GroundsAreOpaqueInsideAndClearOutside) {
  for (const char16_t* name : {u"KEYBOARDPIC", u"MOUSE"}) {
    const Picture p = Load(name);
    ASSERT_FALSE(p.bgra.empty()) << Utf8(name);
    EXPECT_EQ(p.Alpha(0, 0), 0) << Utf8(name);
    EXPECT_EQ(p.Alpha(p.width - 1, p.height - 1), 0) << Utf8(name);
    EXPECT_EQ(p.Alpha(p.width / 2, p.height / 2), 255) << Utf8(name);
    // The orange rim at the middle of the left edge: red well above blue.
    for (int32_t x = 0; x < p.width / 2; ++x) {
      const uint8_t* px = p.At(x, p.height / 2);
      if (px[3] < 255) continue;
      EXPECT_GT(px[2], px[0] + 100) << Utf8(name) << ": the first solid pixel is not orange";
      break;
    }
  }
}

TEST(InstructionPictures, TheSmallMouseLightsOnlyItsNamedPart) {
  const Picture plain = Load(u"MOUSE_M");
  ASSERT_FALSE(plain.bgra.empty());
  struct Case {
    const char16_t* name;
    int32_t fromX, toX;  // the columns the lit part may change
  } cases[] = {
      {u"MOUSE_ML", 0, 23},       {u"MOUSE_MR", 23, 46},      {u"MOUSE_MB", 18, 28},
      {u"MOUSE_MB_PR", 14, 32},   {u"MOUSE_MB_R1", 18, 28},   {u"MOUSE_MB_R2", 18, 28},
  };
  for (int32_t y = 0; y < plain.height; ++y) {
    for (int32_t x = 0; x < plain.width; ++x) ASSERT_FALSE(Green(plain.At(x, y))) << x << "," << y;
  }
  for (const Case& c : cases) {
    const Picture lit = Load(c.name);
    ASSERT_EQ(lit.bgra.size(), plain.bgra.size()) << Utf8(c.name);
    int green = 0;
    for (int32_t y = 0; y < plain.height; ++y) {
      for (int32_t x = 0; x < plain.width; ++x) {
        // One outline for all: the picture under the pointer keeps its shape.
        ASSERT_EQ(lit.Alpha(x, y), plain.Alpha(x, y)) << Utf8(c.name) << " at " << x << "," << y;
        const bool changed = std::memcmp(lit.At(x, y), plain.At(x, y), 4) != 0;
        if (changed) {
          ASSERT_TRUE(x >= c.fromX && x < c.toX) << Utf8(c.name) << " changes " << x << "," << y;
        }
        green += Green(lit.At(x, y));
      }
    }
    EXPECT_GE(green, 20) << Utf8(c.name) << " shows too little green";
  }
}

TEST(InstructionPictures, ThePointersTipIsItsTopLeftPixel) {
  const Picture pointer = Load(u"CURSOR");
  ASSERT_FALSE(pointer.bgra.empty());
  EXPECT_GE(pointer.Alpha(0, 0), 128);
  EXPECT_LT(pointer.At(0, 0)[2], 100);  // the black outline
  EXPECT_EQ(pointer.Alpha(pointer.width - 1, 0), 0);
  EXPECT_EQ(pointer.Alpha(0, pointer.height - 1), 0);
  const uint8_t* inside = pointer.At(2, 7);
  EXPECT_EQ(inside[3], 255);
  EXPECT_GT(inside[0] + inside[1] + inside[2], 3 * 240);  // white
}

struct Heard {
  int32_t channels = 0, rate = 0;
  double seconds = 0;
  std::vector<int16_t> samples;  // interleaved
};

Heard Decode(const char16_t* name) {
  Heard h;
  const auto bytes = platform::FindNamedData(name);
  if (!bytes) return h;
  const auto source = SoundSource::OpenMemory(*bytes);
  if (!source) return h;
  h.channels = source->Channels();
  h.rate = source->Rate();
  h.seconds = double(source->TotalFrames()) / source->Rate();
  std::vector<uint8_t> chunk(16384);
  for (size_t got; (got = source->Decode(chunk.data(), chunk.size())) > 0;) {
    const auto* s = reinterpret_cast<const int16_t*>(chunk.data());
    h.samples.insert(h.samples.end(), s, s + got / 2);
  }
  return h;
}

int Peak(const Heard& h, double from, double to) {
  int peak = 0;
  const auto first = size_t(from * h.rate) * h.channels;
  const auto last = std::min(h.samples.size(), size_t(to * h.rate) * h.channels);
  for (size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(int(h.samples[i])));
  return peak;
}

TEST(InstructionSounds, TheClosingSpeechIsStereoAt44000HzAndLastsAboutFiveSeconds) {
  const Heard speech = Decode(u"ENDHELPSOUND");
  ASSERT_GT(speech.rate, 0) << "ENDHELPSOUND is not carried or not Ogg Vorbis";
  EXPECT_EQ(speech.channels, 2);
  EXPECT_EQ(speech.rate, 44000);
  EXPECT_NEAR(speech.seconds, 5.2, 0.05);
  // Speech starts after a short breath and is well heard.
  EXPECT_LT(Peak(speech, 0, 0.1), 300);
  EXPECT_GT(Peak(speech, 0.1, 5.0), 16000);
}

TEST(InstructionSounds, TheClickIsShortAndStartsAtOnce) {
  const Heard click = Decode(u"MOUSE_CLICK_SOUND");
  ASSERT_GT(click.rate, 0) << "MOUSE_CLICK_SOUND is not carried or not Ogg Vorbis";
  EXPECT_EQ(click.channels, 2);
  EXPECT_EQ(click.rate, 44000);
  EXPECT_GT(click.seconds, 0.08);
  EXPECT_LT(click.seconds, 0.25);
  // The button goes down on the lit frame's first moment, and comes up
  // again within the frame's 1/6 s.
  EXPECT_GT(Peak(click, 0, 0.01), 12000);
  EXPECT_GT(Peak(click, 0.06, 0.12), 2000);
}

}  // namespace
