// What the performance script needs from the X server, measured from the
// outside so that every program is measured the same way:
//
//   x11_probe first-paint [--cover PERCENT] -- PROGRAM ARGS...
//     Starts the program and waits for its first paint: the first moment
//     the screen's contents differ from what they were before the start in
//     at least PERCENT per cent of its pixels (25 by default). The server
//     says when anything is drawn (the DAMAGE extension on the root
//     window), so the probe sleeps until then and only looks at the
//     screen after each drawing. Prints the milliseconds from just before
//     the program was started to the drawing that was first seen to cover
//     enough, then the program's process id, and exits with the program
//     still running (its own output goes to standard error).
//
//     With --shot FILE, that first painted screen is written to FILE as a
//     binary PPM, to see what was counted.
//
//   x11_probe shot FILE
//     Writes the screen as it is now to FILE, a binary PPM.
//
//   x11_probe pointer [--shot FILE]
//     Prints the pointer image the server shows now (the XFixes extension)
//     as "WIDTHxHEIGHT hot X,Y at X,Y visible N serial S": its size, its
//     hot spot, where the pointer is, how many of its pixels are not wholly
//     transparent, and the server's number for the image. With --shot, the
//     screen with the pointer drawn over it, as a person sees it, goes to
//     FILE as a binary PPM (a plain grab leaves the pointer out).
//
//   x11_probe move SECONDS RATE LEFT TOP RIGHT BOTTOM
//     Moves the pointer RATE times a second for SECONDS, back and forth
//     across the rectangle, as a hand moving the mouse does: each move is
//     a real pointer motion that reaches the window under it. Prints the
//     moves made and the rate achieved.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

// The whole screen as it is now.
Image GrabScreen(Display* display) {
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  return Image(XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                         static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
}

Display* OpenDisplay() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) std::fprintf(stderr, "x11_probe: cannot open the display\n");
  return display;
}

// Pixels of `now` that differ from `before`; both are grabs of the same
// area. Only the colour bits count: the padding byte of a 24-bit screen
// means nothing.
int64_t ChangedPixels(const XImage& before, const XImage& now) {
  const int bytesPerPixel = now.bits_per_pixel / 8;
  int64_t changed = 0;
  for (int y = 0; y < now.height; ++y) {
    const char* a = before.data + static_cast<ptrdiff_t>(y) * before.bytes_per_line;
    const char* b = now.data + static_cast<ptrdiff_t>(y) * now.bytes_per_line;
    for (int x = 0; x < now.width; ++x) {
      uint32_t pa = 0;
      uint32_t pb = 0;
      std::memcpy(&pa, a + x * bytesPerPixel, static_cast<size_t>(std::min(bytesPerPixel, 4)));
      std::memcpy(&pb, b + x * bytesPerPixel, static_cast<size_t>(std::min(bytesPerPixel, 4)));
      if (((pa ^ pb) & 0x00FFFFFFu) != 0) ++changed;
    }
  }
  return changed;
}

// The grab as a binary PPM: 8 bits a channel, colours taken by the
// image's own masks.
bool WritePpm(const XImage& image, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
  auto channel = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long top = mask >> shift;
    return static_cast<int>(value * 255 / top);
  };
  std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(const_cast<XImage*>(&image), x, y);
      row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(channel(pixel, image.red_mask));
      row[static_cast<size_t>(x) * 3 + 1] =
          static_cast<unsigned char>(channel(pixel, image.green_mask));
      row[static_cast<size_t>(x) * 3 + 2] =
          static_cast<unsigned char>(channel(pixel, image.blue_mask));
    }
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

int Shot(int argc, char** argv) {
  if (argc < 1) {
    std::fprintf(stderr, "x11_probe shot FILE\n");
    return 2;
  }
  Display* display = OpenDisplay();
  if (display == nullptr) return 2;
  const Image now = GrabScreen(display);
  const bool written = now && WritePpm(*now, argv[0]);
  XCloseDisplay(display);
  return written ? 0 : 1;
}

int Pointer(int argc, char** argv) {
  const char* shot = nullptr;
  if (argc >= 2 && std::strcmp(argv[0], "--shot") == 0) shot = argv[1];
  Display* display = OpenDisplay();
  if (display == nullptr) return 2;
  int event = 0;
  int error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) {
    std::fprintf(stderr, "x11_probe: the X server has no XFixes extension\n");
    return 2;
  }
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) {
    std::fprintf(stderr, "x11_probe: the X server gave no pointer image\n");
    return 1;
  }
  // Premultiplied ARGB, one pixel to an unsigned long.
  const auto pixel = [&](int x, int y) {
    return static_cast<uint32_t>(cursor->pixels[static_cast<size_t>(y) * cursor->width + x]);
  };
  int visible = 0;
  for (int y = 0; y < cursor->height; ++y) {
    for (int x = 0; x < cursor->width; ++x) visible += (pixel(x, y) >> 24) != 0;
  }
  std::printf("%dx%d hot %d,%d at %d,%d visible %d serial %lu\n", cursor->width, cursor->height,
              cursor->xhot, cursor->yhot, cursor->x, cursor->y, visible, cursor->cursor_serial);
  bool written = true;
  if (shot != nullptr) {
    const Image screen = GrabScreen(display);
    written = false;
    if (screen) {
      const int left = cursor->x - cursor->xhot;
      const int top = cursor->y - cursor->yhot;
      for (int y = 0; y < cursor->height; ++y) {
        for (int x = 0; x < cursor->width; ++x) {
          const int sx = left + x;
          const int sy = top + y;
          if (sx < 0 || sy < 0 || sx >= screen->width || sy >= screen->height) continue;
          const uint32_t p = pixel(x, y);
          const uint32_t a = p >> 24;
          if (a == 0) continue;
          const unsigned long under = XGetPixel(screen.get(), sx, sy);
          unsigned long over = 0;
          // Over: the pointer's premultiplied colour plus what shows through.
          for (const unsigned long mask :
               {screen->red_mask, screen->green_mask, screen->blue_mask}) {
            int shift = 0;
            while (((mask >> shift) & 1u) == 0) ++shift;
            const unsigned long top8 = mask >> shift;
            const uint32_t below =
                static_cast<uint32_t>((under & mask) >> shift) * 255 / static_cast<uint32_t>(top8);
            const int channel = mask == screen->red_mask ? 16 : mask == screen->green_mask ? 8 : 0;
            const uint32_t mixed =
                std::min<uint32_t>(255, ((p >> channel) & 0xFFu) + below * (255 - a) / 255);
            over |= (static_cast<unsigned long>(mixed) * top8 / 255) << shift;
          }
          XPutPixel(screen.get(), sx, sy, over);
        }
      }
      written = WritePpm(*screen, shot);
    }
  }
  XFree(cursor);
  XCloseDisplay(display);
  return written ? 0 : 1;
}

