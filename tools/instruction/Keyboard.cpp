// The keyboard picture and the yellow bar that lights its space bar.

#include <cairo.h>

#include <algorithm>
#include <numbers>
#include <vector>

#include "tools/instruction/Drawing.h"
#include "tools/instruction/Pictures.h"

namespace instruction {

namespace {

constexpr int kWidth = 524;
constexpr int kHeight = 230;

// Keys stand on a grid of 18 pixels: a key w units wide is w x 18 - 4
// pixels, 14 high, with 4 pixels between neighbours.
constexpr double kPitch = 18;
constexpr double kGap = 4;
constexpr double kKeyHeight = 14;
constexpr double kMainLeft = kSpaceBarX - 4 * kPitch;  // Ctrl, Win and Alt before the space bar
constexpr double kSpaceRow = kSpaceBarY;

enum class Cap { Plain, Escape, Enter };

struct Key {
  double x, y, width, height;
  Cap cap = Cap::Plain;
};

// One row of the main block from its left edge: widths in units, except
// where a width is given in pixels (negative numbers).
void Row(std::vector<Key>& keys, double y, std::initializer_list<double> widths,
         double height = kKeyHeight) {
  double x = kMainLeft;
  for (double w : widths) {
    const double pixels = w < 0 ? -w : w * kPitch - kGap;
    keys.push_back({x, y, pixels, height});
    x += pixels + kGap;
  }
}

std::vector<Key> Layout() {
  std::vector<Key> keys;
  // Function keys: Esc, then three groups of four.
  const double fRow = kSpaceRow - 5 * kPitch - 2;
  keys.push_back({kMainLeft, fRow, kPitch - kGap, 12, Cap::Escape});
  for (int group = 0; group < 3; ++group) {
    for (int k = 0; k < 4; ++k) {
      const double x = kMainLeft + (2 + group * 4.5 + k) * kPitch;
      keys.push_back({x, fRow, kPitch - kGap, 12});
    }
  }
  Row(keys, kSpaceRow - 4 * kPitch, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2});
  Row(keys, kSpaceRow - 3 * kPitch, {1.5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5});
  Row(keys, kSpaceRow - 2 * kPitch, {1.75, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.25});
  keys.back().cap = Cap::Enter;
  Row(keys, kSpaceRow - kPitch, {2.25, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.75});
  // The last key fills the row to the block's right edge, 15 units.
  const double rowEnd = kMainLeft + 15 * kPitch - kGap;
  const double afterSpace = kSpaceBarX + kSpaceBarWidth + kGap;
  const double lastCtrl = rowEnd - (afterSpace + 3.5 * kPitch);
  Row(keys, kSpaceRow, {1.5, 1.25, 1.25, -kSpaceBarWidth, 1.25, 1.25, 1, -lastCtrl});

  // Navigation keys and arrows.
  const double nav = kMainLeft + 15.5 * kPitch;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 3; ++col) {
      keys.push_back({nav + col * kPitch, kSpaceRow - (4 - row) * kPitch, kPitch - kGap,
                      kKeyHeight});
    }
  }
  keys.push_back({nav + kPitch, kSpaceRow - kPitch, kPitch - kGap, kKeyHeight});
  for (int col = 0; col < 3; ++col) {
    keys.push_back({nav + col * kPitch, kSpaceRow, kPitch - kGap, kKeyHeight});
  }

  // The number pad, with its tall plus and Enter and its wide nought.
  const double pad = nav + 3.5 * kPitch;
  const double top = kSpaceRow - 4 * kPitch;
  for (int col = 0; col < 4; ++col) keys.push_back({pad + col * kPitch, top, kPitch - kGap, kKeyHeight});
  for (int row = 1; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      keys.push_back({pad + col * kPitch, top + row * kPitch, kPitch - kGap, kKeyHeight});
    }
  }
  keys.push_back({pad + 3 * kPitch, top + kPitch, kPitch - kGap, kPitch + kKeyHeight});
  keys.push_back({pad + 3 * kPitch, top + 3 * kPitch, kPitch - kGap, kPitch + kKeyHeight,
                  Cap::Enter});
  keys.push_back({pad, kSpaceRow, 2 * kPitch - kGap, kKeyHeight});
  keys.push_back({pad + 2 * kPitch, kSpaceRow, kPitch - kGap, kKeyHeight});
  return keys;
}

