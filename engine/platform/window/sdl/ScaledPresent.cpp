#include "engine/platform/window/sdl/ScaledPresent.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace platform {

namespace {

// The two source pixels a target pixel is drawn from along one axis, and
// the weight of the second, in 256ths.
struct Sample {
  int32_t first = 0;
  int32_t second = 0;
  uint32_t weight = 0;
};

// One axis of the stretch: `source` pixels shown as `target` pixels.
class Axis {
 public:
  Axis(int32_t source, int32_t target) : source_(source), target_(target) {}

  // The centre of target pixel `t` taken back into the source, where
  // pixel i's centre is at i + 0.5, in 256ths of a source pixel. Before the
  // first centre and past the last the edge pixel is repeated.
  Sample At(int32_t t) const {
    const int64_t centre = (2 * int64_t{t} + 1) * source_ * 256 / (2 * int64_t{target_});
    const int64_t position = std::max<int64_t>(centre - 128, 0);
    const auto first = static_cast<int32_t>(position >> 8);
    return Sample{first, std::min(first + 1, source_ - 1), static_cast<uint32_t>(position & 255)};
  }

  // The target pixels [first, second) drawn from any of the source pixels
  // [low, high). Both ends of a sample only grow with t, so each end of the
  // run is where a condition first holds.
  std::pair<int32_t, int32_t> Reach(int32_t low, int32_t high) const {
    return {FirstWhere([&](int32_t t) { return At(t).second >= low; }),
            FirstWhere([&](int32_t t) { return At(t).first >= high; })};
  }

 private:
  template <typename Condition>
  int32_t FirstWhere(Condition holds) const {
    int32_t low = 0;
    int32_t high = target_;
    while (low < high) {
      const int32_t middle = low + (high - low) / 2;
      if (holds(middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  }

  int32_t source_;
  int32_t target_;
};

// a and b mixed, b weighing `weight` 256ths; two channels at a time, each
// in a 16-bit lane that 255 * 256 + 128 cannot overflow.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t redBlue =
      (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t alphaGreen =
      (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight + 0x00800080u) &
      0xFF00FF00u;
  return redBlue | alphaGreen;
}

const uint32_t* FrameRow(const FramePixels& frame, int32_t y) {
  return reinterpret_cast<const uint32_t*>(frame.pixels +
                                           static_cast<ptrdiff_t>(y) * frame.pitchBytes);
}

// Source rows stretched across a part's columns. Consecutive target rows
// mostly read the same two source rows, so each is stretched across once
// and kept while it is read; the pixels are the same as mixing all four
// neighbours afresh for every target pixel.
class StretchedRows {
 public:
  StretchedRows(const FramePixels& frame, const std::vector<Sample>& columns)
      : frame_(frame), columns_(columns), upper_(columns.size()), lower_(columns.size()) {}

  // Makes Upper() source row `row.first` and Lower() `row.second`.
  void MoveTo(const Sample& row) {
    if (row.first == lowerIndex_ && row.first != upperIndex_) {
      std::swap(upper_, lower_);
      std::swap(upperIndex_, lowerIndex_);
    }
    if (upperIndex_ != row.first) Stretch(row.first, &upper_, &upperIndex_);
    if (lowerIndex_ != row.second) Stretch(row.second, &lower_, &lowerIndex_);
  }
  const std::vector<uint32_t>& Upper() const { return upper_; }
  const std::vector<uint32_t>& Lower() const { return lower_; }

 private:
  void Stretch(int32_t y, std::vector<uint32_t>* into, int32_t* index) {
    const uint32_t* source = FrameRow(frame_, y);
    for (size_t i = 0; i < columns_.size(); ++i) {
      const Sample& column = columns_[i];
      (*into)[i] = Mix(source[column.first], source[column.second], column.weight);
    }
    *index = y;
  }

  const FramePixels& frame_;
  const std::vector<Sample>& columns_;
  std::vector<uint32_t> upper_;
  std::vector<uint32_t> lower_;
  int32_t upperIndex_ = -1;
  int32_t lowerIndex_ = -1;
};

// Fills `part` (picture coordinates) of the picture.
void StretchPart(const FramePixels& frame, const TargetPixels& target, RECT picture,
                 const Axis& across, const Axis& down, RECT part) {
  std::vector<Sample> columns(static_cast<size_t>(part.right - part.left));
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i] = across.At(part.left + static_cast<int32_t>(i));
  }
  StretchedRows rows(frame, columns);
  for (int32_t y = part.top; y < part.bottom; ++y) {
    const Sample row = down.At(y);
    rows.MoveTo(row);
    const uint32_t* upper = rows.Upper().data();
    const uint32_t* lower = rows.Lower().data();
    auto* out = reinterpret_cast<uint32_t*>(
                    target.pixels + static_cast<ptrdiff_t>(picture.top + y) * target.pitchBytes) +
                picture.left + part.left;
    for (size_t i = 0; i < columns.size(); ++i) out[i] = Mix(upper[i], lower[i], row.weight);
  }
}

// Overlapping parts become their bounding rectangle, so that no pixel is
// stretched or sent twice (a brush's old and new places mostly overlap).
void JoinOverlapping(std::vector<RECT>* parts) {
  bool joined = true;
  while (joined) {
    joined = false;
    for (size_t i = 0; i < parts->size() && !joined; ++i) {
      for (size_t j = i + 1; j < parts->size(); ++j) {
        if (IsRectEmpty(IntersectRect((*parts)[i], (*parts)[j]))) continue;
        (*parts)[i] = UnionRect((*parts)[i], (*parts)[j]);
        parts->erase(parts->begin() + static_cast<ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
}

bool CanStretch(const FramePixels& frame, RECT picture) {
  return frame.width > 0 && frame.height > 0 && !IsRectEmpty(picture);
}

}  // namespace

std::vector<RECT> StretchChanged(const FramePixels& frame, const TargetPixels& target, RECT picture,
                                 std::span<const RECT> changed) {
  if (!CanStretch(frame, picture)) return {};
  const Axis across(frame.width, picture.right - picture.left);
  const Axis down(frame.height, picture.bottom - picture.top);
  const RECT frameRect{0, 0, frame.width, frame.height};
  std::vector<RECT> parts;
  for (const RECT& change : changed) {
    const RECT r = IntersectRect(change, frameRect);
    if (IsRectEmpty(r)) continue;
    const auto [left, right] = across.Reach(r.left, r.right);
    const auto [top, bottom] = down.Reach(r.top, r.bottom);
    const RECT part{left, top, right, bottom};
    if (!IsRectEmpty(part)) parts.push_back(part);
  }
  JoinOverlapping(&parts);
  for (RECT& part : parts) {
    StretchPart(frame, target, picture, across, down, part);
    part = OffsetRect(part, picture.left, picture.top);
  }
  return parts;
}

void StretchWhole(const FramePixels& frame, const TargetPixels& target, RECT picture) {
  const RECT frameRect{0, 0, frame.width, frame.height};
  StretchChanged(frame, target, picture, std::span<const RECT>(&frameRect, 1));
}

}  // namespace platform
