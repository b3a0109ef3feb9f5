#include "engine/platform/window/sdl/X11FrameImage.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

// The Xlib and MIT-SHM entry points the image needs, from the libraries SDL
// has loaded (libXext is SDL's too; without it nothing is shared).
struct X11FrameImage::Library {
  void* x11 = nullptr;
  void* xext = nullptr;
  Status (*getWindowAttributes)(Display*, ::Window, XWindowAttributes*) = nullptr;
  XImage* (*createImage)(Display*, Visual*, unsigned int, int, int, char*, unsigned int,
                         unsigned int, int, int) = nullptr;
  int (*putImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                  unsigned int) = nullptr;
  GC (*createGc)(Display*, Drawable, unsigned long, XGCValues*) = nullptr;
  int (*freeGc)(Display*, GC) = nullptr;
  int (*setForeground)(Display*, GC, unsigned long) = nullptr;
  int (*fillRectangles)(Display*, Drawable, GC, XRectangle*, int) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
  int (*flush)(Display*) = nullptr;
  char* (*displayString)(Display*) = nullptr;
  int (*imageByteOrder)(Display*) = nullptr;
  XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
  Bool (*shmQueryExtension)(Display*) = nullptr;
  XImage* (*shmCreateImage)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*,
                            unsigned int, unsigned int) = nullptr;
  Bool (*shmAttach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*shmDetach)(Display*, XShmSegmentInfo*) = nullptr;
  Bool (*shmPutImage)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                      unsigned int, Bool) = nullptr;

  ~Library() {
    if (xext != nullptr) dlclose(xext);
    if (x11 != nullptr) dlclose(x11);
  }

  template <typename Function>
  static bool Find(void* handle, Function** function, const char* name) {
    *function = reinterpret_cast<Function*>(dlsym(handle, name));
    return *function != nullptr;
  }

  bool Open() {
    x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr || !Find(x11, &getWindowAttributes, "XGetWindowAttributes") ||
        !Find(x11, &createImage, "XCreateImage") || !Find(x11, &putImage, "XPutImage") ||
        !Find(x11, &createGc, "XCreateGC") || !Find(x11, &freeGc, "XFreeGC") ||
        !Find(x11, &setForeground, "XSetForeground") ||
        !Find(x11, &fillRectangles, "XFillRectangles") || !Find(x11, &sync, "XSync") ||
        !Find(x11, &flush, "XFlush") || !Find(x11, &displayString, "XDisplayString") ||
        !Find(x11, &imageByteOrder, "XImageByteOrder") ||
        !Find(x11, &setErrorHandler, "XSetErrorHandler")) {
      return false;
    }
    xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
    if (xext == nullptr || !Find(xext, &shmQueryExtension, "XShmQueryExtension") ||
        !Find(xext, &shmCreateImage, "XShmCreateImage") || !Find(xext, &shmAttach, "XShmAttach") ||
        !Find(xext, &shmDetach, "XShmDetach") || !Find(xext, &shmPutImage, "XShmPutImage")) {
      shmQueryExtension = nullptr;
    }
    return true;
  }

  bool CanShare(Display* display) const {
    if (shmQueryExtension == nullptr || !shmQueryExtension(display)) return false;
    // A server elsewhere may offer the extension, but cannot see our memory.
    const char* name = displayString(display);
    return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  }
};

