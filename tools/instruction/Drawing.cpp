/*
 * Turns 0xRRGGBB values into cairo sources and paints shapes given as Path objects, which are
 * replayed into the context each time they are needed. FillOutlined and DrawWoodenGround both
 * stroke before they fill, so the later paint covers the inner half of each stroke.
 * DrawWoodenGround's clip and grain settings sit between cairo_save and cairo_restore, so they
 * stay local to it.
 */
#include "tools/instruction/Drawing.h"

#include <cmath>
#include <numbers>

namespace instruction {

void SetRgb(cairo_t* cr, std::uint32_t hex, double alpha) {
  // Each byte is scaled to 0..1: 0xFF9326 gives red 1.0, green 147/255 ≈ 0.58 and blue 38/255 ≈
  // 0.15.
  cairo_set_source_rgba(cr, ((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0,
                        (hex & 0xFF) / 255.0, alpha);
}

void SetVertical(cairo_t* cr, std::uint32_t top, double y0, std::uint32_t bottom, double y1) {
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
  for (const auto& [offset, hex] : {std::pair{0.0, top}, std::pair{1.0, bottom}}) {
    cairo_pattern_add_color_stop_rgb(gradient, offset, ((hex >> 16) & 0xFF) / 255.0,
                                     ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0);
  }
  cairo_set_source(cr, gradient);
  cairo_pattern_destroy(gradient);
}

void FillOutlined(cairo_t* cr, const Path& path, std::uint32_t outline, double width) {
  // Keeps the caller's source alive before SetRgb replaces it, so the fill can use it again after
  // the outline.
  cairo_pattern_t* fill = cairo_pattern_reference(cairo_get_source(cr));
  cairo_new_path(cr);
  path.Replay(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The fill covers the inner half of this stroke, which leaves `width` showing outside the shape.
  cairo_set_line_width(cr, 2 * width);
  SetRgb(cr, outline);
  cairo_stroke_preserve(cr);
  cairo_set_source(cr, fill);
  cairo_pattern_destroy(fill);
  // Each subpath on its own, so that their directions never cut holes.
  for (std::size_t i = 0; i < path.SubpathCount(); ++i) {
    cairo_new_path(cr);
    path.ReplaySubpath(cr, i);
    cairo_fill(cr);
  }
}

void DrawWoodenGround(cairo_t* cr, const Path& path, double left, double top, double right,
                      double bottom) {
  // The rim first, stroked twice as wide as it shows: the wood laid over
  // it hides its inner half and every arc inside the union.
  cairo_new_path(cr);
  path.Replay(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetRgb(cr, 0xD2600E);
  cairo_set_line_width(cr, 2 * kRimWidth);
  cairo_stroke_preserve(cr);
  SetRgb(cr, 0xFF9326);
  // Being 1.4 narrower on each side, this lighter stroke leaves a 1.4-wide dark edge along the
  // rim's outer border.
  cairo_set_line_width(cr, 2 * (kRimWidth - 1.4));
  cairo_stroke(cr);

  cairo_save(cr);
  cairo_new_path(cr);
  path.Replay(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
  SetVertical(cr, 0xF5D29A, top, 0xE3AE6A, bottom);
  cairo_paint(cr);

  // Grain: gently waving lines, each with its own phase, so that no two
  // run side by side.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  int line = 0;
  for (double y = top + 9; y < bottom; y += 13, ++line) {
    cairo_new_path(cr);
    const double phase = line * 1.7;
    const double amplitude = 2.2 + (line % 3) * 0.8;
    for (double x = left - 4; x <= right + 4; x += 3) {
      const double wave =
          amplitude * std::sin(x / 37.0 + phase) + 1.2 * std::sin(x / 11.0 + phase * 2);
      cairo_line_to(cr, x, y + wave);
    }
    SetRgb(cr, 0xC98A45, line % 2 == 0 ? 0.55 : 0.35);
    cairo_set_line_width(cr, line % 2 == 0 ? 1.6 : 1.1);
    cairo_stroke(cr);
  }
  // Two knots, rings of darker wood.
  const double width = right - left;
  const double height = bottom - top;
  for (const Point knot : {Point{left + width * 0.16, top + height * 0.74},
                           Point{left + width * 0.84, top + height * 0.25}}) {
    for (int ring = 0; ring < 3; ++ring) {
      cairo_new_path(cr);
      cairo_save(cr);
      cairo_translate(cr, knot.x, knot.y);
      // The scale flattens the ring into an ellipse, but the stroke comes after the restore, so
      // its width stays even. The radii are 3.0, 6.2 and 9.4.
      cairo_scale(cr, 1.0, 0.55);
      cairo_arc(cr, 0, 0, 3.0 + ring * 3.2, 0, 2 * std::numbers::pi);
      cairo_restore(cr);
      SetRgb(cr, 0xB9773A, 0.55 - ring * 0.12);
      cairo_set_line_width(cr, 1.3);
      cairo_stroke(cr);
    }
  }
  cairo_restore(cr);
}

}  // namespace instruction
