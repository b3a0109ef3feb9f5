#!/usr/bin/env python3
"""How sharp the colouring picture is on a large screen.

  sharpness.py LAYOUT.ppm LARGE.ppm

LAYOUT.ppm is the game screen on an 800 x 600 screen, LARGE.ppm the same
screen (the brush at the same place) full screen on a larger one, where the
800 x 600 layout stands scaled to the screen's height in the middle.
Prints the variance of the Laplacian of the colouring picture as the large
screen shows it, over the same for the 800 x 600 screen stretched to the
same size with a bilinear filter (what the program showed before it drew
for the screen's own pixels): 1.00 means no sharper than a stretch.

The Laplacian is the 4-neighbour one of the grey value (0.299 R + 0.587 G +
0.114 B); the picture is the layout's rectangle PICTURE, inside the
picture's frame and above the palette.
"""

import sys

PICTURE = (45, 30, 755, 455)  # left, top, right, bottom in layout pixels


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit(f"{path}: an 8-bit P6 PPM expected")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height * 3]
    grey = [0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2]
            for i in range(0, len(pixels), 3)]
    return width, height, grey


def stretch(width, height, grey, new_width, new_height):
    """Bilinear, texel centres on pixel centres, edges clamped."""
    out = [0.0] * (new_width * new_height)
    xs = []
    for x in range(new_width):
        s = (x + 0.5) * width / new_width - 0.5
        i = max(0, min(width - 1, int(s // 1)))
        f = min(max(s - i, 0.0), 1.0)
        xs.append((i, min(i + 1, width - 1), f))
    for y in range(new_height):
        t = (y + 0.5) * height / new_height - 0.5
        j = max(0, min(height - 1, int(t // 1)))
        g = min(max(t - j, 0.0), 1.0)
        upper = grey[j * width:(j + 1) * width]
        j2 = min(j + 1, height - 1)
        lower = grey[j2 * width:(j2 + 1) * width]
        row = y * new_width
        for x, (i, i2, f) in enumerate(xs):
            top = upper[i] + (upper[i2] - upper[i]) * f
            bottom = lower[i] + (lower[i2] - lower[i]) * f
            out[row + x] = top + (bottom - top) * g
    return out


def laplacian_variance(width, grey, left, top, right, bottom):
    values = []
    for y in range(top + 1, bottom - 1):
        row = y * width
        for x in range(left + 1, right - 1):
            p = row + x
            values.append(grey[p - 1] + grey[p + 1] + grey[p - width] + grey[p + width] -
                          4 * grey[p])
    mean = sum(values) / len(values)
    return sum((v - mean) ** 2 for v in values) / len(values)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    small_width, small_height, small = read_ppm(argv[1])
    width, height, large = read_ppm(argv[2])
    if (small_width, small_height) != (800, 600):
        sys.exit(f"{argv[1]}: an 800 x 600 screen expected")
    scale = min(width / 800, height / 600)
    picture_width, picture_height = round(800 * scale), round(600 * scale)
    left, top = (width - picture_width) // 2, (height - picture_height) // 2
    # The large screen's picture alone, and the small one stretched to it.
    shown = [large[(top + y) * width + left + x]
             for y in range(picture_height) for x in range(picture_width)]
    stretched = stretch(800, 600, small, picture_width, picture_height)
    box = [round(v * scale) for v in PICTURE]
    sharp = laplacian_variance(picture_width, shown, *box)
    soft = laplacian_variance(picture_width, stretched, *box)
    print("%.2f %.1f %.1f" % (sharp / soft, sharp, soft))


if __name__ == "__main__":
    main(sys.argv)
