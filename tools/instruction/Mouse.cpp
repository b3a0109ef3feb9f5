// The hand on the mouse: the small pictures that follow the pointer in the
// demonstration (one of them with a part lit) and the large badge shown at
// the instruction's end. Both are one drawing, made in a design box of
// 100 x 172 with the mouse's nose up and the arm coming in from below.

#include <cairo.h>

#include <numbers>
#include <vector>

#include "tools/instruction/Drawing.h"
#include "tools/instruction/Pictures.h"

namespace instruction {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDesignWidth = 100;

constexpr std::uint32_t kMouseLine = 0x39435A;
constexpr std::uint32_t kSkin = 0xFFD4AF;
constexpr std::uint32_t kSkinLine = 0xB4694A;
constexpr std::uint32_t kLitTop = 0x9BF78F;
constexpr std::uint32_t kLitBottom = 0x27C23C;

Path MouseBody() {
  Path body;
  body.SmoothClosed({{50, 8}, {75, 12.5}, {89.5, 37}, {92, 80}, {88, 120}, {74, 146}, {50, 154},
                     {26, 146}, {12, 120}, {8, 80}, {10.5, 37}, {25, 12.5}});
  return body;
}

// The left or right button: the body's front, down to the curve that ends
// the buttons, on one side of the middle line.
Path Button(bool left) {
  const double side = left ? -1 : 1;
  Path button;
  button.MoveTo({50, -5})
      .LineTo({50 + side * 55, -5})
      .LineTo({50 + side * 55, 57})
      .CurveTo({50 + side * 30, 64}, {50 + side * 12, 68}, {50, 68.5})
      .Close();
  return button;
}

void FillClipped(cairo_t* cr, const Path& clip, const Path& area) {
  cairo_save(cr);
  cairo_new_path(cr);
  clip.Replay(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  area.Replay(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawMouse(cairo_t* cr, Lit lit) {
  // The cable leaves the nose and curls away upwards.
  cairo_new_path(cr);
  cairo_move_to(cr, 50, 9);
  cairo_curve_to(cr, 50, -2, 43, -10, 47, -22);
  cairo_curve_to(cr, 50, -32, 62, -36, 64, -60);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetRgb(cr, kMouseLine);
  cairo_set_line_width(cr, 4.2);
  cairo_stroke_preserve(cr);
  SetRgb(cr, 0x8793A8);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);

  const Path body = MouseBody();
  SetVertical(cr, 0xFFFFFF, 8, 0xCDD6E4, 154);
  FillOutlined(cr, body, kMouseLine, 2.4);

  for (const bool left : {true, false}) {
    const bool on = (left && lit == Lit::LeftButton) || (!left && lit == Lit::RightButton);
    if (!on) continue;
    SetVertical(cr, kLitTop, 10, kLitBottom, 68);
    FillClipped(cr, body, Button(left));
  }
  // The buttons' edges: the middle line and the curve behind them.
  cairo_save(cr);
  cairo_new_path(cr);
  body.Replay(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 50, 6);
  cairo_line_to(cr, 50, 68.5);
  cairo_move_to(cr, 2, 55);
  cairo_curve_to(cr, 20, 64, 38, 68.5, 50, 68.5);
  cairo_curve_to(cr, 62, 68.5, 80, 64, 98, 55);
  SetRgb(cr, kMouseLine);
  cairo_set_line_width(cr, 1.7);
  cairo_stroke(cr);
  cairo_restore(cr);

  // The wheel, with its ridges; lit, it glows green like a button.
  const bool wheelLit = lit == Lit::Wheel || lit == Lit::WheelPressed ||
                        lit == Lit::WheelTurnedForward || lit == Lit::WheelTurnedBack;
  const double sink = lit == Lit::WheelPressed ? 1.5 : 0;
  Path wheel;
  wheel.RoundedRect(44.5, 19 + sink, 55.5, 45 + sink, 5);
  if (wheelLit) {
    SetVertical(cr, lit == Lit::WheelPressed ? 0x5FDF62 : kLitTop, 19, kLitBottom, 45);
  } else {
    SetVertical(cr, 0x7A8496, 19, 0x4E586A, 45);
  }
  FillOutlined(cr, wheel, kMouseLine, 1.4);
  // Ridges across the wheel; a turned wheel shows them moved on by half a
  // ridge.
  const double shift = lit == Lit::WheelTurnedForward ? -2 : lit == Lit::WheelTurnedBack ? 2 : 0;
  cairo_save(cr);
  cairo_new_path(cr);
  wheel.Replay(cr);
  cairo_clip(cr);
  for (double y = 22 + sink + shift; y < 46 + sink; y += 4) {
    cairo_new_path(cr);
    cairo_move_to(cr, 45, y);
    cairo_line_to(cr, 55, y);
    SetRgb(cr, wheelLit ? 0x1C8F2C : 0xA3ADBD, 0.9);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  if (lit == Lit::WheelPressed) {
    // Two small marks pressing in from the sides.
    for (const double side : {-1.0, 1.0}) {
      cairo_new_path(cr);
      cairo_move_to(cr, 50 + side * 14, 29);
      cairo_line_to(cr, 50 + side * 9, 32);
      cairo_line_to(cr, 50 + side * 14, 35);
      SetRgb(cr, kLitBottom);
      cairo_set_line_width(cr, 1.8);
      cairo_stroke(cr);
    }
  }
  if (lit == Lit::WheelTurnedForward || lit == Lit::WheelTurnedBack) {
    // A chevron above the wheel, pointing the way it rolls (below it the
    // fingers would hide it).
    const bool forward = lit == Lit::WheelTurnedForward;
    const double tip = forward ? 10 : 16;
    const double base = forward ? 15.5 : 10.5;
    cairo_new_path(cr);
    cairo_move_to(cr, 45, base);
    cairo_line_to(cr, 50, tip);
    cairo_line_to(cr, 55, base);
    SetRgb(cr, kLitBottom);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
}

void DrawHand(cairo_t* cr) {
  Path arm;
  arm.SmoothClosed({{17, 108}, {32, 93}, {50, 90}, {68, 92}, {84, 101}, {92, 117}, {90, 142},
                    {81, 170}, {78, 230}, {22, 230}, {19, 170}, {12, 142}, {12, 122}});
  // Behind the fingers: the palm with its outline.
  SetVertical(cr, kSkin, 40, 0xF7BF94, 160);
  FillOutlined(cr, arm, kSkinLine, 1.9);

  // The fingers, each with its own outline so that they read apart: the
  // little and ring fingers curled at the side, the middle finger on the
  // right button, the index finger on the left one, the thumb along the
  // mouse's flank.
  struct Finger {
    std::vector<Point> spine;
    double root, tip;
  };
  const Finger fingers[] = {
      {{{89, 121}, {92.5, 106}, {93.8, 93}}, 12.5, 11},
      {{{78, 108}, {80.5, 86}, {82, 67}}, 16, 15},
      {{{61, 102}, {61, 74}, {61.5, 47}}, 19, 18},
      {{{37, 104}, {36.5, 78}, {36.5, 53}}, 19, 18},
      {{{25, 134}, {14, 118}, {9.5, 101}}, 16.5, 15},
  };
  for (const Finger& f : fingers) {
    Path finger;
    finger.Band(f.spine, f.root, f.tip);
    SetVertical(cr, 0xFFDDBE, f.spine.back().y - 10, kSkin, f.spine.front().y);
    FillOutlined(cr, finger, kSkinLine, 1.7);
    // A nail at the tip.
    const Point tip = f.spine.back();
    Path nail;
    nail.Ellipse({tip.x, tip.y + 0.6}, f.tip * 0.24, f.tip * 0.28);
    SetRgb(cr, 0xFFEFE4);
    FillOutlined(cr, nail, 0xE3A584, 0.55);
  }
  // The palm once more without its outline: it covers the fingers' roots,
  // so the fingers grow out of it.
  Path palm;
  palm.SmoothClosed({{22, 112}, {34, 100}, {50, 97}, {66, 99}, {80, 106}, {88, 120}, {86, 142},
                     {79, 170}, {76, 230}, {24, 230}, {21, 170}, {16, 142}, {17, 124}});
  SetVertical(cr, kSkin, 40, 0xF7BF94, 160);
  cairo_new_path(cr);
  palm.Replay(cr);
  cairo_fill(cr);
  // Knuckle creases.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetRgb(cr, kSkinLine, 0.55);
  cairo_set_line_width(cr, 1.2);
  for (const Point k : {Point{37, 106}, Point{61, 104}, Point{78.5, 110}}) {
    cairo_new_path(cr);
    cairo_arc(cr, k.x, k.y + 4, 5, -kPi * 0.8, -kPi * 0.2);
    cairo_stroke(cr);
  }

  // The sleeve: a blue jumper with a lighter cuff.
  cairo_save(cr);
  cairo_new_path(cr);
  arm.Replay(cr);
  cairo_clip(cr);
  Path sleeve;
  sleeve.MoveTo({0, 150}).CurveTo({30, 158}, {70, 158}, {100, 148}).LineTo({100, 240}).LineTo({0, 240}).Close();
  SetVertical(cr, 0x5AA8FF, 150, 0x2F78DA, 200);
  cairo_new_path(cr);
  sleeve.Replay(cr);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 161);
  cairo_curve_to(cr, 30, 169, 70, 169, 100, 159);
  SetRgb(cr, 0x9CCBFF);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_new_path(cr);
  sleeve.Replay(cr);
  SetRgb(cr, 0x1E4F9A);
  cairo_set_line_width(cr, 1.7);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawHandOnMouse(cairo_t* cr, Lit lit) {
  DrawMouse(cr, lit);
  DrawHand(cr);
}

}  // namespace

Image DrawSmallMouse(Lit lit) {
  return picture::Render(0, 0, kSmallMouseWidth, kSmallMouseHeight, [lit](cairo_t* cr) {
    const double scale = kSmallMouseWidth / kDesignWidth;
    cairo_scale(cr, scale, scale);
    DrawHandOnMouse(cr, lit);
  });
}

Image DrawMouseBadge() {
  constexpr int kSide = 246;
  constexpr double kCentre = kSide / 2.0;
  constexpr double kRadius = 110;
  return picture::Render(0, 0, kSide, kSide, [](cairo_t* cr) {
    Path disc;
    disc.Circle({kCentre, kCentre}, kRadius);
    DrawWoodenGround(cr, disc, kCentre - kRadius, kCentre - kRadius, kCentre + kRadius,
                     kCentre + kRadius);
    cairo_save(cr);
    cairo_new_path(cr);
    disc.Replay(cr);
    cairo_clip(cr);
    constexpr double kScale = 1.08;
    cairo_translate(cr, kCentre - 50 * kScale, 17);
    cairo_scale(cr, kScale, kScale);
    // The mouse's shadow on the wood.
    cairo_save(cr);
    cairo_translate(cr, 5, 6);
    cairo_new_path(cr);
    MouseBody().Replay(cr);
    SetRgb(cr, 0x8A5522, 0.3);
    cairo_fill(cr);
    cairo_restore(cr);
    DrawHandOnMouse(cr, Lit::Nothing);
    cairo_restore(cr);
  });
}

Image DrawPointer() {
  return picture::Render(0, 0, 12, 21, [](cairo_t* cr) {
    // The arrow's corners lie on pixel centres, so that its straight edges
    // come out crisp; the tip is the pointer's hot spot at (0, 0).
    Path arrow;
    arrow.Polygon({{0.5, 0.5}, {0.5, 17.5}, {4.5, 13.8}, {7.2, 20.2}, {9.6, 19.2}, {7.0, 12.9},
                   {11.5, 12.9}});
    cairo_new_path(cr);
    arrow.Replay(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    SetRgb(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    SetRgb(cr, 0x000000);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  });
}

}  // namespace instruction
