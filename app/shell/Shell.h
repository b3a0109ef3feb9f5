#pragma once
// IMAppShell, the shell every exercise of the series is built on. The
// exercise's class derives from it through IMApp<T> (app/shell/IMApp.h), which
// adds only the one application object of type T.
//
// The shell owns the window, runs the sequence of screens (start screen,
// instruction, the exercise's screens, reward, end screen), handles the
// global keys (F1 repeats the instruction, F12 opens the exit prompt, Esc
// skips the first instruction, Ctrl+I opens the credits), counts what goes
// into the pupil's statistics and tears all of that down at the end.
//
// Screens are full-screen containers in the root window control that end by
// being closed; the shell hears of their end through their Closing signal.
// Everything runs on the window's thread, inside signal slots and timers.
//
// Sections: the object's life; the sequence of screens; the keys and the
// exit prompt; statistics; the screens themselves; what the shell holds.

#include <boost/function.hpp>
#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/pieces/ScreenText.h"
#include "app/results/records/StatisticsSession.h"
#include "app/results/workbook/StatisticsWorkbook.h"
#include "app/shell/ControlRef.h"
#include "engine/gui/EditBar.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/print/SpoolerTasks.h"

class IMAppShell {
 public:
  using ScreenBuilder = boost::function<void(IMDialogBase*)>;
  // Which key closes an instruction before its end: Esc the first one,
  // which leads on to the exercise; any key one repeated with F1 over
  // whatever is on screen. After its end Space closes either.
  enum class InstructionCloser { Escape, AnyKey };

  // --- The object's life ------------------------------------------------
  // Screens and controls belong to the tree, which TearDown deletes first;
  // the instruction's closer goes with its container.
  virtual ~IMAppShell();
  IMAppShell(const IMAppShell&) = delete;
  IMAppShell& operator=(const IMAppShell&) = delete;

  // --- The sequence of screens -----------------------------------------
  // The exit prompt's Retry: removes the prompt; if a screen of the
  // exercise has been opened since the start (or the last restart), closes
  // it if it is still open (its Closing runs the sequencer, which may
  // write the closing rows and open an end screen), rewinds the sequence
  // and shows the start screen above whatever is there. 1 when only the
  // prompt went, 0 otherwise.
  virtual long Restart();
  // Where the exercise registers its screens with RegisterScreen. Nothing
  // here.
  virtual void RegisterScreens() {}

  void SetExerciseInfo(std::u16string number, std::u16string title, std::u16string description);
  // Screens run in the order of their names. An empty name is ignored, and
  // a name already registered keeps its first builder. The first screen
  // registered becomes the next one to run.
  void RegisterScreen(const std::u16string& name, const ScreenBuilder& builder);
  // The sequencer, run when an instruction's or a screen's container
  // closes: with a screen left, records the start time and opens it;
  // with none left, records the closing rows and opens the end screen.
  long RunNextScreen();
  // The pupil confirmed the start screen: the first instruction, in a
  // container of its own, which Esc closes; its closing runs the sequencer.
  long BeginExercise();
  long SetPupilName(const std::u16string& name);
  // A full-screen container with the keyboard focus, built by `builder`.
  long OpenScreen(const ScreenBuilder& builder);

  // --- Keys and the exit prompt ----------------------------------------
  // F1: the instruction again, over whatever is shown, unless one runs.
  // The next key-down of any kind closes it. Counted in the statistics.
  long OnHelpKey(const IMKeyboardEvent& e);
  // F12 opens the exit prompt.
  virtual long OnShellKey(const IMKeyboardEvent& e);
  // Ctrl+I opens the credits over everything, with the pointer shown.
  long OnCreditsKey(const IMKeyboardEvent& e);
  // Opens the prompt unless it is open already.
  long ShowExitPrompt();
  long CloseExitPrompt();
  // The end screen's key handler. Enter there does nothing: the run is
  // over, and the sequencer would only write its closing rows again and
  // open another end screen.
  long OnEndScreenEnter(const IMKeyboardEvent& e);