namespace {

// Set while an attach is tried: the server's refusal comes as an error
// event, which Xlib's default handler would make fatal.
bool attachRefused = false;
int NoteAttachRefused(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

}  // namespace

std::unique_ptr<X11FrameImage> X11FrameImage::Make(void* display, unsigned long window,
                                                   int32_t width, int32_t height) {
  if (display == nullptr || width <= 0 || height <= 0) return nullptr;
  auto library = std::make_unique<Library>();
  if (!library->Open()) return nullptr;
  auto image = std::make_unique<X11FrameImage>(std::move(library), display, window);
  if (!image->Create(width, height)) return nullptr;
  return image;
}

X11FrameImage::X11FrameImage(std::unique_ptr<Library> library, void* display, unsigned long window)
    : library_(std::move(library)), display_(display), window_(window) {}

bool X11FrameImage::Create(int32_t width, int32_t height) {
  auto* display = static_cast<Display*>(display_);
  XWindowAttributes attributes{};
  if (library_->getWindowAttributes(display, window_, &attributes) == 0) return false;
  const Visual* visual = attributes.visual;
  // The frame's pixels are B, G, R and a byte the visual must ignore: only
  // 24 bits of those masks show them as they are (a 32-bit visual would
  // take that byte for alpha). SDL's own surface writes the same pixels
  // into a direct-colour visual (Xvfb's), so that one serves alike.
  if (visual == nullptr || attributes.depth != 24 ||
      (visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
    return false;
  }
  width_ = width;
  height_ = height;
  XGCValues values{};
  gc_ = library_->createGc(display, window_, 0, &values);
  if (gc_ == nullptr) return false;
  // Shared memory is read by the server as it lies, so only a server of our
  // byte order can share it.
  if (library_->CanShare(display) && library_->imageByteOrder(display) == LSBFirst &&
      CreateShared(attributes.visual, attributes.depth)) {
    return true;
  }
  return CreateUnshared(attributes.visual, attributes.depth);
}

bool X11FrameImage::CreateShared(void* visual, int depth) {
  auto* display = static_cast<Display*>(display_);
  auto segment = std::make_unique<XShmSegmentInfo>();
  XImage* image = library_->shmCreateImage(
      display, static_cast<Visual*>(visual), static_cast<unsigned int>(depth), ZPixmap, nullptr,
      segment.get(), static_cast<unsigned int>(width_), static_cast<unsigned int>(height_));
  if (image == nullptr) return false;
  const bool layoutFits = image->bits_per_pixel == 32 && image->bytes_per_line == width_ * 4;
  const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
  segment->shmid = layoutFits ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
  void* memory = segment->shmid >= 0 ? shmat(segment->shmid, nullptr, 0) : nullptr;
  if (memory == reinterpret_cast<void*>(-1)) memory = nullptr;
  bool attached = false;
  if (memory != nullptr) {
    segment->shmaddr = image->data = static_cast<char*>(memory);
    segment->readOnly = True;
    attachRefused = false;
    const XErrorHandler previous = library_->setErrorHandler(NoteAttachRefused);
    attached = library_->shmAttach(display, segment.get()) != 0;
    library_->sync(display, False);
    library_->setErrorHandler(previous);
    attached = attached && !attachRefused;
  }
  // Marked for removal at once: the segment goes when the last of us and
  // the server lets go of it, however the program ends.
  if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (memory != nullptr) shmdt(memory);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  image_ = image;
  segment_ = segment.release();
  shared_ = true;
  pixels_ = std::shared_ptr<uint32_t[]>(static_cast<uint32_t*>(memory),
                                        [](uint32_t* pixels) { shmdt(pixels); });
  return true;
}

bool X11FrameImage::CreateUnshared(void* visual, int depth) {
  auto* display = static_cast<Display*>(display_);
  auto* memory =
      static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width_) * height_, sizeof(uint32_t)));
  if (memory == nullptr) return false;
  pixels_ = std::shared_ptr<uint32_t[]>(memory, [](uint32_t* pixels) { std::free(pixels); });
  XImage* image = library_->createImage(
      display, static_cast<Visual*>(visual), static_cast<unsigned int>(depth), ZPixmap, 0,
      reinterpret_cast<char*>(memory), static_cast<unsigned int>(width_),
      static_cast<unsigned int>(height_), 32, width_ * 4);
  if (image == nullptr) return false;
  if (image->bits_per_pixel != 32) {
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  // Our pixels are in our byte order; Xlib turns them round for a server
  // of the other.
  image->byte_order = LSBFirst;
  image_ = image;
  return true;
}

X11FrameImage::~X11FrameImage() {
  auto* display = static_cast<Display*>(display_);
  if (auto* segment = static_cast<XShmSegmentInfo*>(segment_)) {
    library_->shmDetach(display, segment);
    library_->sync(display, False);
    delete segment;
  }
  if (auto* image = static_cast<XImage*>(image_)) {
    // The pixels are not Xlib's to free: whoever draws may still hold them.
    image->data = nullptr;
    XDestroyImage(image);
  }
  if (gc_ != nullptr) library_->freeGc(display, static_cast<GC>(gc_));
}

void X11FrameImage::Put(std::span<const RECT> parts, POINT at) {
  auto* display = static_cast<Display*>(display_);
  auto* image = static_cast<XImage*>(image_);
  auto* gc = static_cast<GC>(gc_);
  const RECT bounds{0, 0, width_, height_};
  bool sent = false;
  for (const RECT& part : parts) {
    const RECT r = IntersectRect(part, bounds);
    if (IsRectEmpty(r)) continue;
    const auto w = static_cast<unsigned int>(r.right - r.left);
    const auto h = static_cast<unsigned int>(r.bottom - r.top);
    if (shared_) {
      library_->shmPutImage(display, window_, gc, image, r.left, r.top, at.x + r.left, at.y + r.top,
                            w, h, False);
    } else {
      library_->putImage(display, window_, gc, image, r.left, r.top, at.x + r.left, at.y + r.top, w,
                         h);
    }
    sent = true;
  }
  if (!sent) return;
  // Shared pixels are read when the server carries the request out, which
  // the next frame must wait for. Unshared ones are in the requests
  // already: they are only sent on, without a round trip per present over
  // a thin client's network.
  if (shared_) {
    library_->sync(display, False);
  } else {
    library_->flush(display);
  }
}

void X11FrameImage::FillAround(const RECT& picture, int32_t windowWidth, int32_t windowHeight) {
  const RECT bars[] = {{0, 0, windowWidth, picture.top},
                       {0, picture.bottom, windowWidth, windowHeight},
                       {0, picture.top, picture.left, picture.bottom},
                       {picture.right, picture.top, windowWidth, picture.bottom}};
  std::vector<XRectangle> rectangles;
  for (const RECT& bar : bars) {
    if (IsRectEmpty(bar)) continue;
    rectangles.push_back(XRectangle{static_cast<short>(bar.left), static_cast<short>(bar.top),
                                    static_cast<unsigned short>(bar.right - bar.left),
                                    static_cast<unsigned short>(bar.bottom - bar.top)});
  }
  if (rectangles.empty()) return;
  auto* display = static_cast<Display*>(display_);
  auto* gc = static_cast<GC>(gc_);
  // Black in a visual of the masks Create insists on.
  library_->setForeground(display, gc, 0);
  library_->fillRectangles(display, window_, gc, rectangles.data(),
                           static_cast<int>(rectangles.size()));
}

}  // namespace platform
