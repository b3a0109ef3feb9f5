#pragma once
// The paint bucket as the display's own pointer. Drawn by the game, the
// brush that follows the pointer is a new frame on every move, and on a
// thin client every frame crosses the network as pixels; shown as the
// pointer's own picture it costs the display nothing per move. Where the
// display has no colour pointer the game draws the brush as before.
//
// The picture is the brush's own, at the size the screen shows the game
// at, tinted exactly as the drawn brush is (texel x tint / 255 per
// channel, rounded), with the pointer's hot spot at the bucket's tip: the
// pupil sees the same bucket in the same place. One picture is made per
// look (each paint's) and kept, so changing the paint again sends a
// picture the display already has, and a move sends none.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/geometry/Rect.h"
#include "engine/platform/window/Window.h"

// How the brush looks: its picture (a resource number) and the tint it is
// drawn with.
struct BrushLook {
  int picture = 0;
  uint32_t tint = 0xFFFFFFFFu;

  friend bool operator==(const BrushLook&, const BrushLook&) = default;
};

class BrushPointer {
 public:
  // `tip` is where the pointer lies relative to the brush picture's
  // top-left corner, in client pixels (it may lie below the picture).
  explicit BrushPointer(POINT tip) : tip(tip) {}
  // A pointer still showing the brush gets its own look back.
  ~BrushPointer() { Hide(); }
  BrushPointer(const BrushPointer&) = delete;
  BrushPointer& operator=(const BrushPointer&) = delete;

  // The pointer shows the brush in `look`. false where the display cannot
  // show it (or the picture cannot be had): the pointer keeps its own look
  // then, and the caller draws the brush.
  bool Show(const BrushLook& look);
  // The pointer's own look again.
  void Hide();
  bool IsShown() const { return shown; }

  // The pointer picture of `look` at `scale` display pixels per client
  // pixel, or null when the brush picture cannot be had.
  static std::shared_ptr<const platform::PointerImage> MakeImage(const BrushLook& look,
                                                                 double scale, POINT tip);

 private:
  struct Made {
    BrushLook look;
    std::shared_ptr<const platform::PointerImage> image;
  };

  POINT tip;
  double scale = 0.0;  // the scale the kept pictures were made at
  std::vector<Made> made;
  bool shown = false;
};