  // --- Statistics --------------------------------------------------------
  // All of it belongs to the statistics session (StatisticsSession.h),
  // made with the window: the workbook, the pupil's outbox and the delivery
  // to the class's folder, which the window never waits on.
  //
  // The pupil confirmed a name: the workbook of this exercise, opened for
  // that pupil's sheet without reading the class's folder (the earlier runs
  // follow on the session's thread); nothing for a name of spaces or none. The runs of a
  // workbook still open from an earlier pupil are recorded first. The
  // window's closing records whatever is left.
  void OpenWorkbook(const std::u16string& pupil);
  // A row in the pupil's sheet, if there is a workbook.
  void AddStatisticsRow(std::u16string_view caption, std::u16string_view value,
                        std::u16string_view type);
  // Records the runs not recorded yet (into the pupil's outbox, delivered
  // to the class's folder on the session's own thread). false when there
  // is no workbook or a run could be kept only in memory.
  bool SaveStatistics();
  // A copy of the pupil's sheet at `path`; an empty path (or the
  // workbook's own) records, as SaveStatistics does.
  bool SaveStatisticsAs(const std::u16string& path);
  // The session, made on first use.
  results::StatisticsSession& Statistics();
  // The end screen's Print: with a workbook, the printer dialog over
  // `screen`, whose Print button sends the statistics to the chosen
  // printer (on printTasks) and closes it once they have printed. The
  // dialog belongs to `screen` and goes when it closes.
  long OpenPrintDialog(IMDialogBase* screen);
  // The end screen's Save As: with a workbook, the Save As dialog over
  // `screen` showing the statistics file's path, whose button saves to the
  // path in its field and then closes it. The dialog belongs to `screen`
  // and goes when it closes.
  long OpenSaveAsDialog(IMDialogBase* screen);

  // --- The screens --------------------------------------------------------
  virtual long ShowStartScreen();
  virtual long ShowEndScreen();
  // The reward over the finished screen `screen`: when the cartoon has
  // played, an Exit picture closes `screen`.
  virtual void ShowReward(IMDialogBase* screen);
  // The reward with its cloud at (x, y), closing itself and the current
  // screen when the cartoon ends.
  virtual void ShowRewardAt(int32_t x, int32_t y);
  // The body of an instruction in `container`: here the "Справка" page
  // that closes itself after five seconds. Exercises show their own.
  virtual long ShowInstruction(IMDialogBase* container);
  // The end of an instruction in `container`, called once by the
  // exercise's own instruction when its part is over: the closing speech,
  // the keyboard and the mouse, and the flashing space bar; Space then
  // closes the container. Nothing once the container is closing.
  virtual long EndInstruction(IMDialogBase* container);

  // The start screen's Enter (the key-down and character of one press both
  // carry 13; the first confirms and closing the screen cuts the rest off;
  // a key-up alone confirms nothing).
  long OnStartScreenEnter(const IMKeyboardEvent& e, IMDialogBase* screen, IMEditBar* nameField);

  // --- What the shell holds, for the exercise and its tests ---------------
  // The root of the control tree; null before Instance and after Release.
  IMWindow* Window() const { return window; }
  // An instruction (the first, or one repeated with F1) is open and not
  // closing.
  bool IsInstructionRunning() const;
  // F1 presses that showed the instruction again since the current screen
  // opened.
  int32_t ExtraInstructionCalls() const { return extraInstructionCalls; }
  // The pupil's workbook, or null before a name is confirmed.
  StatisticsWorkbook* Workbook() const { return statistics ? statistics->Workbook() : nullptr; }
  const std::u16string& PupilName() const { return pupilName; }
  const std::u16string& ExerciseDescription() const { return exerciseDescription; }
  // The open exit prompt, or null.
  IMDialogBase* ExitPrompt() const { return exitPrompt.Live(); }
  // The screen opened last while it is still open, else null.
  IMDialogBase* CurrentScreen() const { return currentScreen.Live(); }
  // Where the printer dialog's calls to the print server run.
  platform::SpoolerTasks& PrintTasks() { return printTasks; }
  // The name of the screen the sequencer opens next; "" once every screen
  // has run.
  const std::u16string& NextScreen() const { return nextScreen; }

 protected:
  IMAppShell() = default;

