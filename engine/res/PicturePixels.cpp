/*
 * Produces a picture's straight B, G, R, A pixels at a requested scale, for uses outside the
 * device. Decode finds the bytes the way a texture's are found and decodes them through
 * PixelsTarget. PicturePixelsAtScale then returns that picture as it is, takes a prepared larger
 * set from PicturePixels, or resizes with cairo. To resize, Premultiplied copies the pixels into a
 * premultiplied surface, Scaled paints that onto a surface of the new size, and Straight divides
 * the alpha back out.
 */
#include "engine/res/PicturePixels.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "engine/platform/resources/EmbeddedData.h"
#include "engine/platform/resources/ResourceModule.h"
#include "engine/platform/resources/ResourceName.h"
#include "engine/res/ImageDecoder.h"

namespace {

std::optional<IMPicturePixels> Decode(const std::u16string& name) {
  IMPicturePixels picture;
  // The target holds picture by reference; both live in this frame, which outlasts the decode.
  const IMImageTarget target = PixelsTarget(picture);
  std::optional<IMImageSize> size;
  // A name that reads as a number is never opened as a file, even when neither the program nor the
  // module holds that resource.
  if (const auto id = platform::ResourceNumber(name)) {
    if (const auto bytes = platform::FindNumberedResource(*id)) {
      size = DecodeImage(*bytes, target);
    } else if (const auto module = platform::ResourceModule::LoadAnimations()) {
      if (const auto found = module->Find(*id)) size = DecodeImage(*found, target);
    }
  } else {
    size = DecodeImageFile(name, target);
  }
  if (!size) return std::nullopt;
  return picture;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// cairo's image surfaces hold native-endian 0xAARRGGBB words with the
// colours multiplied by alpha: on this machine's byte order, B, G, R, A.
Surface Premultiplied(const IMPicturePixels& picture) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height));
  // A surface that cairo could not create is returned as null, which Scaled treats as failure.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  uint8_t* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int32_t y = 0; y < picture.height; ++y) {
    // Source rows are packed at width * 4 bytes, while the surface's rows are stride bytes apart.
    const uint8_t* from = picture.bgra.data() + static_cast<size_t>(y) * picture.width * 4;
    uint8_t* to = data + static_cast<ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < picture.width * 4; x += 4) {
      const uint32_t alpha = from[x + 3];
      for (int c = 0; c < 3; ++c)
        to[x + c] = static_cast<uint8_t>((from[x + c] * alpha + 127) / 255);
      to[x + 3] = static_cast<uint8_t>(alpha);
    }
  }
  // cairo must be flushed before its data is written directly and marked dirty afterwards, or it
  // may keep using stale pixels.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

IMPicturePixels Straight(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  IMPicturePixels picture;
  picture.width = cairo_image_surface_get_width(surface);
  picture.height = cairo_image_surface_get_height(surface);
  picture.bgra.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* from = data + static_cast<ptrdiff_t>(y) * stride;
    uint8_t* to = picture.bgra.data() + static_cast<size_t>(y) * picture.width * 4;
    for (int32_t x = 0; x < picture.width * 4; x += 4) {
      // Undoing 100 at alpha 128 gives (25500 + 64) / 128 = 199. A pixel with alpha 0 becomes
      // black.
      const uint32_t alpha = from[x + 3];
      for (int c = 0; c < 3; ++c) {
        // A filter that sharpens may leave a colour a little above its
        // alpha; it is as bright as the pixel can be.
        to[x + c] = alpha == 0 ? 0
                               : static_cast<uint8_t>(std::min<uint32_t>(
                                     255, (from[x + c] * 255 + alpha / 2) / alpha));
      }
      to[x + 3] = static_cast<uint8_t>(alpha);
    }
  }
  return picture;
}

// cairo's best filter: a cubic when enlarging, which keeps edges crisper
// than a linear one, and a windowed sinc when reducing. Pixels past the
// picture's edge repeat its edge, as the device's textures do.
std::optional<IMPicturePixels> Scaled(const IMPicturePixels& picture, int32_t width,
                                      int32_t height) {
  const Surface source = Premultiplied(picture);
  Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (!source || cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  cairo_t* cr = cairo_create(target.get());
  // For example, 100 pixels drawn at 150 gives a factor of 1.5.
  cairo_scale(cr, static_cast<double>(width) / picture.width,
              static_cast<double>(height) / picture.height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BEST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  // SOURCE replaces each target pixel with the filtered source instead of blending the two.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  // The status is read before the context goes, and the context goes before Straight reads the
  // target.
  cairo_destroy(cr);
  if (!drawn) return std::nullopt;
  return Straight(target.get());
}

}  // namespace

IMImageTarget PixelsTarget(IMPicturePixels& out) {
  return [&out](int32_t width, int32_t height) -> std::optional<IMPixelDestination> {
    out.width = width;
    out.height = height;
    // The pitch of width * 4 keeps the rows packed, as Premultiplied reads them.
    out.bgra.assign(static_cast<size_t>(width) * height * 4, 0);
    return IMPixelDestination{out.bgra.data(), width * 4};
  };
}

std::optional<IMPicturePixels> PicturePixelsAtScale(const std::u16string& name, double scale) {
  // Written as !(scale > 0.0) so that NaN is refused too.
  if (!(scale > 0.0) || scale > kMaxPictureScale) return std::nullopt;
  std::optional<IMPicturePixels> picture = Decode(name);
  if (!picture || scale == 1.0) return picture;
  // A 33 x 20 picture at 1.5 gives lround(49.5) = 50 by 30; at 0.01, both sides round to 0 and
  // become 1.
  const int32_t width = std::max(1, static_cast<int32_t>(std::lround(picture->width * scale)));
  const int32_t height = std::max(1, static_cast<int32_t>(std::lround(picture->height * scale)));
  // Only the program's own numbered pictures are looked up for a larger set; the module's pictures
  // and files are scaled from their decode.
  if (const auto id = platform::ResourceNumber(name); id && platform::FindNumberedResource(*id)) {
    if (std::optional<IMPicturePixels> made = PicturePixels(*id, static_cast<float>(scale))) {
      picture = std::move(made);
      // A set of exactly the wanted size is returned as it is; otherwise it replaces the decoded
      // picture as Scaled's source.
      if (picture->width == width && picture->height == height) return picture;
    }
  }
  return Scaled(*picture, width, height);
}