void DrawKey(cairo_t* cr, const Key& key) {
  std::uint32_t face = 0xFFFFFF, lower = 0xE4EAF4, side = 0xAFC0DA;
  if (key.cap == Cap::Escape) face = 0xFFA3A3, lower = 0xFF8080, side = 0xD85A5A;
  if (key.cap == Cap::Enter) face = 0xA6EBA0, lower = 0x7FD877, side = 0x4FB047;
  const double r = 2.5;
  // The key's side shows below its face, so the key seems to stand up.
  Path whole;
  whole.RoundedRect(key.x, key.y, key.x + key.width, key.y + key.height, r);
  SetRgb(cr, side);
  cairo_new_path(cr);
  whole.Replay(cr);
  cairo_fill(cr);
  Path top;
  top.RoundedRect(key.x + 0.8, key.y + 0.6, key.x + key.width - 0.8, key.y + key.height - 2.6, r - 0.6);
  SetVertical(cr, face, key.y, lower, key.y + key.height - 2.6);
  cairo_new_path(cr);
  top.Replay(cr);
  cairo_fill(cr);
}

}  // namespace

Image DrawKeyboard() {
  return picture::Render(0, 0, kWidth, kHeight, [](cairo_t* cr) {
    // A cloud of wood: a broad middle and round bumps along its edges.
    Path cloud;
    cloud.RoundedRect(34, 44, kWidth - 34, kHeight - 44, 30);
    for (const double x : {100.0, 181.0, 262.0, 343.0, 424.0}) cloud.Circle({x, 52}, 43);
    for (const double x : {110.0, 200.0, 290.0, 380.0}) cloud.Circle({x + 12, 178}, 43);
    cloud.Circle({56, 112}, 46);
    cloud.Circle({kWidth - 56.0, 118}, 46);
    cloud.Circle({70, 170}, 36);
    cloud.Circle({kWidth - 66.0, 172}, 38);
    DrawWoodenGround(cr, cloud, 8, 8, kWidth - 8, kHeight - 8);

    // A soft shadow under the keyboard.
    const std::vector<Key> keys = Layout();
    double right = 0;
    for (const Key& key : keys) right = std::max(right, key.x + key.width);
    right += 12;
    const double left = kMainLeft - 12;
    const double top = kSpaceRow - 5 * kPitch - 12, bottom = kSpaceRow + kKeyHeight + 10;
    Path shadow;
    shadow.RoundedRect(left + 3, top + 6, right + 5, bottom + 6, 14);
    SetRgb(cr, 0x8A5522, 0.28);
    cairo_new_path(cr);
    shadow.Replay(cr);
    cairo_fill(cr);

    Path body;
    body.RoundedRect(left, top, right, bottom, 12);
    SetVertical(cr, 0x79A8EC, top, 0x4F7FCC, bottom);
    FillOutlined(cr, body, 0x2B4C8C, 1.6);
    // A light edge along the top, as on a rounded case.
    cairo_new_path(cr);
    cairo_move_to(cr, left + 12, top + 1.6);
    cairo_line_to(cr, right - 12, top + 1.6);
    SetRgb(cr, 0xB9D3FA, 0.9);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);

    for (const Key& key : keys) DrawKey(cr, key);

    // The three lamps over the number pad, the first one on.
    const double padLeft = kMainLeft + 19 * kPitch;
    for (int lamp = 0; lamp < 3; ++lamp) {
      cairo_new_path(cr);
      cairo_arc(cr, padLeft + 8 + lamp * 20, kSpaceRow - 5 * kPitch + 4, 2.6, 0,
                2 * std::numbers::pi);
      SetRgb(cr, lamp == 0 ? 0x7CFF6B : 0x35558F);
      cairo_fill(cr);
    }
  });
}

Image DrawSpaceHighlight() {
  return picture::Render(0, 0, kSpaceBarWidth, kSpaceBarHeight, [](cairo_t* cr) {
    SetRgb(cr, 0xFFE135);
    cairo_paint(cr);
  });
}

}  // namespace instruction
