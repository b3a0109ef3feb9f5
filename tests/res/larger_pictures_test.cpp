// The pictures, skins and other named pictures made for screens larger
// than 800 x 600: each is its layout picture made exactly 2, 3 or 4 times
// larger (a larger picture of another size would be passed over, and the
// screen drawn soft), the set a screen draws from is the nearest at or
// above its scale, and PicturePixels gives a picture at any scale from
// them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/platform/resources/EmbeddedData.h"
#include "engine/res/ResourceManager.h"
#include "engine/res/SkinTable.h"

namespace {

IMImageSize SizeOf(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> pixels;
  const auto size = DecodeImage(bytes, [&pixels](int32_t width, int32_t height) {
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return std::optional<IMPixelDestination>(IMPixelDestination{pixels.data(), width * 4});
  });
  return size.value_or(IMImageSize{});
}

TEST(LargerPictures, EveryLargerPictureAndSkinIsItsLayoutPictureMadeLarger) {
  int larger = 0;
  for (const platform::EmbeddedNumberedItem& item : platform::NumberedResources()) {
    const int32_t set = item.id / kScaledPictureNumberStep;
    if (set < 2) continue;
    const auto layout =
        platform::FindNumberedResource(static_cast<uint16_t>(item.id % kScaledPictureNumberStep));
    ASSERT_TRUE(layout) << item.id << " has no layout picture";
    const IMImageSize small = SizeOf(*layout);
    EXPECT_EQ(SizeOf(std::span<const uint8_t>(item.begin, item.end)),
              (IMImageSize{small.width * set, small.height * set}))
        << "picture " << item.id;
    ++larger;
  }
  EXPECT_GE(larger, 3 * 90);
  struct Named {
    const char16_t* name;
    bool everySet;
  };
  std::vector<Named> named;
  // Skins of plain pixels are made at scale 2 only.
  for (const char16_t* name : kSkinNames) named.push_back({name, false});
  // The instruction's pictures and the reward's cloud, drawn as shapes, at
  // every scale.
  for (const char16_t* name :
       {u"KEYBOARDPIC", u"MOUSE", u"KEYSPACE", u"MOUSE_M", u"MOUSE_ML", u"MOUSE_MR", u"MOUSE_MB",
        u"MOUSE_MB_PR", u"MOUSE_MB_R1", u"MOUSE_MB_R2", u"CURSOR", u"oblako_png"}) {
    named.push_back({name, true});
  }
  for (const auto& [name, everySet] : named) {
    const auto layout = platform::FindNamedData(name);
    ASSERT_TRUE(layout);
    const IMImageSize small = SizeOf(*layout);
    for (int32_t set = 2; set <= 4; ++set) {
      const auto bytes = platform::FindNamedData(LargerSkinName(name, set));
      if (!bytes && set > 2 && !everySet) continue;
      const std::string trace = std::string(name, name + std::char_traits<char16_t>::length(name)) +
                                " at " + std::to_string(set);
      ASSERT_TRUE(bytes) << "no " << trace;
      EXPECT_EQ(SizeOf(*bytes), (IMImageSize{small.width * set, small.height * set})) << trace;
    }
  }
}

// The screens of schools: 1366 x 768, 1920 x 1080, 2560 x 1440 and a
// 3840 x 2160 whiteboard, and one larger than any set.
TEST(LargerPictures, AScreenDrawsFromTheNearestSetAtOrAboveItsScale) {
  const std::pair<float, int32_t> cases[] = {{1.28f, 2}, {1.8f, 2}, {2.0f, 2}, {2.4f, 3},
                                             {3.0f, 3},  {3.6f, 4}, {5.0f, 4}};
  for (const auto& [scale, set] : cases) {
    EXPECT_EQ(LargerPictureScale(192, scale), set) << scale;
    EXPECT_EQ(LargerSkinScale(u"CloseButton", scale), set) << scale;
    // A plain background is made at scale 2 only: that set, whatever the
    // scale.
    EXPECT_EQ(LargerSkinScale(u"DefaultBackGround", scale), 2) << scale;
  }
  EXPECT_EQ(LargerPictureScale(9999, 1.8f), 1) << "no such picture";
}

// The brush at the pointer's scale comes from here.
TEST(LargerPictures, PicturePixelsGivesAPictureAtAnyScale) {
  const auto layout = PicturePixels(192, 1.0f);
  ASSERT_TRUE(layout);
  const auto twice = PicturePixels(192, 2.0f);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->width, layout->width * 2);
  const auto set = platform::FindNumberedResource(2 * kScaledPictureNumberStep + 192);
  ASSERT_TRUE(set);
  EXPECT_EQ(SizeOf(*set).width, twice->width);
  for (const float scale : {1.28f, 1.8f, 3.6f}) {
    const auto pixels = PicturePixels(192, scale);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, std::lround(layout->width * scale)) << scale;
    EXPECT_EQ(pixels->height, std::lround(layout->height * scale)) << scale;
    EXPECT_EQ(pixels->bgra.size(), static_cast<size_t>(pixels->width) * pixels->height * 4);
    // The solid middle of the bucket stays solid when taken down.
    const size_t middle =
        (static_cast<size_t>(pixels->height / 2) * pixels->width + pixels->width / 2) * 4;
    EXPECT_EQ(
        pixels->bgra[middle + 3],
        layout->bgra[(static_cast<size_t>(layout->height / 2) * layout->width + layout->width / 2) *
                         4 +
                     3])
        << scale;
  }
  const auto beyond = PicturePixels(192, 6.0f);
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->width, layout->width * 4) << "the largest made, for the caller to stretch";
  EXPECT_FALSE(PicturePixels(9999, 1.8f));
  EXPECT_FALSE(PicturePixels(192, 0.0f));
}

}  // namespace
