// instruction_sheet <file.png> [<folder>]: a contact sheet of the mouse instruction
// as the program shows it: the game's instruction runs in a full-screen
// container on the headless window and device with a manual clock, and
// every two seconds the presented screen is cut into the sheet, labelled
// with its time and the words of the spoken instruction heard then.
//
// The words and their times are those of 201, made by
// tools/picture/make_game_data.sh; each sentence is shown from its start
// until the next begins. With a folder, every frame of the sheet is also
// written there whole, as frame-<seconds>.png.

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/game/App.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/audio/AudioBackend.h"
#include "engine/platform/audio/headless/HeadlessAudioBackend.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/clock/ManualClock.h"
#include "engine/platform/device/DeviceBackend.h"
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"
#include "engine/platform/window/headless/HeadlessWindow.h"

namespace {

constexpr int kFrames = 20;  // 0, 2, ..., 38 s
constexpr int kColumns = 5;
constexpr double kScale = 0.3;
constexpr int kCellWidth = 240;   // 800 x 0.3
constexpr int kCellHeight = 180;  // 600 x 0.3
constexpr int kLabelHeight = 46;
constexpr int kGap = 10;
constexpr int kTitleHeight = 40;

struct Sentence {
  double start;
  const char* words;
};

const Sentence kSentences[] = {
    {0.4, "Здравствуй! Сейчас мы будем раскрашивать картинку. Посмотри, как это делается."},
    {8.0, "Вот картинка. Её нужно раскрасить всю, до последнего кусочка."},
    {14.2, "Внизу стоят баночки с красками. Их десять."},
    {20.5, "Возьми мышку. Подведи ведёрко к жёлтой краске и нажми кнопку."},
    {26.9, "Ведёрко стало жёлтым. Теперь подведи его к солнышку."},
    {32.4, "Солнышко стало жёлтым! А облако жёлтым не бывает."},
    {37.0, "Смотри!"},
};

const char* WordsAt(double seconds) {
  const char* words = "";
  for (const Sentence& s : kSentences) {
    if (s.start <= seconds) words = s.words;
  }
  return words;
}

// The game with nothing of the shell: no reward, and the end of the
// instruction left out (the sheet ends with the speech).
class SheetApp : public App {
 public:
  void ShowReward(IMDialogBase*) override {}
  long EndInstruction(IMDialogBase*) override { return 0; }
};

void Pass(IMWindow* root) {
  while (RunMessageLoopPass(root) == LoopPass::Message) {
  }
}

// Writes `text` in lines that fit `width`, from (x, y) down.
void Wrapped(cairo_t* cr, double x, double y, double width, double size, const std::string& text) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  std::string line;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(' ', start);
    const std::string word = text.substr(start, end == std::string::npos ? end : end - start);
    const std::string longer = line.empty() ? word : line + " " + word;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, longer.c_str(), &extents);
    if (extents.x_advance > width && !line.empty()) {
      cairo_move_to(cr, x, y);
      cairo_show_text(cr, line.c_str());
      y += size * 1.25;
      line = word;
    } else {
      line = longer;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: instruction_sheet <file.png> [<folder for whole frames>]\n");
    return 2;
  }
  platform::ManualClock clock;
  platform::ScopedClock useClock(clock);
  auto* window = static_cast<platform::HeadlessWindow*>(
      platform::InstallWindowBackend(std::make_unique<platform::HeadlessWindow>()));
  window->PlaceCursor(-100, -100);
  auto device = std::make_shared<platform::HeadlessDeviceBackend>();
  platform::InstallDeviceBackend(device);
  // Silent: the sheet shows pictures, and the words come from their table.
  auto audio = std::make_shared<platform::HeadlessAudioBackend>();
  audio->SetDeviceAvailable(false);
  platform::InstallAudioBackend(audio);

  IMWindow* root = CreateMainWindow(u"Игра «Пестрель»", std::nullopt, false);
  auto app = std::make_unique<SheetApp>();
  Pass(root);
  auto* container = new IMDialogBase(root);
  app->ShowInstruction(container);

  const int rows = (kFrames + kColumns - 1) / kColumns;
  const int sheetWidth = kGap + kColumns * (kCellWidth + kGap);
  const int sheetHeight = kTitleHeight + rows * (kCellHeight + kLabelHeight + kGap) + kGap;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, sheetHeight);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.96, 0.97, 0.98);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.15, 0.2, 0.3);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 17);
  cairo_move_to(cr, kGap, 27);
  cairo_show_text(cr, "The mouse instruction every two seconds, with the words heard then (201)");

  cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
  uint32_t elapsed = 0;
  for (int n = 0; n < kFrames; ++n) {
    const uint32_t at = static_cast<uint32_t>(n) * 2000;
    // On to the frame's time 20 ms at a time, a pass after each step, as
    // the loop runs.
    for (; elapsed < at; elapsed += 20) {
      clock.Advance(20);
      Pass(root);
    }
    root->SetDirty(true);
    Pass(root);
    if (argc == 3) {
      const std::string path = std::string(argv[2]) + "/frame-" + std::to_string(at / 1000) + ".png";
      std::string error;
      if (!device->SaveFramePng(path, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }

    cairo_surface_flush(frame);
    unsigned char* bytes = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    for (int y = 0; y < 600; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(bytes + y * stride);
      for (int x = 0; x < 800; ++x) row[x] = device->PixelAt(x, y) & 0x00FFFFFFu;
    }
    cairo_surface_mark_dirty(frame);

    const int left = kGap + (n % kColumns) * (kCellWidth + kGap);
    const int top = kTitleHeight + (n / kColumns) * (kCellHeight + kLabelHeight + kGap);
    cairo_save(cr);
    cairo_translate(cr, left, top);
    cairo_scale(cr, kScale, kScale);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.15, 0.2, 0.3);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_move_to(cr, left, top + kCellHeight + 14);
    cairo_show_text(cr, (std::to_string(at / 1000) + " s").c_str());
    cairo_set_source_rgb(cr, 0.3, 0.35, 0.45);
    Wrapped(cr, left + 34, top + kCellHeight + 14, kCellWidth - 34, 10.5, WordsAt(at / 1000.0));
  }
  cairo_surface_destroy(frame);
  cairo_destroy(cr);
  int status = 0;
  if (cairo_surface_write_to_png(sheet, argv[1]) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "instruction_sheet: cannot write %s\n", argv[1]);
    status = 1;
  }
  cairo_surface_destroy(sheet);

  container->Close();
  Pass(root);
  delete root;
  app.reset();
  platform::InstallAudioBackend(nullptr);
  platform::InstallDeviceBackend(nullptr);
  platform::InstallWindowBackend(nullptr);
  return status;
}
