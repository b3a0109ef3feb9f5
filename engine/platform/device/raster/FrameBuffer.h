#pragma once
// The device's back buffer: width x height pixels 0xAARRGGBB, rows packed
// one after another (the pitch is exactly width pixels). Its pixels are its
// own, or lent by whoever shows the frames (a window that hands the X
// server this very memory), who then reads what is drawn without a copy.

#include <cstdint>
#include <memory>

#include "engine/platform/geometry/Rect.h"

namespace platform::raster {

class FrameBuffer {
 public:
  // Zeroed pixels of its own.
  FrameBuffer(int32_t width, int32_t height);
  // `lent`, width * height pixels, as they are; null: pixels of its own.
  FrameBuffer(int32_t width, int32_t height, std::shared_ptr<uint32_t[]> lent);

  int32_t Width() const { return width; }
  int32_t Height() const { return height; }
  int32_t PitchPixels() const { return width; }
  int32_t PitchBytes() const { return width * 4; }
  RECT Bounds() const { return RECT{0, 0, width, height}; }

  uint32_t* Row(int32_t y) { return pixels.get() + static_cast<size_t>(y) * width; }
  const uint32_t* Row(int32_t y) const { return pixels.get() + static_cast<size_t>(y) * width; }
  uint32_t Pixel(int32_t x, int32_t y) const { return Row(y)[x]; }
  const uint32_t* Data() const { return pixels.get(); }

  // Sets every pixel of `area` (already within the bounds) to `argb`.
  void Fill(const RECT& area, uint32_t argb);

 private:
  int32_t width;
  int32_t height;
  std::shared_ptr<uint32_t[]> pixels;
};

}  // namespace platform::raster
