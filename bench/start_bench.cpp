// The window's thread at Start over a class's folder in which a pupil planted
// a valid workbook view of 60 MiB of empty rows: the statistics session's
// Open alone, and the whole press of Enter on the start screen in the program
// on the headless backends, up to the first frame of the instruction drawn.
// The delivery thread reads the class's folder meanwhile; nothing here waits
// on it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game/App.h"
#include "app/results/records/StatisticsLocation.h"
#include "app/results/records/StatisticsSession.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/audio/AudioBackend.h"
#include "engine/platform/audio/headless/HeadlessAudioBackend.h"
#include "engine/platform/device/DeviceBackend.h"
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/platform/window/headless/HeadlessWindow.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kTitle[] = u"Игра «Пестрель»";
constexpr std::size_t kPlantedBytes = 60u << 20;

// A temporary machine-wide folder holding the planted view (or none, for
// the yardstick), and a home of its own for the pupil's data folder.
struct PlantedClassFolder {
  explicit PlantedClassFolder(bool planted = true) {
    std::string pattern = (fs::temp_directory_path() / "start-bench-XXXXXX").native();
    root = ::mkdtemp(pattern.data());
    folder = root / "vanto";
    fs::create_directories(folder);
    fs::create_directories(root / "home");
    ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    if (!planted) return;
    std::ofstream view(folder / "Игра «Пестрель».xls", std::ios::binary);
    view << "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
            " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
            "<Worksheet ss:Name=\"Ваня\"><Table>";
    std::string block;
    for (std::size_t n = 0; n < 64 * 1024 / 6; ++n) block += "<Row/>";
    for (std::size_t written = 0; written < kPlantedBytes; written += block.size()) view << block;
    view << "</Table></Worksheet></Workbook>\n";
  }
  ~PlantedClassFolder() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  fs::path folder;
};

void BM_OpenOverAPlantedView(benchmark::State& state) {
  const PlantedClassFolder planted;
  const results::ScopedMachineStatisticsFolder machine(planted.folder);
  results::StatisticsSession session(kTitle, results::StatisticsSession::PlacesOfThisUser(), nullptr,
                                     &results::StatisticsSession::ChooseThisUsersFolder);
  for (auto _ : state) session.Open(u"Ваня");
  session.WaitForDelivery();
}
BENCHMARK(BM_OpenOverAPlantedView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// The program as the entry point runs it, on the headless window, device
// and sound output.
class HeadlessProgram {
 public:
  HeadlessProgram() {
    window = static_cast<platform::HeadlessWindow*>(
        platform::InstallWindowBackend(std::make_unique<platform::HeadlessWindow>()));
    platform::InstallDeviceBackend(device);
    platform::InstallAudioBackend(audio);
    app = IMApp<App>::Instance(kTitle, false);
    app->ShowStartScreen();
    Step();
  }
  ~HeadlessProgram() {
    app->Window()->Close();
    IMApp<App>::Release();
    platform::InstallAudioBackend(nullptr);
    platform::InstallDeviceBackend(nullptr);
    platform::InstallWindowBackend(nullptr);
  }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  // What is queued, then one idle pass, which draws the frame.
  void Step() {
    while (RunMessageLoopPass(app->Window()) == LoopPass::Message) {
    }
  }
  void Post(uint32_t message, uint32_t wParam) { window->PostMessage(message, wParam, 0); }
  void Type(const std::u16string& text) {
    for (char16_t ch : text) Post(WM_CHAR, ch);
    Step();
  }

  platform::HeadlessWindow* window = nullptr;
  std::shared_ptr<platform::HeadlessDeviceBackend> device =
      std::make_shared<platform::HeadlessDeviceBackend>();
  std::shared_ptr<platform::HeadlessAudioBackend> audio =
      std::make_shared<platform::HeadlessAudioBackend>();
  App* app = nullptr;
};

// Timed: the three messages of Enter handled (the workbook opened, the
// instruction built, the start screen closed) and, with the argument 1, the
// first frame of the instruction drawn, as the loop's next pass draws it;
// never the pass's wait for the next frame's time. The second argument 0
// leaves the view out, as the yardstick.
void BM_EnterToTheFirstFrameOverAPlantedView(benchmark::State& state) {
  const PlantedClassFolder planted(state.range(1) == 1);
  const results::ScopedMachineStatisticsFolder machine(planted.folder);
  HeadlessProgram program;
  program.Type(u"Ваня");
  IMWindow* root = program.app->Window();
  for (auto _ : state) {
    program.Post(WM_KEYDOWN, VK_RETURN);
    program.Post(WM_CHAR, VK_RETURN);
    program.Post(WM_KEYUP, VK_RETURN);
    const auto start = std::chrono::steady_clock::now();
    for (int message = 0; message < 3; ++message) RunMessageLoopPass(root);
    if (state.range(0) == 1) {
      root->Update(IMEvent(root, kEventUpdate));
      root->RenderFrame();
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!program.app->IsInstructionRunning()) {
      state.SkipWithError("Enter did not start the instruction");
      break;
    }
    // The game's first screen, then the exit prompt's Retry: the start
    // screen again, the name typed, untimed.
    program.Step();
    program.Post(WM_KEYDOWN, VK_ESCAPE);
    program.Post(WM_KEYUP, VK_ESCAPE);
    program.Step();
    program.app->Restart();
    program.Step();
    program.Type(u"Ваня");
  }
}
BENCHMARK(BM_EnterToTheFirstFrameOverAPlantedView)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
