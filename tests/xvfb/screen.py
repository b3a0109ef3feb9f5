#!/usr/bin/env python3
"""Reads the screen an Xvfb server mirrors to a file (-fbdir): an X window
dump, a header of big-endian 32-bit fields, the window's name, a colour
table, then the pixels at 32 bits each.

  screen.py pixel DUMP X Y             prints the pixel as RRGGBB
  screen.py differ DUMP OTHER [L T R B] prints the share of pixels (of a rectangle)
                                       that differ between two dumps
  screen.py png DUMP OUT.png           saves the screen as a PNG
  screen.py match DUMP REFERENCE.png [LEFT TOP [TOLERANCE]]
                                       prints the share of pixels equal to an
                                       8-bit RGB or RGBA PNG of the same size,
                                       or of its size with its top-left at
                                       (LEFT, TOP) of the screen; equal within
                                       TOLERANCE in each of red, green, blue
  screen.py pointer [RRGGBB]           prints the pointer image the X server of
                                       $DISPLAY shows now, as the count of its
                                       visible pixels, its size and its hot
                                       spot: "N WxH X,Y"; with a colour, then
                                       the count of its opaque pixels of it
  screen.py grab L T R B               prints a digest of the rectangle as the X
                                       server of $DISPLAY draws it, without the
                                       pointer (which the mirror's dump holds
                                       where the server draws it by software)
  screen.py pointer-pixel X Y          prints pixel (X, Y) of that image as the
                                       server holds it, AARRGGBB with the
                                       colour multiplied by alpha, and the
                                       image's serial number
"""

import ctypes
import hashlib
import struct
import sys
import zlib


class Dump:
    """The pixels as 32-bit words, decoded to RGB only where asked."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = struct.unpack(">25I", data[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        byte_order, bits_per_pixel, stride = fields[7], fields[11], fields[12]
        self.masks, colours = fields[14:17], fields[19]
        if bits_per_pixel != 32 or stride != self.width * 4:
            sys.exit(f"{path}: {bits_per_pixel} bits a pixel, 32 without padding expected")
        start = header_size + colours * 12
        order = "<" if byte_order == 0 else ">"
        count = self.width * self.height
        self.words = struct.unpack(f"{order}{count}I", data[start:start + count * 4])
        self.shifts = [(m & -m).bit_length() - 1 for m in self.masks]

    def rgb(self, x, y):
        v = self.words[y * self.width + x]
        return tuple((v & m) >> s for m, s in zip(self.masks, self.shifts))

    def rows(self):
        return [[self.rgb(x, y) for x in range(self.width)] for y in range(self.height)]


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {2: 3, 6: 4}.get(colour_type)
    if depth != 8 or channels is None or interlace != 0:
        sys.exit(f"{path}: only 8-bit RGB or RGBA PNGs without interlacing are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


class CursorImage(ctypes.Structure):
    """XFixesCursorImage: each pixel is a 32-bit ARGB value held in an
    unsigned long, so 64 bits wide on a 64-bit machine."""

    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong),
                ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_image(colour=None, at=None):
    """The pointer as the server shows it, which the framebuffer dump does not
    hold: (pixels with alpha above 0, width, height, hot x, hot y, opaque
    pixels of `colour` (0xRRGGBB), pixel `at` (x, y) or 0, serial)."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_int)]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("screen.py: cannot open the X display")
    try:
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not xfixes.XFixesQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
            sys.exit("screen.py: the X server has no XFixes extension")
        image = xfixes.XFixesGetCursorImage(display)
        if not image:
            sys.exit("screen.py: the X server gave no pointer image")
        try:
            width, height = image.contents.width, image.contents.height
            hot = image.contents.xhot, image.contents.yhot
            pixels = image.contents.pixels
            visible = sum(1 for i in range(width * height) if (pixels[i] >> 24) & 0xFF)
            painted = 0 if colour is None else sum(
                1 for i in range(width * height) if pixels[i] & 0xFFFFFFFF == 0xFF000000 | colour)
            pixel = 0
            if at is not None and 0 <= at[0] < width and 0 <= at[1] < height:
                pixel = pixels[at[1] * width + at[0]] & 0xFFFFFFFF
            serial = image.contents.cursor_serial
        finally:
            x11.XFree(image)
    finally:
        x11.XCloseDisplay(display)
    return visible, width, height, hot[0], hot[1], painted, pixel, serial


