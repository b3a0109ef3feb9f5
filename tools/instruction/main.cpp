// Draws the pictures of the mouse instruction and of the instruction's
// end, and writes them as named PNG files.
//
//   make_instruction_pictures <folder for <name>.png files> [--scale <2 to 6>]
//
// With --scale the same pictures are drawn from the same shapes that many
// times larger across and down, for screens larger than 800 x 600, as
// <name>_<scale>x.png (the names the program looks for a larger picture
// under).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/instruction/Pictures.h"

namespace fs = std::filesystem;
using namespace instruction;

int main(int argc, char** argv) {
  const bool scaled = argc == 4 && std::string(argv[2]) == "--scale";
  const int scale = scaled ? std::atoi(argv[3]) : 1;
  if ((argc != 2 && !scaled) || (scaled && (scale < 2 || scale > 6))) {
    std::fprintf(stderr, "usage: %s <output folder> [--scale <2 to 6>]\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  picture::SetRenderScale(scale);
  const std::string suffix = scale == 1 ? std::string() : "_" + std::to_string(scale) + "x";
  struct Named {
    std::string name;
    Image image;
    bool withAlpha;
  };
  const std::vector<Named> pictures = {
      {"KEYBOARDPIC", DrawKeyboard(), true},
      {"KEYSPACE", DrawSpaceHighlight(), false},
      {"MOUSE", DrawMouseBadge(), true},
      {"MOUSE_M", DrawSmallMouse(Lit::Nothing), true},
      {"MOUSE_ML", DrawSmallMouse(Lit::LeftButton), true},
      {"MOUSE_MR", DrawSmallMouse(Lit::RightButton), true},
      {"MOUSE_MB", DrawSmallMouse(Lit::Wheel), true},
      {"MOUSE_MB_PR", DrawSmallMouse(Lit::WheelPressed), true},
      {"MOUSE_MB_R1", DrawSmallMouse(Lit::WheelTurnedForward), true},
      {"MOUSE_MB_R2", DrawSmallMouse(Lit::WheelTurnedBack), true},
      {"CURSOR", DrawPointer(), true},
  };
  fs::create_directories(out);
  for (const Named& p : pictures) {
    const fs::path file = out / (p.name + suffix + ".png");
    if (!picture::WritePng(p.image, file.string(), p.withAlpha)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::printf("%zu pictures in %s\n", pictures.size(), out.c_str());
  return 0;
}
