// make_icon: draws the program's own icon, a paint bucket pouring onto an
// artist's palette, into a square PNG.
//
//   make_icon <file.png> [size]    size in pixels, 256 unless given
//
// data/rcdata/500.png is the 256-pixel picture: the window's icon (resource
// 500) and the one installed for the applications menu.

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Colour {
  double r, g, b;
};

void Fill(cairo_t* cr, Colour c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
  cairo_fill_preserve(cr);
}

void Outline(cairo_t* cr, double width) {
  cairo_set_source_rgb(cr, 0.16, 0.13, 0.10);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void RoundedSquare(cairo_t* cr, double x, double y, double side, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + side - radius, y + side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The palette: a kidney of light wood with a thumb hole and five blobs of
// paint, in the lower part of the icon.
void Palette(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, 128, 178);
  cairo_scale(cr, 1.0, 0.62);
  cairo_arc(cr, 0, 0, 100, 0, 2 * M_PI);
  cairo_restore(cr);
  // The thumb hole, cut out of the wood.
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, 80, 200, 13, 2 * M_PI, 0);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Fill(cr, {0.93, 0.78, 0.52});
  Outline(cr, 6);

  const struct {
    double x, y;
    Colour c;
  } blobs[] = {
      {70, 160, {0.90, 0.12, 0.12}},  {108, 140, {1.00, 0.80, 0.10}},
      {150, 138, {0.15, 0.65, 0.20}}, {188, 156, {0.12, 0.45, 0.90}},
      {176, 196, {0.55, 0.20, 0.75}},
  };
  for (const auto& blob : blobs) {
    cairo_arc(cr, blob.x, blob.y, 15, 0, 2 * M_PI);
    Fill(cr, blob.c);
    Outline(cr, 4);
  }
}

// The bucket, tipped over the palette with its open top to the lower
// right, pouring green paint onto the green blob.
void Bucket(cairo_t* cr) {
  // The stream from the lip down to the palette, under the bucket.
  cairo_move_to(cr, 112, 100);
  cairo_curve_to(cr, 138, 104, 150, 116, 154, 136);
  cairo_line_to(cr, 142, 136);
  cairo_curve_to(cr, 138, 122, 126, 114, 104, 112);
  cairo_close_path(cr);
  Fill(cr, {0.15, 0.65, 0.20});
  Outline(cr, 4);

  cairo_save(cr);
  cairo_translate(cr, 104, 92);
  cairo_rotate(cr, 2.3);
  // The body, wider at the open top (local y = -6).
  cairo_move_to(cr, -40, -6);
  cairo_line_to(cr, 40, -6);
  cairo_line_to(cr, 30, 64);
  cairo_line_to(cr, -30, 64);
  cairo_close_path(cr);
  Fill(cr, {0.80, 0.85, 0.92});
  Outline(cr, 6);
  // A band of the paint's colour round it.
  cairo_rectangle(cr, -36, 22, 71, 14);
  Fill(cr, {0.15, 0.65, 0.20});
  Outline(cr, 4);
  // The paint at the lip.
  cairo_save(cr);
  cairo_translate(cr, 0, -6);
  cairo_scale(cr, 1.0, 0.28);
  cairo_arc(cr, 0, 0, 38, 0, 2 * M_PI);
  cairo_restore(cr);
  Fill(cr, {0.15, 0.65, 0.20});
  Outline(cr, 4);
  cairo_restore(cr);

}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_icon <file.png> [size]\n");
    return 2;
  }
  const int size = argc > 2 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "make_icon: size %d out of 16 ... 1024\n", size);
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, size / 256.0, size / 256.0);

  // A sky-blue tile, so that the icon reads on light and dark panels.
  RoundedSquare(cr, 8, 8, 240, 44);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, 248);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.62, 0.84, 1.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.33, 0.62, 0.93);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  Outline(cr, 4);

  Palette(cr);
  Bucket(cr);

  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!ok) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
