/*
 * Gives the back buffer its storage, either lent memory used as it is or zeroed memory of its own,
 * and fills rectangles of it row by row.
 */
#include "engine/platform/device/raster/FrameBuffer.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace platform::raster {

FrameBuffer::FrameBuffer(int32_t width, int32_t height) : FrameBuffer(width, height, nullptr) {}

FrameBuffer::FrameBuffer(int32_t width, int32_t height, std::shared_ptr<uint32_t[]> lent)
    : width(width), height(height), pixels(std::move(lent)) {
  assert(width > 0 && height > 0);
  // The 0u fill sets every pixel to zero, which is transparent black.
  if (!pixels) pixels = std::make_shared<uint32_t[]>(static_cast<size_t>(width) * height, 0u);
}

void FrameBuffer::Fill(const RECT& area, uint32_t argb) {
  assert(area.left >= 0 && area.top >= 0 && area.right <= width && area.bottom <= height);
  for (int32_t y = area.top; y < area.bottom; ++y) {
    std::fill(Row(y) + area.left, Row(y) + area.right, argb);
  }
}

}  // namespace platform::raster
