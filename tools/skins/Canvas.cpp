/*
 * Wraps a cairo ARGB32 image surface whose size is multiplied by a file-wide scale, so skins are
 * drawn in their own pixels and come out larger above scale 1, and turns the result into an Image
 * of plain colours. The scale is read only when a Canvas is built, so changing it afterwards
 * leaves existing canvases alone. Shared helpers add rounded rectangles and fill the current path
 * with two-stop gradients, keeping the path for a stroke.
 */
#include "tools/skins/Canvas.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace skins {

namespace {
// Starts at 1 and applies to every canvas built after each change.
int canvasScale = 1;
}  // namespace

void SetCanvasScale(int scale) { canvasScale = scale; }
int CanvasScale() { return canvasScale; }

// width_ and height_ must stay declared before surface_ in the class, since surface_ is created
// from them in this initialiser list.
Canvas::Canvas(int width, int height)
    : width_(width * canvasScale),
      height_(height * canvasScale),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)),
      cr_(cairo_create(surface_)) {
  // A failed surface leaves the context in an error state too, so one status check covers both
  // creations.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw std::runtime_error("cannot create a cairo surface");
  }
  cairo_scale(cr_, canvasScale, canvasScale);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

Image Canvas::ToImage() const {
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("cairo: ") + cairo_status_to_string(cairo_status(cr_)));
  }
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  Image image(width_, height_);
  for (int y = 0; y < height_; ++y) {
    // ARGB32 is one native-endian 32-bit word per pixel.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t word = row[x];
      const unsigned a = word >> 24;
      auto plain = [a](unsigned premultiplied) {
        // Undoes premultiplication with rounding: a = 128 and a stored 64 give (64 · 255 + 64) /
        // 128 = 128; fully transparent pixels become 0 instead of dividing by zero.
        return static_cast<uint8_t>(a == 0 ? 0 : (premultiplied * 255 + a / 2) / a);
      };
      image.at(x, y) = {plain((word >> 16) & 0xFF), plain((word >> 8) & 0xFF), plain(word & 0xFF),
                        static_cast<uint8_t>(a)};
    }
  }
  return image;
}

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void RoundedRect(cairo_t* cr, Rect r, double radius) {
  const double quarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.Right() - radius, r.y + radius, radius, -quarter, 0);
  cairo_arc(cr, r.Right() - radius, r.Bottom() - radius, radius, 0, quarter);
  cairo_arc(cr, r.x + radius, r.Bottom() - radius, radius, quarter, 2 * quarter);
  cairo_arc(cr, r.x + radius, r.y + radius, radius, 2 * quarter, 3 * quarter);
  cairo_close_path(cr);
}

namespace {

// Takes ownership of the gradient and destroys it once it is the source; fill_preserve leaves the
// path for a following stroke.
void FillWithGradient(cairo_t* cr, cairo_pattern_t* gradient, Colour from, Colour to) {
  cairo_pattern_add_color_stop_rgba(gradient, 0, from.r, from.g, from.b, from.a);
  cairo_pattern_add_color_stop_rgba(gradient, 1, to.r, to.g, to.b, to.a);
  cairo_set_source(cr, gradient);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(gradient);
}

}  // namespace

void FillVertical(cairo_t* cr, double y0, Colour top, double y1, Colour bottom) {
  FillWithGradient(cr, cairo_pattern_create_linear(0, y0, 0, y1), top, bottom);
}

void FillHorizontal(cairo_t* cr, double x0, Colour left, double x1, Colour right) {
  FillWithGradient(cr, cairo_pattern_create_linear(x0, 0, x1, 0), left, right);
}

}  // namespace skins
