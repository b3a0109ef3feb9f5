// Draws the skins, the named pictures of every screen's background and of
// the standard widgets, into data/named/<name>.png. Regenerate them all
// with
//
//   tools/skins/make_skins.sh
//
// which builds this tool and runs it as
//
//   make_skins <output folder> [--sheet <contact sheet.png>] [--scale <2 to 6>]
//
// With --scale the same skins are drawn from the same shapes that many
// times larger across and down, for screens larger than 800 x 600, as
// <name>_<scale>x.png (the names the program looks for a larger skin
// under). Skins made of single pixels (plain fills, frame lines) gain
// nothing from being larger: they are enlarged pixel by pixel at scale 2
// only, where the filter that takes them to the screen finds their edges,
// and not made at all at larger scales, where they would only cost memory
// (the screen's background at 4x is a 4096 x 4096 texture).
//
// The output depends only on this source, cairo and the caption font, so
// the same machine always writes the same bytes. The contact sheet shows
// every picture at once, enlarged, for judging them by eye.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tools/skins/Canvas.h"
#include "tools/skins/ContactSheet.h"
#include "tools/skins/PngFile.h"
#include "tools/skins/SkinList.h"
#include "tools/skins/Typeface.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path output;
  std::optional<fs::path> sheet;
  int scale = 1;
};

// Each pixel made scale x scale of its colour.
skins::Image Enlarged(const skins::Image& image, int scale) {
  skins::Image out(image.width * scale, image.height * scale);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / scale, y / scale);
  }
  return out;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sheet" && i + 1 < argc) {
      options.sheet = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      options.scale = std::atoi(argv[++i]);
      if (options.scale < 2 || options.scale > 6) return std::nullopt;
    } else if (options.output.empty() && !arg.starts_with("-")) {
      options.output = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.output.empty()) return std::nullopt;
  return options;
}

int Run(const Options& options) {
  const skins::Typeface face;
  std::printf("captions in %s\n", face.file().c_str());
  fs::create_directories(options.output);
  skins::SetCanvasScale(options.scale);
  const std::string suffix =
      options.scale == 1 ? std::string() : "_" + std::to_string(options.scale) + "x";
  std::map<std::string, skins::Image> painted;
  for (const skins::Skin& skin : skins::AllSkins(face)) {
    skins::Image image = skin.paint();
    if (options.scale > 1 && image.width == skin.width && image.height == skin.height) {
      if (options.scale > 2) {
        // Other generators write into the same folder, so it is not emptied
        // first: a file left from an earlier run goes here.
        fs::remove(options.output / (skin.name + suffix + ".png"));
        continue;
      }
      image = Enlarged(image, options.scale);
    }
    if (image.width != skin.width * options.scale || image.height != skin.height * options.scale) {
      std::fprintf(stderr, "%s: painted %d x %d, wanted %d x %d\n", skin.name.c_str(), image.width,
                   image.height, skin.width * options.scale, skin.height * options.scale);
      return 1;
    }
    skins::WritePng(options.output / (skin.name + suffix + ".png"), image, skin.kind);
    painted.emplace(skin.name, std::move(image));
  }
  std::printf("%zu skins written to %s\n", painted.size(), options.output.c_str());
  if (options.sheet && options.scale == 1) {
    skins::WriteContactSheet(*options.sheet, painted);
    std::printf("contact sheet: %s\n", options.sheet->c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: %s <output folder> [--sheet <contact sheet.png>] [--scale <2 to 6>]\n",
                 argv[0]);
    return 2;
  }
  try {
    return Run(*options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "make_skins: %s\n", error.what());
    return 1;
  }
}
