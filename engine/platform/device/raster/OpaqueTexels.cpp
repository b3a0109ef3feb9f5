#include "engine/platform/device/raster/OpaqueTexels.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform::raster {

namespace {

// The largest rectangle of set cells in a grid of `columns` x `rows` flags,
// in cells. Row by row, each column's count of set cells ending at this
// row; the largest rectangle standing on the row is then the largest in
// that histogram, found with a stack of columns of rising height.
RECT LargestSetRect(const std::vector<uint8_t>& cells, int32_t columns, int32_t rows) {
  std::vector<int32_t> heights(static_cast<size_t>(columns), 0);
  std::vector<int32_t> rising;
  rising.reserve(static_cast<size_t>(columns));
  int64_t bestArea = 0;
  RECT best{};
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) {
      heights[x] = cells[static_cast<size_t>(y) * columns + x] ? heights[x] + 1 : 0;
    }
    rising.clear();
    for (int32_t x = 0; x <= columns; ++x) {
      const int32_t height = x < columns ? heights[x] : 0;
      while (!rising.empty() && heights[rising.back()] >= height) {
        const int32_t tallest = heights[rising.back()];
        rising.pop_back();
        const int32_t left = rising.empty() ? 0 : rising.back() + 1;
        const int64_t size = int64_t{tallest} * (x - left);
        if (size > bestArea) {
          bestArea = size;
          best = RECT{left, y + 1 - tallest, x, y + 1};
        }
      }
      if (x < columns) rising.push_back(x);
    }
  }
  return best;
}

}  // namespace

RECT LargestOpaqueRect(const TextureView& texture, const RECT& region) {
  const RECT area = IntersectRect(
      region, RECT{0, 0, static_cast<int32_t>(texture.width), static_cast<int32_t>(texture.height)});
  if (area.left >= area.right || area.top >= area.bottom) return RECT{};
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  const int32_t columns = (width + kOpaqueBlock - 1) / kOpaqueBlock;
  const int32_t rows = (height + kOpaqueBlock - 1) / kOpaqueBlock;
  // A block is opaque when the AND of all its texels still has alpha 255:
  // first down each column of the block row (whole rows at a time, which
  // vectorises), then across each block.
  std::vector<uint32_t> down(static_cast<size_t>(width));
  std::vector<uint8_t> opaque(static_cast<size_t>(columns) * rows);
  for (int32_t blockRow = 0; blockRow < rows; ++blockRow) {
    const int32_t first = area.top + blockRow * kOpaqueBlock;
    const int32_t end = std::min(first + kOpaqueBlock, area.bottom);
    std::fill(down.begin(), down.end(), 0xFFFFFFFFu);
    for (int32_t y = first; y < end; ++y) {
      const uint32_t* row = texture.texels + static_cast<size_t>(y) * texture.pitch + area.left;
      for (int32_t x = 0; x < width; ++x) down[x] &= row[x];
    }
    for (int32_t block = 0; block < columns; ++block) {
      const int32_t blockEnd = std::min((block + 1) * kOpaqueBlock, width);
      uint32_t all = 0xFFFFFFFFu;
      for (int32_t x = block * kOpaqueBlock; x < blockEnd; ++x) all &= down[x];
      opaque[static_cast<size_t>(blockRow) * columns + block] = (all >> 24) == 0xFFu;
    }
  }
  const RECT blocks = LargestSetRect(opaque, columns, rows);
  if (blocks.left >= blocks.right) return RECT{};
  return IntersectRect(RECT{area.left + blocks.left * kOpaqueBlock,
                            area.top + blocks.top * kOpaqueBlock,
                            area.left + blocks.right * kOpaqueBlock,
                            area.top + blocks.bottom * kOpaqueBlock},
                       area);
}

}  // namespace platform::raster
