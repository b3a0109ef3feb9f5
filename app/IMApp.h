#pragma once
// IMApp<T>, the shell every exercise of the series is built on; T is the
// exercise's own class, which derives from IMApp<T>.
//
// The shell owns the one application object and its window, runs the
// sequence of screens (start screen, instruction, the exercise's screens,
// reward, end screen), handles the global keys (F1 repeats the
// instruction, F12 opens the exit prompt, Esc skips the first instruction,
// Ctrl+I opens the credits), counts what goes into the pupil's statistics
// and tears everything down at the end.
//
// Screens are full-screen containers in the root window control that end by
// being closed; the shell hears of their end through their Closing signal.
// Everything runs on the window's thread, inside signal slots and timers.
//
// Sections: the object's life; the sequence of screens; the keys and the
// exit prompt; statistics; the screens themselves.

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/signals2/shared_connection_block.hpp>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/Credits.h"
#include "app/Reward.h"
#include "app/ShellControlRef.h"
#include "app/ShellExitPrompt.h"
#include "app/ShellHelpPage.h"
#include "app/ShellIcon.h"
#include "app/ShellInstructionEnd.h"
#include "app/StartScreen.h"
#include "app/results/EndScreen.h"
#include "app/results/LocalTimeText.h"
#include "app/results/SaveAsDialog.h"
#include "app/results/SelectPrinterDialog.h"
#include "app/results/StatisticsCaptions.h"
#include "app/results/StatisticsLocation.h"
#include "app/results/StatisticsWorkbook.h"
#include "app/results/WorkbookPrint.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/platform/window/Window.h"

template <class T>
class IMApp {
 public:
  using ScreenBuilder = boost::function<void(IMDialogBase*)>;

  // --- The object's life ------------------------------------------------
  // The one application object. The first call creates it (T's
  // constructor gives the exercise data), opens the window titled `title`
  // (full screen unless `windowed`), connects the global keys, lets T
  // register its screens and seeds rand(); later calls ignore both
  // arguments. Every call counts.
  static T* Instance(const std::u16string& title, bool windowed);
  // The object while it exists, else null; not counted as a call.
  static T* Current() { return instance; }
  static int InstanceCalls() { return instanceCalls; }
  // The entry point's teardown, once the loop has ended: one call fewer;
  // after the last, deletes the control tree (which stops the engine and
  // closes the window), writes any statistics rows not yet in their file,
  // releases the workbook and deletes the object.
  static void Release();

  // Shows the system pointer no more than the object hid it: screens and
  // controls belong to the tree, which Release deletes first.
  virtual ~IMApp();
  IMApp(const IMApp&) = delete;
  IMApp& operator=(const IMApp&) = delete;

  // --- The sequence of screens -----------------------------------------
  // The exit prompt's Retry: removes the prompt; if a screen of the
  // exercise has been opened since the start (or the last restart), closes
  // it if it is still open (its Closing runs the sequencer, which may
  // write the closing rows and open an end screen), rewinds the sequence
  // and shows the start screen above whatever is there. 1 when only the
  // prompt went, 0 otherwise.
  virtual long Restart();
  // Where T registers its screens with RegisterScreen. Nothing here.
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
  // The pupil confirmed a name: the workbook of this exercise, opened for
  // that pupil's sheet; nothing for an empty name. A workbook still open
  // from an earlier run is written to its file and released first, so
  // that every run's rows reach the file. The window's closing writes it.
  void OpenWorkbook(const std::u16string& pupil);
  // A row in the pupil's sheet, if there is a workbook.
  void AddStatisticsRow(std::u16string_view caption, std::u16string_view value,
                        std::u16string_view type);
  // Writes the workbook to its own file or to `path`. false when there is
  // no workbook or it could not be written (the workbook's debug line says
  // why).
  bool SaveStatistics();
  bool SaveStatisticsAs(const std::u16string& path);
  // The end screen's Print: with a workbook, the printer dialog over
  // `screen`, whose Print button prints on the chosen printer and then
  // closes it. The dialog belongs to `screen` and goes when it closes.
  long OpenPrintDialog(IMDialogBase* screen);
  // The end screen's Save As: with a workbook, the Save As dialog over
  // `screen` showing the statistics file's path, whose button saves to the
  // path in its field and then closes it. The dialog belongs to `screen`
  // and goes when it closes.
  long OpenSaveAsDialog(IMDialogBase* screen);
  // The statistics under the exercise and the pupil, on `dc`, which is
  // deleted afterwards; nothing without a workbook or a device context.
  void PrintStatistics(std::unique_ptr<platform::PrinterDC> dc);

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

