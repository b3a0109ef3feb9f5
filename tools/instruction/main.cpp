// Draws the pictures of the mouse instruction and of the instruction's
// end, and writes them as named PNG files.
//
//   make_instruction_pictures <folder for <name>.png files>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/instruction/Pictures.h"

namespace fs = std::filesystem;
using namespace instruction;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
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
    const fs::path file = out / (p.name + ".png");
    if (!picture::WritePng(p.image, file.string(), p.withAlpha)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
  }
  std::printf("%zu pictures in %s\n", pictures.size(), out.c_str());
  return 0;
}
