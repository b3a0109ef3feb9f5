#pragma once
// The frame stretched into the letterboxed picture, whole or only where it
// changed, with the same pixels either way.
//
// The stretch is bilinear with pixel centres aligned (smooth: the picture
// is rarely shown at a whole multiple). Every target pixel is computed from
// its own position and the frame alone, in integer arithmetic, so that a
// part stretched after a change holds exactly what stretching the whole
// frame would have put there. SDL's scalers step across the rectangle they
// are given, so a part stretched by them would not meet its neighbours.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/platform/geometry/Rect.h"

namespace platform {

// 32-bit pixels, in memory order B, G, R, A; the alpha byte is carried
// along and means nothing.
struct FramePixels {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitchBytes = 0;
};

struct TargetPixels {
  uint8_t* pixels = nullptr;
  int32_t pitchBytes = 0;
};

// Stretches the frame into `picture` (target coordinates; the target is
// at least as large as its bottom-right) wherever `changed` (frame
// coordinates) can reach: each changed part grown by the pixels the filter
// reads around it, clipped to the picture, overlapping parts joined.
// Returns the target rectangles written, which are the ones to send; none
// when nothing changed or the picture is empty.
std::vector<RECT> StretchChanged(const FramePixels& frame, const TargetPixels& target, RECT picture,
                                 std::span<const RECT> changed);

// Stretches the whole frame into `picture`.
void StretchWhole(const FramePixels& frame, const TargetPixels& target, RECT picture);

}  // namespace platform