  // The start screen's Enter (the key-down, character and key-up of one
  // press all carry 13; the first confirms and closing the screen cuts
  // the rest off).
  long OnStartScreenEnter(const IMKeyboardEvent& e, IMDialogBase* screen, IMEditBar* nameField);

  // --- State ------------------------------------------------------------
  ScreenBuilder optionsBuilder;         // an options screen; none in this program
  IMDialogBase* exitPrompt = nullptr;   // the open exit prompt
  IMWindow* window = nullptr;           // the root of the control tree
  std::u16string nextScreen;            // "" once every screen has run
  std::map<std::u16string, ScreenBuilder> screens;
  shell::ControlRef<IMDialogBase> currentScreen;  // the screen opened last
  boost::signals2::connection helpKeyConnection;  // closer of a repeated instruction
  std::unique_ptr<StatisticsWorkbook> workbook;   // the pupil's, or null
  std::u16string windowTitle;
  bool instructionRunning = false;
  int32_t extraInstructionCalls = 0;
  int64_t startTime = 0;  // seconds since 1970: the first screen's opening
  std::u16string exerciseDescription;
  std::u16string exerciseTitle;
  std::u16string exerciseNumber;
  std::u16string pupilName;

 protected:
  IMApp() = default;

 private:
  // Start (or the start screen's Enter): the workbook, the name, the
  // instruction, and the start screen goes.
  void ConfirmStartScreen(IMDialogBase* screen, IMEditBar* nameField);
  // The next run begins with the first registered screen again.
  void RewindSequence();
  // An instruction container: while it is open F1 is ignored.
  void WatchInstruction(IMDialogBase* container);

  static inline T* instance = nullptr;
  static inline int instanceCalls = 0;
  static inline bool creditsOpen = false;

  // Holds back the repeated instruction's closer during the F1 press that
  // opened it.
  boost::signals2::shared_connection_block helpKeyBlock;
  boost::signals2::connection saveOnClose;
  // Rows added since the workbook was last written.
  bool statisticsUnsaved = false;
};

// --- The object's life ------------------------------------------------------

template <class T>
T* IMApp<T>::Instance(const std::u16string& title, bool windowed) {
  using boost::placeholders::_1;
  if (!instance) {
    // Owned by the process until Release.
    instance = new T();
    IMApp<T>* app = instance;
    app->window = CreateMainWindow(title, RECT{0, 0, 800, 600}, windowed);
    shell::SetProgramIcon();
    app->window->ConnectKeyDown(boost::bind(&IMApp<T>::OnHelpKey, app, _1));
    app->window->ConnectKeyDown(boost::bind(&IMApp<T>::OnShellKey, app, _1));
    app->window->ConnectKeyDown(boost::bind(&IMApp<T>::OnCreditsKey, app, _1));
    app->windowTitle = title;
    app->RegisterScreens();
    std::srand(static_cast<unsigned>(platform::CurrentTime()));
  }
  ++instanceCalls;
  return instance;
}

template <class T>
void IMApp<T>::Release() {
  if (instanceCalls == 0 || --instanceCalls > 0) return;
  IMApp<T>* app = instance;
  delete app->window;
  app->window = nullptr;
  // The window may have been closed by the system, which does not emit
  // its Closing: the rows of the run must reach the file all the same.
  if (app->statisticsUnsaved) app->SaveStatistics();
  app->workbook.reset();
  // The credits went with the tree.
  creditsOpen = false;
  delete app;
}

template <class T>
IMApp<T>::~IMApp() {
  helpKeyConnection.disconnect();
  if (instance == this) instance = nullptr;
}

// --- The sequence of screens ---------------------------------------------------

template <class T>
void IMApp<T>::SetExerciseInfo(std::u16string number, std::u16string title,
                               std::u16string description) {
  exerciseNumber = std::move(number);
  exerciseTitle = std::move(title);
  exerciseDescription = std::move(description);
}

template <class T>
void IMApp<T>::RegisterScreen(const std::u16string& name, const ScreenBuilder& builder) {
  if (name.empty()) return;
  screens.emplace(name, builder);
  if (nextScreen.empty()) nextScreen = name;
}

