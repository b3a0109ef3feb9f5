#pragma once
// What the instruction's pictures share: colours, fills with an outline
// outside the shape, and the wooden ground with its orange rim that the
// keyboard and the mouse badge stand on.

#include <cairo.h>

#include <cstdint>

#include "tools/picture/Geometry.h"

namespace instruction {

using picture::Path;
using picture::Point;

// 0xRRGGBB.
void SetRgb(cairo_t* cr, std::uint32_t hex, double alpha = 1.0);
// A vertical gradient from `top` at y0 to `bottom` at y1 as the source.
void SetVertical(cairo_t* cr, std::uint32_t top, double y0, std::uint32_t bottom, double y1);

// Fills `path` with the current source after stroking it `width` wide in
// `outline`: the half of the stroke inside is covered, so the outline lies
// just outside the shape and goes round the union of its subpaths.
void FillOutlined(cairo_t* cr, const Path& path, std::uint32_t outline, double width);

// A wooden ground in the shape of `path` (the union of its subpaths),
// inside the box (left, top)-(right, bottom): warm light wood with wavy
// grain and a knot or two, and around it an orange rim with a thin darker
// edge, so that it stands out on any screen. The rim lies outside the
// shape, kRimWidth wide.
inline constexpr double kRimWidth = 5.6;
void DrawWoodenGround(cairo_t* cr, const Path& path, double left, double top, double right,
                      double bottom);

}  // namespace instruction