int FirstPaint(int argc, char** argv) {
  double coverPercent = 25.0;
  const char* shot = nullptr;
  int i = 0;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--cover") == 0 && i + 1 < argc) coverPercent = std::atof(argv[++i]);
    if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc) shot = argv[++i];
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "x11_probe first-paint: no program given after --\n");
    return 2;
  }
  char** program = argv + i + 1;

  Display* display = OpenDisplay();
  if (display == nullptr) return 2;
  int damageEvent = 0;
  int damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "x11_probe: the X server has no DAMAGE extension\n");
    return 2;
  }
  const Damage damage =
      XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
  XSync(display, False);
  // The screen as it is before the start, once it has stopped changing: a
  // program ended just before may still be leaving it.
  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  for (double quietSince = NowMs(), giveUp = quietSince + 5000.0;
       NowMs() - quietSince < 250.0 && NowMs() < giveUp;) {
    if (XPending(display) == 0) {
      poll(&connection, 1, 50);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == damageEvent + XDamageNotify) {
      XDamageSubtract(display, damage, None, None);
      quietSince = NowMs();
    }
  }
  const Image before = GrabScreen(display);
  if (!before) return 2;
  const int64_t enough = static_cast<int64_t>(static_cast<double>(before->width) *
                                              before->height * coverPercent / 100.0);

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    // The program's own output goes where the probe's errors go, so that
    // standard output holds the result alone and closes when the probe
    // ends, however long the program runs.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execvp(program[0], program);
    std::fprintf(stderr, "x11_probe: cannot start %s\n", program[0]);
    _exit(127);
  }
  if (pid < 0) {
    std::perror("x11_probe: fork");
    return 2;
  }

  const double deadline = start + 60'000.0;
  while (NowMs() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "x11_probe: %s ended before it painted\n", program[0]);
      return 1;
    }
    if (XPending(display) == 0) {
      poll(&connection, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damageEvent + XDamageNotify) continue;
    const double drawn = NowMs();
    XDamageSubtract(display, damage, None, None);
    const Image now = GrabScreen(display);
    if (now && ChangedPixels(*before, *now) >= enough) {
      if (shot != nullptr) WritePpm(*now, shot);
      std::printf("%.1f %d\n", drawn - start, static_cast<int>(pid));
      std::fflush(stdout);
      XDamageDestroy(display, damage);
      XCloseDisplay(display);
      return 0;
    }
  }
  std::fprintf(stderr, "x11_probe: %s did not paint within a minute\n", program[0]);
  return 1;
}

int Move(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "x11_probe move SECONDS RATE LEFT TOP RIGHT BOTTOM\n");
    return 2;
  }
  const double seconds = std::atof(argv[0]);
  const double rate = std::atof(argv[1]);
  const int left = std::atoi(argv[2]);
  const int top = std::atoi(argv[3]);
  const int right = std::atoi(argv[4]);
  const int bottom = std::atoi(argv[5]);
  if (rate <= 0 || right <= left || bottom <= top) return 2;
  Display* display = OpenDisplay();
  if (display == nullptr) return 2;
  const Window root = DefaultRootWindow(display);

  const auto period = static_cast<int64_t>(1e9 / rate);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const double start = NowMs();
  const auto moves = static_cast<int64_t>(seconds * rate);
  // Seven pixels a move across, three down, bouncing off the sides: a
  // hand sweeping over the picture at a steady pace.
  int x = left;
  int y = top;
  int dx = 7;
  int dy = 3;
  for (int64_t k = 0; k < moves; ++k) {
    XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
    XFlush(display);
    x += dx;
    y += dy;
    if (x < left || x >= right) {
      dx = -dx;
      x += 2 * dx;
    }
    if (y < top || y >= bottom) {
      dy = -dy;
      y += 2 * dy;
    }
    next.tv_nsec += period;
    while (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  XSync(display, False);
  const double elapsed = (NowMs() - start) / 1000.0;
  std::printf("%lld moves in %.2f s: %.1f a second\n", static_cast<long long>(moves), elapsed,
              static_cast<double>(moves) / elapsed);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "first-paint") == 0) return FirstPaint(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "move") == 0) return Move(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "shot") == 0) return Shot(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], "pointer") == 0) return Pointer(argc - 2, argv + 2);
  std::fprintf(stderr,
               "usage: x11_probe first-paint [--cover PERCENT] [--shot FILE] -- PROGRAM ARGS...\n"
               "       x11_probe shot FILE\n"
               "       x11_probe pointer [--shot FILE]\n"
               "       x11_probe move SECONDS RATE LEFT TOP RIGHT BOTTOM\n");
  return 2;
}