template <class T>
long IMApp<T>::RunNextScreen() {
  platform::ShowCursor(true);
  if (!nextScreen.empty()) {
    startTime = platform::CurrentTime();
    AddStatisticsRow(results::kStartTimeCaption, results::FormatStartTime(startTime),
                     results::kStringType);
    extraInstructionCalls = 0;
    const auto entry = screens.find(nextScreen);
    if (entry == screens.end()) return 0;
    auto* screen = new IMDialogBase(window);
    currentScreen = screen;
    screen->SetFocus(true);
    screen->ConnectClosing(boost::bind(&IMApp<T>::RunNextScreen, this));
    const auto following = std::next(entry);
    nextScreen = following == screens.end() ? std::u16string() : following->first;
    entry->second(screen);
    return 0;
  }
  // Every screen has run.
  const auto decimal = [](int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  AddStatisticsRow(results::kExtraInstructionCallsCaption, decimal(extraInstructionCalls),
                   results::kNumberType);
  AddStatisticsRow(results::kTotalSecondsCaption, decimal(platform::CurrentTime() - startTime),
                   results::kNumberType);
  if (workbook) {
    workbook->AddEmptyRow();
    statisticsUnsaved = true;
  }
  ShowEndScreen();
  return 0;
}

template <class T>
void IMApp<T>::WatchInstruction(IMDialogBase* container) {
  // However the container goes (a closer, a page that closes itself), F1
  // works again afterwards.
  container->ConnectClosing([this](const IMEvent&) {
    instructionRunning = false;
    return 0L;
  });
}

template <class T>
long IMApp<T>::BeginExercise() {
  instructionRunning = true;
  auto* instruction = new IMDialogBase(window);
  window->ConnectKeyDown(
      TrackControl<IMKeyboardEvent>(instruction, [this, instruction](const IMKeyboardEvent& e) {
        if (e.wParam != static_cast<uint32_t>(VK_ESCAPE)) return 0L;
        instruction->Close();
        instructionRunning = false;
        return 0L;
      }));
  WatchInstruction(instruction);
  instruction->ConnectClosing(boost::bind(&IMApp<T>::RunNextScreen, this));
  ShowInstruction(instruction);
  return 0;
}

template <class T>
long IMApp<T>::SetPupilName(const std::u16string& name) {
  pupilName = name;
  return 0;
}

template <class T>
long IMApp<T>::OpenScreen(const ScreenBuilder& builder) {
  auto* screen = new IMDialogBase(window);
  screen->SetFocus(true);
  if (builder) builder(screen);
  return 0;
}

template <class T>
void IMApp<T>::RewindSequence() {
  nextScreen = screens.empty() ? std::u16string() : screens.begin()->first;
  currentScreen = nullptr;
}

template <class T>
long IMApp<T>::Restart() {
  CloseExitPrompt();
  if (!currentScreen.IsSet()) return 1;
  // A screen that finished by itself is gone already; the pupil still asked
  // to start again.
  if (IMDialogBase* screen = currentScreen.Live()) screen->Close();
  RewindSequence();
  ShowStartScreen();
  return 0;
}

// --- Keys and the exit prompt ------------------------------------------------

template <class T>
long IMApp<T>::OnHelpKey(const IMKeyboardEvent& e) {
  if (helpKeyConnection.connected() && helpKeyBlock.blocking()) helpKeyBlock.unblock();
  if (instructionRunning || e.wParam != static_cast<uint32_t>(VK_F1)) return 0;
  ++extraInstructionCalls;
  auto* instruction = new IMDialogBase(window);
  helpKeyConnection.disconnect();
  helpKeyConnection = window->ConnectKeyDown(
      TrackControl<IMKeyboardEvent>(instruction, [this, instruction](const IMKeyboardEvent&) {
        instruction->Close();
        instructionRunning = false;
        return 0L;
      }));
  // This very F1 press must not reach the closer; the next key-down
  // unblocks it first thing, above.
  helpKeyBlock = boost::signals2::shared_connection_block(helpKeyConnection, true);
  instructionRunning = true;
  WatchInstruction(instruction);
  ShowInstruction(instruction);
  return 0;
}

template <class T>
long IMApp<T>::OnShellKey(const IMKeyboardEvent& e) {
  if (e.wParam == static_cast<uint32_t>(VK_F12)) ShowExitPrompt();
  return 0;
}

template <class T>
long IMApp<T>::OnCreditsKey(const IMKeyboardEvent& e) {
  const uint32_t key = e.wParam & 0xFFu;
  const bool letterI = key == 0x49u || key == 0x69u || key == 0xD8u || key == 0xF8u;
  const bool ctrl = (platform::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  if (!letterI || !ctrl || creditsOpen) return 0;
  // The pointer shows on the credits even where the screen below hides it;
  // as many hides afterwards put its display count back.
  int shows = 1;
  while (platform::ShowCursor(true) <= 1) ++shows;
  creditsOpen = true;
  const shell::CreditsParts credits = shell::BuildCredits(window);
  IMDialogBase* screen = credits.screen;
  credits.exit->ConnectClicked(boost::bind(&IMControl::Close, screen));
  screen->ConnectClosing([shows](const IMEvent&) {
    for (int i = 0; i < shows; ++i) platform::ShowCursor(false);
    creditsOpen = false;
    return 0L;
  });
  return 0;
}

template <class T>
long IMApp<T>::ShowExitPrompt() {
  if (exitPrompt) return 0;
  platform::ShowCursor(true);
  const shell::ExitPromptParts prompt = shell::BuildExitPrompt(window);
  exitPrompt = prompt.prompt;
  prompt.retry->ConnectClicked(boost::bind(&IMApp<T>::Restart, this));
  prompt.close->ConnectClicked(boost::bind(&IMControl::Close, window));
  prompt.cancel->ConnectClicked(boost::bind(&IMApp<T>::CloseExitPrompt, this));
  return 0;
}

template <class T>
long IMApp<T>::CloseExitPrompt() {
  if (!exitPrompt) return 0;
  exitPrompt->Hide();
  exitPrompt->Close();
  exitPrompt = nullptr;
  return 0;
}

template <class T>
long IMApp<T>::OnEndScreenEnter(const IMKeyboardEvent&) {
  return 0;
}

// --- Statistics ----------------------------------------------------------------

template <class T>
void IMApp<T>::OpenWorkbook(const std::u16string& pupil) {
  if (pupil.empty()) return;
  if (workbook) {
    if (statisticsUnsaved) SaveStatistics();
    workbook.reset();
  }
  workbook = std::make_unique<StatisticsWorkbook>(results::StatisticsFilePath(windowTitle), pupil);
  statisticsUnsaved = false;
  if (!saveOnClose.connected()) {
    saveOnClose = window->ConnectClosing([this](const IMEvent&) {
      SaveStatistics();
      return 0L;
    });
  }
}

template <class T>
void IMApp<T>::AddStatisticsRow(std::u16string_view caption, std::u16string_view value,
                                std::u16string_view type) {
  if (!workbook) return;
  workbook->AddRow(caption, value, type);
  statisticsUnsaved = true;
}

template <class T>
bool IMApp<T>::SaveStatistics() {
  if (!workbook || !workbook->Save()) return false;
  statisticsUnsaved = false;
  return true;
}

template <class T>
bool IMApp<T>::SaveStatisticsAs(const std::u16string& path) {
  return workbook && workbook->Save(path);
}

template <class T>
long IMApp<T>::OpenPrintDialog(IMDialogBase* screen) {
  results::OpenPrintDialog(screen, workbook.get(), [this](std::unique_ptr<platform::PrinterDC> dc) {
    PrintStatistics(std::move(dc));
  });
  return 0;
}

template <class T>
long IMApp<T>::OpenSaveAsDialog(IMDialogBase* screen) {
  results::OpenSaveAsDialog(
      screen, workbook.get(),
      boost::bind(&IMApp<T>::SaveStatisticsAs, this, boost::placeholders::_1));
  return 0;
}

template <class T>
void IMApp<T>::PrintStatistics(std::unique_ptr<platform::PrinterDC> dc) {
  results::PrintStatistics(workbook.get(), std::move(dc), exerciseNumber, exerciseTitle, pupilName);
}

// --- The screens -------------------------------------------------------------

template <class T>
long IMApp<T>::ShowStartScreen() {
  const shell::StartScreenParts parts = shell::BuildStartScreen(
      window, shell::ExerciseTexts{exerciseNumber, exerciseTitle, exerciseDescription},
      static_cast<bool>(optionsBuilder));
  IMDialogBase* screen = parts.screen;
  IMEditBar* nameField = parts.nameField;
  parts.start->ConnectClicked([this, screen, nameField](const IMMouseEvent&) {
    ConfirmStartScreen(screen, nameField);
    return 0L;
  });
  parts.exit->ConnectClicked(boost::bind(&IMControl::Close, window));
  screen->ConnectKeyMessage([this, screen, nameField](const IMKeyboardEvent& e) {
    return OnStartScreenEnter(e, screen, nameField);
  });
  if (parts.options) {
    ScreenBuilder options = optionsBuilder;
    parts.options->ConnectClicked([this, options](const IMMouseEvent&) {
      return OpenScreen(options);
    });
  }
  return 0;
}

template <class T>
long IMApp<T>::OnStartScreenEnter(const IMKeyboardEvent& e, IMDialogBase* screen,
                                  IMEditBar* nameField) {
  if (e.wParam == static_cast<uint32_t>(VK_RETURN)) ConfirmStartScreen(screen, nameField);
  return 0;
}

template <class T>
void IMApp<T>::ConfirmStartScreen(IMDialogBase* screen, IMEditBar* nameField) {
  // Read before the screen and its field go.
  const std::u16string name = nameField->GetText();
  OpenWorkbook(name);
  SetPupilName(name);
  BeginExercise();
  screen->Close();
}

template <class T>
long IMApp<T>::ShowEndScreen() {
  const shell::EndScreenParts parts = shell::BuildEndScreen(
      window, shell::EndScreenTexts{exerciseNumber, exerciseTitle, pupilName},
      workbook != nullptr);
  IMDialogBase* screen = parts.screen;
  // Without a workbook both stay grey and unconnected. The dialogs open in
  // the screen, so that whatever ends it (Retry) takes them along rather
  // than leaving them under the screens that follow.
  if (workbook) {
    parts.print->ConnectClicked(boost::bind(&IMApp<T>::OpenPrintDialog, this, screen));
    parts.saveAs->ConnectClicked(boost::bind(&IMApp<T>::OpenSaveAsDialog, this, screen));
  }
  parts.retry->ConnectClicked([this, screen](const IMMouseEvent&) {
    // The start screen first, so that no frame shows neither screen; and a
    // new run begins with the first screen again, timed from its own start.
    ShowStartScreen();
    RewindSequence();
    screen->Close();
    return 0L;
  });
  parts.close->ConnectClicked(boost::bind(&IMControl::Close, window));
  parts.exit->ConnectClicked(boost::bind(&IMControl::Close, window));
  screen->ConnectKeyMessage(boost::bind(&IMApp<T>::OnEndScreenEnter, this, boost::placeholders::_1));
  return 0;
}

template <class T>
void IMApp<T>::ShowReward(IMDialogBase* screen) {
  const shell::RewardParts reward =
      shell::BuildReward(window, 137, 100, shell::ChoosePraise(std::rand()));
  IMDialogBase* container = reward.container;
  // There from the start, so that a pupil who does not wait for the
  // cartoon can go on; the cartoon's end shows it again.
  shell::Picture* exit = container->CreatePicture(770, 10, u"ExitButton", 901);
  exit->SetRect(RECT{740, 10, 780, 50});
  exit->ConnectClicked(TrackControl<IMMouseEvent>(screen, [screen](const IMMouseEvent&) {
    return screen->Close();
  }));
  // The reward goes with the finished screen, however that closes: no
  // reward is left under the end screen, and a cartoon still running stops.
  screen->ConnectClosing(TrackControl<IMEvent>(container, [container](const IMEvent&) {
    return container->Close();
  }));
  shell::PlayReward(reward, [exit] { exit->Show(); });
}

template <class T>
void IMApp<T>::ShowRewardAt(int32_t x, int32_t y) {
  const shell::RewardParts reward =
      shell::BuildReward(window, x, y, shell::ChoosePraise(std::rand()));
  IMDialogBase* container = reward.container;
  // The screen current now: a later one is not this reward's to close.
  auto screen = std::make_shared<shell::ControlRef<IMDialogBase>>();
  *screen = currentScreen.Live();
  shell::PlayReward(reward, [container, screen] {
    container->Close();
    if (IMDialogBase* current = screen->Live()) current->Close();
  });
}

template <class T>
long IMApp<T>::ShowInstruction(IMDialogBase* container) {
  shell::ShowHelpPage(window, container);
  return 0;
}

template <class T>
long IMApp<T>::EndInstruction(IMDialogBase* container) {
  // Esc or F12 before the instruction's own end: its closing has begun and
  // cleared the flag. The closing speech would ask for the space bar over
  // the next screen, and the pictures would go with the container at once.
  if (!instructionRunning) return 0;
  shell::ShowInstructionEnd(window, container);
  // Only the first of the closers that see one key-down closes: the
  // repeated instruction's any-key closer may have closed it already.
  auto open = std::make_shared<shell::ControlRef<IMDialogBase>>();
  *open = container;
  window->ConnectKeyDown(
      TrackControl<IMKeyboardEvent>(container, [this, open](const IMKeyboardEvent& e) {
        IMDialogBase* live = open->Live();
        if (e.wParam != static_cast<uint32_t>(VK_SPACE) || !live) return 0L;
        live->Close();
        instructionRunning = false;
        return 0L;
      }));
  return 0;
}
