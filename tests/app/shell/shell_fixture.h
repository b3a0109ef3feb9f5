#pragma once
// The whole program as the entry point runs it (Instance, the start screen,
// the loop, the teardown) on the headless window, device and sound output
// with the manual clock, driven only by window messages. Statistics go to
// a data folder of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game/App.h"
#include "app/results/records/StatisticsLocation.h"
#include "app/results/records/StatisticsSession.h"
#include "app/results/workbook/StatisticsWorkbook.h"
#include "engine/gui/Button.h"
#include "engine/gui/EditBar.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/text/Utf.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/render/StateView.h"
#include "engine/render/TextView.h"
#include "engine/res/ResourceManager.h"
#include "tests/support/golden_image.h"
#include "tests/support/headless_program.h"

inline constexpr char16_t kProgramTitle[] = u"Игра «Пестрель»";

// A folder of the test's own in place of the user's data folder. It lies
// as deep in the test's temporary folder as in a pupil's home, so that the
// end of a path in it, all an edit bar shows of a long path, is the same
// in every run and the pictures of the dialogs can be compared. The
// machine-wide statistics folder is taken to be `machineFolder`, which does
// not exist unless a test makes it, so the statistics stay here even on a
// machine that has the real one.
class ScopedDataHome {
 public:
  ScopedDataHome() {
    std::string pattern = ::testing::TempDir() + "pestrel-shell-XXXXXX";
    root = ::mkdtemp(pattern.data());
    folder = root / "home" / "ученик" / ".local" / "share";
    std::filesystem::create_directories(folder);
    machineFolder = root / "var" / "lib" / "vanto";
    machineFolderInUse.emplace(machineFolder);
    if (const char* old = std::getenv("XDG_DATA_HOME")) previous = old;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (previous) {
      ::setenv("XDG_DATA_HOME", previous->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  // Another folder of the test's own (a session's runtime folder, say),
  // made now and removed with the rest.
  std::filesystem::path MakeFolder(const std::string& name) const {
    const std::filesystem::path made = root / name;
    std::filesystem::create_directories(made);
    return made;
  }

  std::filesystem::path folder;
  std::filesystem::path machineFolder;

 private:
  std::filesystem::path root;
  std::optional<results::ScopedMachineStatisticsFolder> machineFolderInUse;
  std::optional<std::string> previous;
  // Runs are delivered as they are recorded, so that the end screen shows
  // where the run is in the same frame every time.
  results::StatisticsSession::ScopedInlineDelivery inlineDelivery;
};

class ProgramFixture : public HeadlessProgramTest {
 protected:
  ProgramFixture() { window->PlaceCursor(-100, -100); }
  ~ProgramFixture() override {
    if (app) {
      if (!quit) app->Window()->Close();
      Finish();
    }
  }

  // What the entry point does before its loop.
  void Start() {
    app = IMApp<App>::Instance(kProgramTitle, false);
    app->ShowStartScreen();
    Step();
  }
  // What it does after: the teardown.
  void Finish() {
    IMApp<App>::Release();
    app = nullptr;
  }

  // Handles what is queued, then one idle pass; stops at the quit message.
  void Step() {
    if (quit) return;
    for (;;) {
      const LoopPass pass = RunMessageLoopPass(app->Window());
      if (pass == LoopPass::Quit) {
        quit = true;
        return;
      }
      if (pass == LoopPass::Idle) return;
    }
  }
  // Lets `ms` pass in steps of at most `stepMs`, a pass after each.
  void Wait(int64_t ms, int64_t stepMs = 20) {
    while (ms > 0 && !quit) {
      const int64_t step = std::min(ms, stepMs);
      clock.Advance(step);
      Step();
      ms -= step;
    }
  }

  // Lets `ms` pass 20 ms at a time, the playback threads reacting to each
  // step (a speech's end reaches the program through them) and a pass of
  // the loop after each.
  void Run(uint32_t ms) {
    for (uint32_t done = 0; done < ms && !quit; done += 20) {
      AdvanceAndSettle(20);
      Step();
    }
  }

  void Post(uint32_t message, uint32_t wParam, int32_t lParam = 0) {
    window->PostMessage(message, wParam, lParam);
  }
  // A key pressed and let go, as the desktop reports it.
  void PressKey(int32_t vk) {
    Post(WM_KEYDOWN, static_cast<uint32_t>(vk));
    Post(WM_KEYUP, static_cast<uint32_t>(vk));
    Step();
  }
  // Enter gives three messages with code 13.
  void PressEnter() {
    Post(WM_KEYDOWN, VK_RETURN);
    Post(WM_CHAR, VK_RETURN);
    Post(WM_KEYUP, VK_RETURN);
    Step();
  }
  // Ctrl+I: the I key's own code with Ctrl held.
  void PressCtrlI() {
    window->HoldKey(VK_CONTROL, true);
    Post(WM_KEYDOWN, 'I');
    Post(WM_CHAR, 9);
    Post(WM_KEYUP, 'I');
    Step();
    window->HoldKey(VK_CONTROL, false);
  }
  void Type(const std::u16string& text) {
    for (char16_t ch : text) Post(WM_CHAR, ch);
    Step();
  }
  void MoveTo(POINT p) {
    window->PlaceCursor(p.x, p.y);
    Post(WM_MOUSEMOVE, 0, MakeLParam(p.x, p.y));
    Step();
  }
  void ClickAt(POINT p) {
    MoveTo(p);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
    Post(WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
    Step();
  }
  // A click in the middle of `control`, in screen coordinates.
  void Click(IMControl* control) { ClickAt(Centre(control)); }

  // --- Looking at the tree ------------------------------------------------
  static RECT ScreenRect(IMControl* control) {
    RECT r = control->GetRect();
    for (IMDialogBase* p = control->GetParent(); p && p->GetParent(); p = p->GetParent()) {
      r = OffsetRect(r, p->GetRect().left, p->GetRect().top);
    }
    return r;
  }
  static POINT Centre(IMControl* control) {
    const RECT r = ScreenRect(control);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The live children of the root in `layer`, bottom first.
  std::vector<IMControl*> RootLayer(int32_t layer) const {
    const auto& layers = app->Window()->GetLayers();
    const auto found = layers.find(layer);
    return found == layers.end() ? std::vector<IMControl*>{} : found->second;
  }
  // Every live control below `container`, depth first.
  static void ForEach(IMDialogBase* container, const std::function<void(IMControl*)>& fn) {
    for (const auto& [layer, children] : container->GetLayers()) {
      for (IMControl* child : children) {
        fn(child);
        if (auto* inner = dynamic_cast<IMDialogBase*>(child)) ForEach(inner, fn);
      }
    }
  }
  // The texts shown in `container`, each followed by a line break.
  static std::u16string Texts(IMDialogBase* container) {
    std::u16string all;
    ForEach(container, [&all](IMControl* c) {
      if (auto* text = dynamic_cast<IMTextView*>(c)) all += text->GetPlainText() + u"\n";
    });
    return all;
  }
  static bool Shows(IMDialogBase* container, const std::u16string& text) {
    return Texts(container).find(text + u"\n") != std::u16string::npos;
  }
  // The button of `container` whose normal picture is `skin`.
  static IMButtonBase<IMStateView>* FindButton(IMDialogBase* container, const std::u16string& skin) {
    IMButtonBase<IMStateView>* found = nullptr;
    ForEach(container, [&](IMControl* c) {
      auto* button = dynamic_cast<IMButtonBase<IMStateView>*>(c);
      if (button && !found && button->stateTextures[0] == skin) found = button;
    });
    return found;
  }
  template <class C>
  static C* FindFirst(IMDialogBase* container) {
    C* found = nullptr;
    ForEach(container, [&found](IMControl* c) {
      if (!found) found = dynamic_cast<C*>(c);
    });
    return found;
  }
  // The screens in layer 0 of the root, bottom first.
  std::vector<IMDialogBase*> Screens() const {
    std::vector<IMDialogBase*> screens;
    for (IMControl* c : RootLayer(0)) screens.push_back(static_cast<IMDialogBase*>(c));
    return screens;
  }
  static bool IsStartScreen(IMDialogBase* d) { return FindFirst<IMEditBar>(d) != nullptr; }
  static bool IsEndScreen(IMDialogBase* d) { return Shows(d, u"ЗАДАНИЕ ВЫПОЛНЕНО"); }
  IMDialogBase* TopScreen() const {
    const auto screens = Screens();
    return screens.empty() ? nullptr : screens.back();
  }
  int CountScreens(bool (*is)(IMDialogBase*)) const {
    int n = 0;
    for (IMDialogBase* d : Screens()) n += is(d) ? 1 : 0;
    return n;
  }

  // --- Walking through a run -----------------------------------------------
  // The start screen confirmed with `name` typed into its field.
  void ConfirmName(const std::u16string& name) {
    Type(name);
    PressEnter();
  }
  // Every region painted with a paint it takes, through the mouse.
  void PaintEverything();
  // Region `region` painted so: its first paint's well clicked, then the
  // region at RegionPoint.
  void PaintRegion(int region);
  // A point of the region, near its middle, that stays the region's once
  // the overlays show.
  POINT RegionPoint(int region);
  // The picture finished, the reward's cartoon played and its Exit, in the
  // top-right corner, clicked: the end screen follows.
  void FinishThePicture() {
    PaintEverything();
    Wait(3000);
    ClickAt(POINT{760, 30});
  }

  // The statistics file and the rows of `pupil` in it, read as a teacher's
  // next run would read them.
  std::filesystem::path StatisticsFile() const {
    return std::filesystem::path(platform::Utf16ToUtf8(results::StatisticsFilePath(kProgramTitle)));
  }
  std::vector<std::vector<std::u16string>> RowsOf(const std::u16string& pupil) const {
    StatisticsWorkbook reader(results::StatisticsFilePath(kProgramTitle), pupil);
    return reader.Rows();
  }

  // The frame as it is now, drawn afresh.
  std::vector<uint32_t> Frame() {
    app->Window()->SetDirty(true);
    Step();
    return device->Frame();
  }
  // Draws the screen afresh and checks it against its picture under docs/
  // (tests/support/golden_image.h says how the pictures are made).
  void ExpectScreen(const std::string& name) {
    Frame();
    EXPECT_TRUE(golden::MatchesReference(name, *device));
  }

  ScopedDataHome dataHome;
  App* app = nullptr;
  bool quit = false;
};
