/*
 * Draws the fixed pictures of the colouring screen with cairo: the 800 x 600 frame with its grey
 * canvas and olive paint panel, one paint pot per colour with or without a highlight ring, a
 * tipped-bucket pointer in a light and a dark form, and a soft translucent veil. Paints() is the
 * single table of the ten colours; DrawBackground reads it to sink one hollow per entry, and main
 * reads the same entries to draw each pot. Every picture here except the veil goes through Render,
 * which hands the lambda a cairo context; the veil writes its pixels directly at RenderScale().
 */
#include "tools/picture/Palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/picture/Pen.h"

namespace picture {

namespace {

constexpr double kPi = std::numbers::pi;

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Keeps only the low 24 bits, so the table's leading 0xFF byte is dropped: 0xFFFF6600 becomes
// 0xFF6600, and any opacity in the top byte is ignored.
Colour Argb(std::uint32_t argb) { return Rgb(argb & 0xFFFFFF); }

// Sets a top-to-bottom gradient as the source without filling; cairo's default padding gives rows
// above y0 the top colour and rows below y1 the bottom one.
void VerticalGradient(cairo_t* cr, double y0, std::uint32_t top, double y1, std::uint32_t bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  const Colour a = Rgb(top), b = Rgb(bottom);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
  cairo_set_source(cr, p);
  // cairo_set_source holds its own reference, so the pattern can be released here and the caller's
  // next fill still uses it.
  cairo_pattern_destroy(p);
}

// Traces the corners clockwise from the top right; each cairo_arc adds a straight line from the
// previous arc's end, which forms the sides. The new sub-path keeps it from joining anything
// already on the path, and radius should be at most half the width and height.
void RoundedRect(cairo_t* cr, double l, double t, double r, double b, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, r - radius, t + radius, radius, -kPi / 2, 0);
  cairo_arc(cr, r - radius, b - radius, radius, 0, kPi / 2);
  cairo_arc(cr, l + radius, b - radius, radius, kPi / 2, kPi);
  cairo_arc(cr, l + radius, t + radius, radius, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A dark round hollow in the palette panel.
void PanelWell(cairo_t* cr, double cx, double cy) {
  // The inner circle sits 6 above the centre, so the darkest point is high in the hollow and it
  // lightens towards the 29-pixel rim.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy - 6, 4, cx, cy, 29);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.11, 0.04);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.23, 0.11);
  cairo_arc(cr, cx, cy, 29, 0, 2 * kPi);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // cairo_fill has already cleared the path, so the rim arc starts without a joining line; angles
  // grow clockwise with y downward, so 0.15π to 0.85π is the part under the centre.
  cairo_pattern_destroy(p);
  // Light catches the lower rim of the hollow.
  cairo_arc(cr, cx, cy, 29.5, 0.15 * kPi, 0.85 * kPi);
  cairo_set_source_rgba(cr, 1, 1, 0.85, 0.35);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

}  // namespace

// Built once on the first call and shared by reference, so DrawBackground and main read the same
// ten entries.
const std::vector<PaintWell>& Paints() {
  static const std::vector<PaintWell> paints = {
      {"red", 0xFFFF0C0C, 164, 163, 75, 495},         {"orange", 0xFFFF6600, 162, 161, 140, 495},
      {"yellow", 0xFFFEFE00, 200, 199, 205, 495},     {"green", 0xFF15CC00, 155, 154, 270, 495},
      {"light blue", 0xFF0099FF, 174, 173, 335, 495}, {"blue", 0xFF0000CC, 114, 113, 400, 495},
      {"purple", 0xFF9900CC, 194, 193, 465, 495},     {"brown", 0xFF5E2F00, 125, 124, 530, 495},
      {"white", 0xFFFFFFFF, 198, 197, 595, 495},      {"black", 0xFF010101, 112, 111, 660, 495},
  };
  return paints;
}

Image DrawBackground() {
  return Render(0, 0, 800, 600, [](cairo_t* cr) {
    // The bluish-grey frame.
    cairo_rectangle(cr, 0, 0, 800, 600);
    VerticalGradient(cr, 0, 0x8397AA, 600, 0x56687A);
    cairo_fill(cr);

    // A soft shadow and a dark edge around the canvas.
    for (int i = 4; i >= 1; --i) {
      // Each pass is 1 pixel wider on every side than the next and centred 1 right and 2 below the
      // canvas (centre 401, 239 against 400, 237); the 0.07 layers stack, so the area under all
      // four reaches about 25% darkness while the outer ring gets only 7%.
      cairo_rectangle(cr, 44 + 1 - i, 17 + 2 - i, 712 + 2 * i, 440 + 2 * i);
      cairo_set_source_rgba(cr, 0.1, 0.12, 0.16, 0.07);
      cairo_fill(cr);
    }
    // Half-pixel coordinates with a 3-wide line put the stroke on whole pixels 41 to 44 and 756 to
    // 759 across, 14 to 17 and 457 to 460 down, just outside the canvas rectangle filled next,
    // which hides the shadow's centre but leaves this edge.
    cairo_rectangle(cr, 42.5, 15.5, 715, 443);
    cairo_set_source_rgb(cr, 0.17, 0.21, 0.26);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, 44, 17, 712, 440);
    // kCanvasGrey is treated as a 0 to 255 level and turned into cairo's 0 to 1 range.
    const double grey = kCanvasGrey / 255.0;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_fill(cr);

    // The olive palette panel and its ten hollows.
    RoundedRect(cr, 37.5, 473.5, 771.5, 591.5, 16);
    VerticalGradient(cr, 473, 0xA6A952, 592, 0x777A2E);
    // fill_preserve keeps the rounded outline on the path so the same shape can be stroked as the
    // dark rim.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.29, 0.30, 0.12);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A second outline 2.5 inside, stroked faintly pale, gives the panel an inner highlight.
    RoundedRect(cr, 40, 476, 769, 589, 14);
    cairo_set_source_rgba(cr, 1, 1, 0.8, 0.25);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (const PaintWell& well : Paints()) {
      // Adds half of kWellSize to each entry's x and y, treating them as a top-left corner, so
      // each hollow is centred on that square.
      PanelWell(cr, well.x + kWellSize / 2.0, well.y + kWellSize / 2.0);
    }
  });
}

Image DrawWell(std::uint32_t brushColour, bool ringed) {
  // The ring strokes reach radius 31.9 from the centre and the pot 28.7, so a size below about 64
  // clips the ring and below about 58 the pot.
  const int size = ringed ? kRingedWellSize : kWellSize;
  return Render(0, 0, size, size, [brushColour, size, ringed](cairo_t* cr) {
    const double c = size / 2.0;
    // The dark pot.
    cairo_pattern_t* pot = cairo_pattern_create_radial(c, c - 8, 6, c, c, 29);
    cairo_pattern_add_color_stop_rgb(pot, 0, 0.09, 0.10, 0.04);
    cairo_pattern_add_color_stop_rgb(pot, 1, 0.25, 0.26, 0.13);
    cairo_arc(cr, c, c, 28.7, 0, 2 * kPi);
    cairo_set_source(cr, pot);
    cairo_fill(cr);
    cairo_pattern_destroy(pot);
    // This lighter ring spans radius 24.4 to 26.8, just outside the paint's 23.4-pixel disc.
    cairo_arc(cr, c, c, 25.6, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.40, 0.41, 0.25);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);

    // The paint, lit from the upper left; its middle shows the paint's own colour.
    const Colour paint = Argb(brushColour);
    const Colour light = Mix(paint, {1, 1, 1, 1}, 0.45);
    const Colour shade = Mix(paint, {0, 0, 0, 1}, 0.25);
    // The small inner circle sits up and left of centre, so the light stop lands upper left and
    // the shade stop on the lower right edge; stops 0.35 to 0.7 hold the plain paint flat across
    // the middle.
    cairo_pattern_t* p = cairo_pattern_create_radial(c - 8, c - 9, 1, c - 3, c - 3, 27);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.35, paint.r, paint.g, paint.b);
    cairo_pattern_add_color_stop_rgb(p, 0.7, paint.r, paint.g, paint.b);
    cairo_pattern_add_color_stop_rgb(p, 1, shade.r, shade.g, shade.b);
    cairo_arc(cr, c, c, 23.4, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgb(cr, 0.06, 0.06, 0.02);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    // A glint.
    cairo_save(cr);
    cairo_translate(cr, c - 9, c - 10);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 6.5, 3.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);

    if (ringed) {
      // The yellow ring spans 28.7 to 31.7, over the pot's edge, and the thin white one at 31.4
      // lies along its outer side.
      cairo_arc(cr, c, c, 30.2, 0, 2 * kPi);
      cairo_set_source_rgb(cr, 1.0, 0.93, 0.55);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      cairo_arc(cr, c, c, 31.4, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  });
}

Image DrawBrush(bool darkPaint) {
  return Render(0, 0, 34, 35, [darkPaint](cairo_t* cr) {
    const Colour ink = Rgb(0x1A1A1A);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 1.6);
    // Dark paint is 0x161616, almost the 0x1A1A1A ink, so the dark form depends on the outlines
    // and on the grey point added at the end.
    const Colour paint = darkPaint ? Rgb(0x161616) : Rgb(0xFFFFFF);

    // The stream of paint ends in a drop just above the pointer, which the
    // game keeps 5 pixels right of the picture's left edge and 2 below it.
    cairo_new_path(cr);
    cairo_move_to(cr, 9.5, 19);
    cairo_curve_to(cr, 6, 22, 4, 25, 3.8, 29.5);
    cairo_line_to(cr, 7.6, 29.5);
    cairo_curve_to(cr, 8.2, 26.5, 10.5, 24.5, 14.5, 23.5);
    cairo_close_path(cr);
    // A separate sub-path for the drop lets one fill and one stroke cover both the stream and the
    // drop.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 5.7, 30.6, 3.1, 0, 2 * kPi);
    SetColour(cr, paint);
    cairo_fill_preserve(cr);
    SetColour(cr, ink);
    cairo_stroke(cr);

    // The bucket, tipped so that its mouth faces down to the left.
    cairo_save(cr);
    // From here the bucket is drawn upright in its own frame with the mouth at y 0; the -107° turn
    // tips it about the point 13, 17.5.
    cairo_translate(cr, 13, 17.5);
    cairo_rotate(cr, -107 * kPi / 180);
    // Wire handle on the upper side.
    cairo_new_path(cr);
    cairo_arc(cr, 9, 6.5, 5.5, -kPi / 2, kPi / 2);
    SetColour(cr, ink);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Body, lighter towards the top.
    cairo_new_path(cr);
    cairo_move_to(cr, -8.5, 0);
    cairo_line_to(cr, -6.5, 14);
    cairo_curve_to(cr, -4, 16, 4, 16, 6.5, 14);
    cairo_line_to(cr, 8.5, 0);
    cairo_close_path(cr);
    cairo_pattern_t* metal = cairo_pattern_create_linear(-8.5, 0, 8.5, 0);
    cairo_pattern_add_color_stop_rgb(metal, 0, 0.80, 0.82, 0.85);
    cairo_pattern_add_color_stop_rgb(metal, 1, 0.97, 0.97, 0.98);
    cairo_set_source(cr, metal);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(metal);
    SetColour(cr, ink);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The paint in the mouth.
    cairo_save(cr);
    // Scaling turns a unit circle into the 8.5 x 3 mouth ellipse; restoring before the stroke
    // keeps the 1.6 line width from being stretched by the same factors.
    cairo_scale(cr, 8.5, 3);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColour(cr, paint);
    cairo_fill_preserve(cr);
    SetColour(cr, ink);
    cairo_stroke(cr);
    cairo_restore(cr);

    if (darkPaint) {
      cairo_new_path(cr);
      // A small grey point inside the drop (centre 5.7, 30.6, radius 3.1) keeps the near-black
      // drop from reading as a flat blot.
      cairo_arc(cr, 4.7, 29.6, 0.9, 0, 2 * kPi);
      cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
      cairo_fill(cr);
    }
  });
}

Image DrawVeil(int width, int height) {
  // Straight pixels rather than cairo: the colour must stay exact where
  // the alpha fades out towards the rounded edge.
  constexpr double kSoftness = 10;
  constexpr double kCorner = 14;
  // RenderScale is read once; the image is that many times larger each way while all distances
  // below stay in unscaled units.
  const int scale = RenderScale();
  // The byte count starts from a size_t, so width * height * scale² * 4 is not computed in int.
  Image veil{width * scale, height * scale,
             std::vector<std::uint8_t>(std::size_t(width) * height * scale * scale * 4)};
  for (int y = 0; y < veil.height; ++y) {
    for (int x = 0; x < veil.width; ++x) {
      // Pixel centres mapped back to unscaled units: at scale 2, x 0 and 1 become 0.25 and 0.75.
      const double px = (x + 0.5) / scale, py = (y + 0.5) / scale;
      // Distance inwards from the rounded rectangle's edge.
      const double dx = std::max(kCorner - std::min(px, width - px), 0.0);
      const double dy = std::max(kCorner - std::min(py, height - py), 0.0);
      // In a corner square the distance inside is 14 minus the distance to that corner's arc
      // centre; elsewhere it is the nearest edge. At 4, 4 both are 10, hypot is about 14.14, so
      // inside is -0.14 and the pixel is clear.
      const double inside = dx > 0 && dy > 0 ? kCorner - std::hypot(dx, dy)
                                             : std::min({px, width - px, py, height - py});
      // t runs from 0 at the edge to 1 at 10 pixels in, and 3t² - 2t³ smooths the ramp: at 5
      // pixels in t is 0.5 and the fourth byte is lround(57.5) = 58, reaching 115 from 10 pixels
      // in.
      const double t = std::clamp(inside / kSoftness, 0.0, 1.0);
      std::uint8_t* out = veil.At(x, y);
      out[0] = 61;
      out[1] = 80;
      out[2] = 83;
      out[3] = std::uint8_t(std::lround(115 * t * t * (3 - 2 * t)));
    }
  }
  return veil;
}

}  // namespace picture