  // The first Instance of the application object: opens the window titled
  // `title` (full screen unless `windowed`), connects the global keys, lets
  // the exercise register its screens and seeds rand().
  void Open(const std::u16string& title, bool windowed);
  // The last Release: deletes the control tree (which stops the engine and
  // closes the window), records any statistics rows not recorded yet and
  // gives their delivery a moment (StatisticsSession::Finish).
  void TearDown();

  // For an exercise run without Instance, as the game's tests run it: the
  // root the shell's screens and instruction ends go to.
  void AttachWindow(IMWindow* root) { window = root; }

  // A full-screen container in the window for an instruction, now the
  // running one, with its closer. Its body is ShowInstruction's to lay out.
  IMDialogBase* OpenInstruction(InstructionCloser closer);

 private:
  // Start (or the start screen's Enter): the workbook, the name, the
  // instruction, and the start screen goes.
  void ConfirmStartScreen(IMDialogBase* screen, IMEditBar* nameField);
  // The next run begins with the first registered screen again.
  void RewindSequence();
  // The running instruction's one closer, on the window's key-downs.
  long CloseInstructionOnKey(const IMKeyboardEvent& e);
  // An overlay opened over a screen with a keyboard: it holds the focus
  // while it is open, the key that closes it (and its character) reaches
  // nothing, and the control below gets the keyboard back with the key's
  // release, or with the next key pressed.
  void TakeKeysWhileOpen(IMDialogBase* overlay);
  // Print and Save As show the pupil's sheet with the earlier runs, which
  // the session reads on its own thread: while they are on their way the
  // end screen says so on `status`, and `action` (the button pressed last)
  // runs by itself once they come, or with what is known when they do not
  // come within StatisticsSession::kEarlierRunsWait.
  struct SheetWait {
    std::function<void()> action;
    uint32_t timer = 0;
  };
  void WhenPupilSheetReady(IMDialogBase* screen, shell::TextPicture* status,
                           const std::shared_ptr<SheetWait>& wait, std::function<void()> action);
  void GoOnWithPupilSheet(shell::TextPicture* status, const std::shared_ptr<SheetWait>& wait);

  ScreenBuilder optionsBuilder;        // an options screen; none in this program
  // The overlays the shell opens, each held only while it is open: a
  // prompt or credits screen closed by any route (its own buttons, a
  // restart, the window's close cascade) is forgotten with it.
  shell::ControlRef<IMDialogBase> exitPrompt;
  shell::ControlRef<IMDialogBase> credits;
  // The control that had the keyboard when an overlay took it.
  shell::ControlRef<IMControl> keysBelowOverlay;
  IMWindow* window = nullptr;          // the root of the control tree
  std::u16string nextScreen;           // "" once every screen has run
  std::map<std::u16string, ScreenBuilder> screens;
  shell::ControlRef<IMDialogBase> currentScreen;  // the screen opened last
  // The workbook, the outbox and the delivery; null until first used.
  std::unique_ptr<results::StatisticsSession> statistics;
  // The printer dialog's calls to the print server; each wakes the main
  // loop when it has its answer. Stopped, without waiting for any server,
  // when the program ends.
  platform::SpoolerTasks printTasks{[] { platform::PostMessageW(WM_NULL, 0, 0); }};
  // The figures of the run that ended last, as its rows recorded them.
  struct RunFigures {
    int64_t startTime = 0;
    int32_t extraCalls = 0;
    int64_t seconds = 0;
  } lastRun;
  std::u16string windowTitle;
  // The instruction opened last, and what closes it. One owner for its
  // life: whether it runs, the key that closes it and whether its end has
  // come all follow from here.
  struct Instruction {
    shell::ControlRef<IMDialogBase> container;
    InstructionCloser closer = InstructionCloser::Escape;
    uint64_t openingKeyDown = 0;  // the key-down that opened it, which it must not close on
    bool ended = false;           // its own part is over: Space closes it
  } instruction;
  // Key-downs the window has had; the first of its slots counts them.
  uint64_t keyDowns = 0;
  int32_t extraInstructionCalls = 0;
  int64_t startTime = 0;  // seconds since 1970: the first screen's opening
  std::u16string exerciseDescription;
  std::u16string exerciseTitle;
  std::u16string exerciseNumber;
  std::u16string pupilName;

  boost::signals2::connection saveOnClose;
};