class XImage(ctypes.Structure):
    """The head of Xlib's XImage, up to the fields read here."""

    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def grab_digest(left, top, right, bottom):
    """A digest of the rectangle's pixels as XGetImage gives them: the
    server leaves its software pointer out of what it hands clients."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("screen.py: cannot open the X display")
    try:
        z_pixmap = 2
        image = x11.XGetImage(display, x11.XDefaultRootWindow(display), left, top,
                              right - left, bottom - top, 0xFFFFFFFF, z_pixmap)
        if not image:
            sys.exit("screen.py: the X server gave no image")
        data = ctypes.string_at(image.contents.data,
                                image.contents.bytes_per_line * image.contents.height)
        # What Xlib's XDestroyImage (a macro) does for an image it made.
        x11.XFree(ctypes.cast(image.contents.data, ctypes.c_void_p))
        x11.XFree(ctypes.cast(image, ctypes.c_void_p))
    finally:
        x11.XCloseDisplay(display)
    return hashlib.sha1(data).hexdigest()


def main(argv):
    command = argv[1] if len(argv) > 1 else None
    if command == "pointer":
        colour = int(argv[2], 16) if len(argv) > 2 else None
        visible, width, height, hot_x, hot_y, painted, _, _ = pointer_image(colour)
        print("%d %dx%d %d,%d" % (visible, width, height, hot_x, hot_y) +
              ("" if colour is None else " %d" % painted))
        return
    if command == "grab":
        print(grab_digest(*map(int, argv[2:6])))
        return
    if command == "pointer-pixel":
        *_, pixel, serial = pointer_image(at=(int(argv[2]), int(argv[3])))
        print("%08X %d" % (pixel, serial))
        return
    if len(argv) < 3:
        sys.exit(__doc__)
    dump = Dump(argv[2])
    if command == "pixel":
        print("%02X%02X%02X" % dump.rgb(int(argv[3]), int(argv[4])))
    elif command == "differ":
        # The share of pixels of a rectangle that differ from another dump.
        other = Dump(argv[3])
        left, top, right, bottom = (map(int, argv[4:8]) if len(argv) >= 8 else
                                    (0, 0, dump.width, dump.height))
        w = dump.width
        changed = sum(dump.words[y * w + left:y * w + right] != other.words[y * w + left:y * w + right]
                      and sum(a != b for a, b in zip(dump.words[y * w + left:y * w + right],
                                                     other.words[y * w + left:y * w + right]))
                      for y in range(top, bottom))
        print("%.3f" % (changed / ((right - left) * (bottom - top))))
    elif command == "png":
        write_png(argv[3], dump.width, dump.height, dump.rows())
    elif command == "match":
        ref_width, ref_height, reference = read_png(argv[3])
        left, top = (int(argv[4]), int(argv[5])) if len(argv) >= 6 else (0, 0)
        tolerance = int(argv[6]) if len(argv) >= 7 else 0
        fits = left + ref_width <= dump.width and top + ref_height <= dump.height
        if len(argv) < 6 and (ref_width, ref_height) != (dump.width, dump.height) or not fits:
            print("0.000")
            return

        def near(a, b):
            return all(abs(p - q) <= tolerance for p, q in zip(a, b))

        same = sum(near(dump.rgb(left + x, top + y), reference[y][x])
                   for y in range(ref_height) for x in range(ref_width))
        print("%.3f" % (same / (ref_width * ref_height)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
