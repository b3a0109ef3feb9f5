/*
 * Builds one character's path as two parallel arrays, one command byte and one x, y pair per
 * entry, and hands them to AGG one entry at a time. Build clears everything, records the advance
 * and cell height, and then either stops at once for a failed outline or walks the polygon records
 * through AddPolygons, adds the underline band and ends with kStop. Every entry goes through Add,
 * so command i always sits with vertices 2i and 2i + 1. vertex reads from readPosition, which
 * Build and rewind set back to 0.
 */
#include "engine/res/GlyphPath.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kInitialCapacity = 256;
// Build turns this outline size into a path holding nothing but kStop.
constexpr uint32_t kOutlineFailed = 0xFFFFFFFFu;

double ToDouble(platform::Fixed f) { return platform::FixedToDouble(f); }

}  // namespace

void IMGlyphPath::Add(unsigned command, double x, double y) {
  commands.push_back(static_cast<uint8_t>(command));
  vertices.push_back(x);
  vertices.push_back(y);
}

void IMGlyphPath::Build(const platform::TextMetrics& metrics, const platform::AbcWidths& widths,
                        std::span<const uint8_t> outline, uint32_t outlineSize, bool underline) {
  commands.clear();
  vertices.clear();
  readPosition = 0;
  cellHeight = metrics.tmHeight;
  // For example, A = 1, B = 8 and C = 2 give an advance of 11, which is also the underline band's
  // width.
  advance = widths.abcA + static_cast<int32_t>(widths.abcB) + widths.abcC;
  if (outlineSize == kOutlineFailed) {
    Add(kStop, 0, 0);
    return;
  }
  // About one command per 8 outline bytes.
  const size_t expected = outlineSize / 8 + kInitialCapacity;
  commands.reserve(expected);
  vertices.reserve(2 * expected);

  // The outline is cut to outlineSize when the buffer is longer and left as it is when shorter, so
  // parsing never passes either bound.
  AddPolygons(outline.first(std::min<size_t>(outline.size(), outlineSize)), metrics.tmDescent);
  if (underline) {
    const double d = metrics.tmDescent;
    // With a descent of 15 the band runs from y = 7.5 down to y = 1.
    Add(kMoveTo, 0, d / 2);
    Add(kLineTo, advance, d / 2);
    Add(kLineTo, advance, d / 15);
    Add(kLineTo, 0, d / 15);
    Add(kEndPolygon, 0, 0);
  }
  Add(kStop, 0, 0);
}

void IMGlyphPath::AddPolygons(std::span<const uint8_t> outline, double descent) {
  using platform::OutlineCurve;
  using platform::OutlinePolygonHeader;
  using platform::PointFx;
  size_t at = 0;
  while (at + sizeof(OutlinePolygonHeader) <= outline.size()) {
    OutlinePolygonHeader header;
    std::memcpy(&header, outline.data() + at, sizeof header);
    // A size of 0 would leave `at` where it is and loop forever, so any size smaller than the
    // header ends parsing.
    if (header.size < sizeof header || header.size > outline.size() - at) return;
    const size_t end = at + header.size;
    Add(kMoveTo, ToDouble(header.start.x), ToDouble(header.start.y) + descent);

    size_t record = at + sizeof header;
    while (record + sizeof(OutlineCurve) <= end) {
      OutlineCurve curve;
      std::memcpy(&curve, outline.data() + record, sizeof curve);
      const size_t pointsAt = record + sizeof curve;
      // Points running past the polygon end all parsing: this polygon gets no kEndPolygon, though
      // Build still adds the underline and kStop.
      if (pointsAt + size_t{curve.count} * sizeof(PointFx) > end) return;
      auto point = [&](size_t i) {
        PointFx p;
        std::memcpy(&p, outline.data() + pointsAt + i * sizeof p, sizeof p);
        return p;
      };
      if (curve.type == platform::kCurveLine) {
        for (size_t i = 0; i < curve.count; ++i) {
          const PointFx p = point(i);
          Add(kLineTo, ToDouble(p.x), ToDouble(p.y) + descent);
        }
      } else if (curve.type == platform::kCurveQSpline && curve.count >= 2) {
        // Control point i, ending on point i + 1 when that is the last,
        // else on the implied point halfway to it.
        for (size_t i = 0; i + 1 < curve.count; ++i) {
          const PointFx c = point(i);
          const PointFx next = point(i + 1);
          double ex = ToDouble(next.x);
          double ey = ToDouble(next.y);
          // Midpoints are taken on the raw fixed values in 64 bits, so adding two 32-bit raws
          // cannot overflow.
          if (i + 2 < curve.count) {
            const int64_t mx =
                (int64_t{platform::FixedToRaw(c.x)} + platform::FixedToRaw(next.x)) / 2;
            const int64_t my =
                (int64_t{platform::FixedToRaw(c.y)} + platform::FixedToRaw(next.y)) / 2;
            ex = static_cast<double>(mx) / 65536.0;
            ey = static_cast<double>(my) / 65536.0;
          }
          Add(kCurve3, ToDouble(c.x), ToDouble(c.y) + descent);
          Add(kCurve3, ex, ey + descent);
        }
      }
      // Cubic records are skipped.
      record = pointsAt + size_t{curve.count} * sizeof(PointFx);
    }
    Add(kEndPolygon, 0, 0);
    at = end;
  }
}

void IMGlyphPath::rewind(unsigned) { readPosition = 0; }

// Past the end, readPosition is not moved, so every further call returns kStop again.
unsigned IMGlyphPath::vertex(double* x, double* y) {
  if (readPosition >= commands.size()) {
    *x = 0;
    *y = 0;
    return kStop;
  }
  *x = vertices[2 * readPosition];
  *y = vertices[2 * readPosition + 1];
  return commands[readPosition++];
}
