/*
 * Draws a four-vertex fan that is an upright screen rectangle, mapped to the texture along its
 * axes in one colour, and finds which screen pixels such a quad covers with opaque results. Map
 * decides whether this path applies and turns the vertices into a pixel range plus a linear texel
 * coordinate per column and per row. Draw then works out one texel or tap per column and lets
 * DrawPoint or DrawLinear composite each row through a reused row buffer. OpaqueCover reuses Map
 * and a caller-given lookup of opaque texels. The row drawers read the map and column buffers that
 * Draw stores in members.
 */
#include "engine/platform/device/raster/QuadRasteriser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/device/raster/SpanCompositor.h"

namespace platform::raster {

std::optional<QuadRasteriser::Mapping> QuadRasteriser::Map(const TransformedVertex (&fan)[4],
                                                           const DrawSetup& setup) {
  // A partial write mask or factor blending is left to the general path: nullopt means not
  // handled, and Draw then returns false.
  if (setup.writeMask != 0xFFFFFFFFu || setup.blend == BlendMode::Factors) return std::nullopt;
  const TransformedVertex& a = fan[0];  // left, top
  const TransformedVertex& b = fan[1];  // right, top
  const TransformedVertex& c = fan[2];  // right, bottom
  const TransformedVertex& d = fan[3];  // left, bottom
  // Corners are compared with exact float equality in fixed order, so rotated or skewed quads fall
  // back.
  const bool upright = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
  const bool texelAxes = a.v == b.v && b.u == c.u && c.v == d.v && d.u == a.u;
  const bool oneColour = a.diffuse == b.diffuse && a.diffuse == c.diffuse && a.diffuse == d.diffuse;
  // The fan must run left to right and top to bottom on screen; a mirrored quad, or NaN
  // coordinates, fail these tests.
  if (!upright || !texelAxes || !oneColour || !(a.x < b.x) || !(a.y < d.y)) return std::nullopt;
  Mapping m;
  // Culled quads still count as handled by this path, so the general path does not draw them.
  if (setup.cull == Cull::Clockwise) return m;

  // Pixel centres x with a.x <= x < b.x, and the same for y, within the clip.
  const RECT& clip = setup.clip;
  // ceil finds the first pixel at or right of the edge and the end is exclusive; e.g. a.x 10.5 and
  // b.x 20 give pixels 11 to 19, width 9, before the clip narrows them.
  const double firstX = std::max(std::ceil(double{a.x}), static_cast<double>(clip.left));
  const double endX = std::min(std::ceil(double{b.x}), static_cast<double>(clip.right));
  const double firstY = std::max(std::ceil(double{a.y}), static_cast<double>(clip.top));
  const double endY = std::min(std::ceil(double{d.y}), static_cast<double>(clip.bottom));
  if (!(firstX < endX) || !(firstY < endY)) return m;
  m.left = static_cast<int32_t>(firstX);
  m.width = static_cast<int32_t>(endX - firstX);
  m.top = static_cast<int32_t>(firstY);
  m.bottom = static_cast<int32_t>(endY);

  const TextureView& texture = setup.texture;
  m.originX = a.x;
  m.texelLeft = double{a.u} * texture.width;
  // Texels per screen pixel along x; e.g. u from 0 to 1 on a 256-wide texture drawn over 128
  // pixels gives 2.0.
  m.texelsPerColumn = (double{b.u} - double{a.u}) * texture.width / (double{b.x} - double{a.x});
  m.originY = a.y;
  m.texelTop = double{a.v} * texture.height;
  m.texelsPerRow = (double{d.v} - double{a.v}) * texture.height / (double{d.y} - double{a.y});
  // Worked out once, since all four corners share the colour.
  m.spanDiffuse = a.diffuse | setup.diffuseOr;
  const double footprint = std::max(std::fabs(m.texelsPerColumn), std::fabs(m.texelsPerRow));
  // The larger step of the two axes decides: above kMinificationThreshold texels per pixel the
  // quad counts as minified.
  m.filter = footprint > kMinificationThreshold ? setup.minFilter : setup.magFilter;
  return m;
}

bool QuadRasteriser::Draw(FrameBuffer& frame, const TransformedVertex (&fan)[4],
                          const DrawSetup& setup) {
  const std::optional<Mapping> mapped = Map(fan, setup);
  if (!mapped) return false;
  // Handled with no pixels: true, so the caller does not draw it another way.
  if (mapped->width == 0) return true;
  // Kept in a member because DrawPoint and DrawLinear read map rather than taking it as an
  // argument.
  map = *mapped;
  const uint32_t textureWidth = setup.texture.width;
  if (map.filter == Filter::Linear) {
    // Column taps depend only on x, so they are worked out once per draw instead of once per
    // pixel.
    columnTaps.resize(static_cast<size_t>(map.width));
    for (int32_t k = 0; k < map.width; ++k) {
      columnTaps[k] = LinearTexels(map.ColumnTexel(map.left + k), textureWidth);
    }
    DrawLinear(frame, setup, map.top, map.bottom);
  } else {
    columnTexels.resize(static_cast<size_t>(map.width));
    for (int32_t k = 0; k < map.width; ++k) {
      columnTexels[k] = PointTexel(map.ColumnTexel(map.left + k), textureWidth);
    }
    DrawPoint(frame, setup, map.top, map.bottom);
  }
  return true;
}

namespace {

// The first position in [first, end) where `holds` does, for a test that
// fails up to some position and holds from there on; `end` if it never
// holds.
template <typename Test>
int32_t FirstWhere(int32_t first, int32_t end, const Test& holds) {
  // Each step halves the range while keeping the answer inside it. E.g. holding from 5 in [0, 8):
  // middle 4 fails, first 5; middle 6 holds, end 6; middle 5 holds, end 5; returns 5.
  while (first < end) {
    const int32_t middle = first + (end - first) / 2;
    if (holds(middle)) {
      end = middle;
    } else {
      first = middle + 1;
    }
  }
  return first;
}

// The positions in [first, end) whose texels (`texelsOf` gives the lower
// and the upper tap) all lie in [low, high), as [runFirst, runEnd). Texels
// move one way along an axis (`rising` or not), so those positions are one
// run, found by its two ends.
template <typename TexelsOf>
std::pair<int32_t, int32_t> RunInside(int32_t first, int32_t end, bool rising, int64_t low,
                                      int64_t high, const TexelsOf& texelsOf) {
  const auto lowerAtLeastLow = [&](int32_t i) { return int64_t{texelsOf(i).first} >= low; };
  const auto upperBelowHigh = [&](int32_t i) { return int64_t{texelsOf(i).second} < high; };
  // With rising texels the lower tap reaching low starts the run and the upper tap reaching high
  // ends it; with falling texels the two tests swap roles.
  if (rising) {
    return {FirstWhere(first, end, lowerAtLeastLow),
            FirstWhere(first, end, [&](int32_t i) { return !upperBelowHigh(i); })};
  }
  return {FirstWhere(first, end, upperBelowHigh),
          FirstWhere(first, end, [&](int32_t i) { return !lowerAtLeastLow(i); })};
}

}  // namespace

RECT QuadRasteriser::OpaqueCover(const TransformedVertex (&fan)[4], const DrawSetup& setup,
                                 const std::function<RECT(const RECT&)>& opaqueTexelsWithin) {
  const std::optional<Mapping> m = Map(fan, setup);
  if (!m || m->width == 0) return RECT{};
  // Replace overwrites pixels whatever their alpha, so the whole drawn rectangle hides what lies
  // under it.
  if (setup.blend == BlendMode::Replace) {
    return RECT{m->left, m->top, m->left + m->width, m->bottom};
  }
  // The span colour is the same for every pixel, so an alpha below 255 rules out the whole quad at
  // once.
  if ((m->spanDiffuse >> 24) != 0xFFu) return RECT{};
  const TextureView& texture = setup.texture;
  const bool linear = m->filter == Filter::Linear;
  // The lower and the upper texel a position reads along one axis.
  auto taps = [linear](double s, uint32_t size) {
    if (linear) {
      const LinearTap tap = LinearTexels(s, size);
      return std::pair<uint32_t, uint32_t>{tap.first, tap.second};
    }
    const uint32_t texel = PointTexel(s, size);
    return std::pair<uint32_t, uint32_t>{texel, texel};
  };
  const auto column = [&](int32_t x) { return taps(m->ColumnTexel(x), texture.width); };
  const auto row = [&](int32_t y) { return taps(m->RowTexel(y), texture.height); };
  // Texels move one way along each axis: the ends read them all.
  const auto span = [](std::pair<uint32_t, uint32_t> one, std::pair<uint32_t, uint32_t> other) {
    return std::pair<int32_t, int32_t>{static_cast<int32_t>(std::min(one.first, other.first)),
                                       static_cast<int32_t>(std::max(one.second, other.second)) + 1};
  };
  // Each axis's two ends bound every texel the quad reads, so only that rectangle is handed to the
  // lookup; the +1 makes right and bottom exclusive.
  const auto [readLeft, readRight] = span(column(m->left), column(m->left + m->width - 1));
  const auto [readTop, readBottom] = span(row(m->top), row(m->bottom - 1));
  const RECT opaque = opaqueTexelsWithin(RECT{readLeft, readTop, readRight, readBottom});

  // A zero step counts as rising: every column then reads the same texels, and the run is either
  // all columns or none.
  const auto [left, right] = RunInside(m->left, m->left + m->width, m->texelsPerColumn >= 0.0,
                                       opaque.left, opaque.right, column);
  const auto [top, bottom] =
      RunInside(m->top, m->bottom, m->texelsPerRow >= 0.0, opaque.top, opaque.bottom, row);
  // Either axis empty means no pixel reads only opaque texels.
  if (left >= right || top >= bottom) return RECT{};
  return RECT{left, top, right, bottom};
}

void QuadRasteriser::DrawPoint(FrameBuffer& frame, const DrawSetup& setup, int32_t top,
                               int32_t bottom) {
  const TextureView& texture = setup.texture;
  const SpanMode mode{setup.texelOr, map.spanDiffuse, setup.blend == BlendMode::SourceOver};
  const int32_t left = map.left;
  const int32_t width = map.width;
  const uint32_t first = columnTexels[0];
  bool consecutive = true;
  // When the columns read first, first+1 and so on, each row is composited straight from the
  // texture without gathering; e.g. taps 5, 6, 7 qualify, 5, 5, 6 do not.
  for (int32_t k = 0; k < width && consecutive; ++k) consecutive = columnTexels[k] == first + k;

  rowBuffer.resize(static_cast<size_t>(width));
  // The largest uint32_t is no row index within the texture, so the first row always fills the
  // buffer.
  uint32_t bufferedRow = std::numeric_limits<uint32_t>::max();
  for (int32_t y = top; y < bottom; ++y) {
    const uint32_t row = PointTexel(map.RowTexel(y), texture.height);
    const uint32_t* texels = texture.texels + static_cast<size_t>(row) * texture.pitch;
    uint32_t* pixels = frame.Row(y) + left;
    if (consecutive) {
      CompositeSpan(pixels, texels + first, width, mode);
      continue;
    }
    // Magnified quads repeat a texel row over several screen rows, so the gathered row is reused
    // until the row index changes.
    if (row != bufferedRow) {
      for (int32_t k = 0; k < width; ++k) rowBuffer[k] = texels[columnTexels[k]];
      bufferedRow = row;
    }
    CompositeSpan(pixels, rowBuffer.data(), width, mode);
  }
}

void QuadRasteriser::DrawLinear(FrameBuffer& frame, const DrawSetup& setup, int32_t top,
                                int32_t bottom) {
  const TextureView& texture = setup.texture;
  const SpanMode mode{setup.texelOr, map.spanDiffuse, setup.blend == BlendMode::SourceOver};
  const int32_t left = map.left;
  const int32_t width = map.width;
  rowBuffer.resize(static_cast<size_t>(width));
  // A first row of the largest uint32_t never matches a real tap, so the first screen row always
  // fills the buffer.
  LinearTap buffered{std::numeric_limits<uint32_t>::max(), 0, 0};
  for (int32_t y = top; y < bottom; ++y) {
    const LinearTap rows = LinearTexels(map.RowTexel(y), texture.height);
    // All three fields must match: the same two rows with another weight blend to different
    // colours.
    if (rows.first != buffered.first || rows.second != buffered.second ||
        rows.weight != buffered.weight) {
      const uint32_t* upper = texture.texels + static_cast<size_t>(rows.first) * texture.pitch;
      const uint32_t* lower = texture.texels + static_cast<size_t>(rows.second) * texture.pitch;
      for (int32_t k = 0; k < width; ++k) {
        const LinearTap& column = columnTaps[k];
        // Each pixel blends its column's two taps from both texel rows, using the column's weight
        // and the row's weight.
        rowBuffer[k] = Bilinear(upper[column.first], upper[column.second], lower[column.first],
                                lower[column.second], column.weight, rows.weight);
      }
      buffered = rows;
    }
    // Compositing runs for every screen row even when the buffer is reused, since each row has its
    // own destination pixels.
    CompositeSpan(frame.Row(y) + left, rowBuffer.data(), width, mode);
  }
}

}  // namespace platform::raster
