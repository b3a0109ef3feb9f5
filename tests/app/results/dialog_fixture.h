#pragma once
// The end screen's small dialogs on the program's own skins, in a main
// window on the headless window, device and manual clock, driven through
// window messages: clicks on their buttons and lines, characters typed
// into their field. The pupil's workbook lives in a data folder of the
// test's own, with one finished run recorded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/results/records/StatisticsLocation.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/StatisticsWorkbook.h"
#include "engine/gui/MainWindow.h"
#include "engine/gui/TextEdit.h"
#include "engine/platform/text/Utf.h"
#include "engine/platform/window/Messages.h"
#include "tests/app/results/StatisticsTestSupport.h"
#include "tests/support/headless_program.h"

namespace results::testing {

inline constexpr char16_t kPupil[] = u"Маша";

class DialogFixture : public HeadlessProgramTest {
 protected:
  DialogFixture() {
    ::setenv("XDG_DATA_HOME", (scratch.path() / "data").c_str(), 1);
    window->PlaceCursor(-100, -100);  // outside the window until a test clicks
    root = CreateMainWindow(kWindowTitle, std::nullopt, false);
    IMTextEdit::ResetDesiredColumn();
    // The screen the dialogs open over, as the end screen stands there.
    screen = new IMDialogBase(root);
    screen->CreatePicture(0, 0, u"DefaultBackGround", 0);
    workbook = std::make_unique<StatisticsWorkbook>(StatisticsFilePath(kWindowTitle), kPupil);
    workbook->AddRow(kStartTimeCaption, u"01-January-2000 00:00", kStringType);
    workbook->AddRow(kExtraInstructionCallsCaption, u"2", kNumberType);
    workbook->AddRow(kTotalSecondsCaption, u"75", kNumberType);
    workbook->AddEmptyRow();
    Step();
  }
  ~DialogFixture() override {
    delete root;
    workbook.reset();
    ::unsetenv("XDG_DATA_HOME");
  }

  // Handles what is queued, then one idle pass (update, frame, timers).
  void Step() {
    while (RunMessageLoopPass(root) == LoopPass::Message) {
    }
  }
  void Type(const std::u16string& text) {
    for (const char16_t unit : text) window->PostMessage(WM_CHAR, unit, 1);
    Step();
  }
  void Backspace(size_t times) {
    for (size_t i = 0; i < times; ++i) window->PostMessage(WM_CHAR, 8, 1);
    Step();
  }
  void ClickAt(POINT p) {
    window->PlaceCursor(p.x, p.y);
    window->PostMessage(WM_MOUSEMOVE, 0, MakeLParam(p.x, p.y));
    window->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
    window->PostMessage(WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
    Step();
  }
  // A click in the middle of `control`.
  void Click(IMControl* control) { ClickAt(Centre(control)); }

  // Where `control` stands on the screen.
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
  // Whether `control` is a live child of the main window.
  bool OnScreen(IMControl* control) const {
    for (const auto& [layer, children] : root->GetLayers()) {
      for (IMControl* child : children) {
        if (child == control) return true;
      }
    }
    return false;
  }
  fs::path StatisticsFile() const { return ToPath(workbook->GetPath()); }

  TemporaryFolder scratch;
  // A machine-wide folder that does not exist: the workbook stays in "data".
  ScopedMachineStatisticsFolder noMachineFolder{scratch.path() / "machine"};
  IMWindow* root = nullptr;
  IMDialogBase* screen = nullptr;
  std::unique_ptr<StatisticsWorkbook> workbook;
};

}  // namespace results::testing
