#pragma once
// A frame the X server shows straight from the program's memory, for
// windows without SDL's renderer. The device draws its frames into the
// image's pixels, and a present sends the X server only the parts that
// changed, from there: no copy into a window surface as large as the whole
// screen (on a 3840 x 2160 whiteboard SDL's surface alone is 32 MB, and the
// frame beside it 24 MB more). The black bars beside the picture are filled
// by the server.
//
// Where the server can read our memory (MIT-SHM on a local display) the
// pixels are a shared segment and a present sends only requests; elsewhere
// (a thin client over the network) the parts themselves travel, each once.
//
// libX11 and libXext are looked up at run time in the libraries SDL has
// loaded, as X11Window does.

#include <cstdint>
#include <memory>
#include <span>

#include "engine/platform/geometry/Rect.h"

namespace platform {

class X11FrameImage {
 public:
  struct Library;

  // An image of width x height for `window` on `display` (an Xlib Display*
  // and Window); null where the window's visual is not 24-bit true colour
  // in 32-bit pixels of the frame's byte order, or Xlib cannot be found.
  static std::unique_ptr<X11FrameImage> Make(void* display, unsigned long window, int32_t width,
                                             int32_t height);
  ~X11FrameImage();
  X11FrameImage(const X11FrameImage&) = delete;
  X11FrameImage& operator=(const X11FrameImage&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Whether the server reads the pixels from shared memory.
  bool Shared() const { return shared_; }
  // The pixels, B, G, R, x in memory: lent to whoever draws the frames,
  // and kept alive by them after this image is gone.
  const std::shared_ptr<uint32_t[]>& Pixels() const { return pixels_; }

  // Shows `parts` of the image (image pixels) with its top-left corner at
  // `at` (window pixels), and returns once the server has read them, so
  // that the next frame may be drawn over them.
  void Put(std::span<const RECT> parts, POINT at);
  // Fills what of the window (`windowWidth` x `windowHeight`) lies outside
  // `picture` black.
  void FillAround(const RECT& picture, int32_t windowWidth, int32_t windowHeight);

  // Made by Make.
  X11FrameImage(std::unique_ptr<Library> library, void* display, unsigned long window);

 private:
  bool Create(int32_t width, int32_t height);
  bool CreateShared(void* visual, int depth);
  bool CreateUnshared(void* visual, int depth);

  std::unique_ptr<Library> library_;
  void* display_;
  unsigned long window_;
  void* gc_ = nullptr;
  void* image_ = nullptr;    // XImage*
  void* segment_ = nullptr;  // XShmSegmentInfo*, attached; null when not shared
  bool shared_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::shared_ptr<uint32_t[]> pixels_;
};

}  // namespace platform
