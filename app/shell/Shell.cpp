// The shell around every exercise: its window, the sequence of screens, the
// global keys, the statistics and the series' own screens.
//
// Sections, in the order of the header:
//   The object's life         Open, TearDown
//   The sequence of screens   RegisterScreen, RunNextScreen, BeginExercise, Restart
//   Keys and the exit prompt  OnHelpKey, OnShellKey, OnCreditsKey, ShowExitPrompt
//   Statistics                OpenWorkbook, AddStatisticsRow, SaveStatistics, printing
//   The screens               start screen, end screen, reward, instruction

#include "app/shell/Shell.h"

#include <boost/bind/bind.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/pieces/DecimalText.h"
#include "app/results/endscreen/EndScreen.h"
#include "app/results/endscreen/SaveAsDialog.h"
#include "app/results/endscreen/SelectPrinterDialog.h"
#include "app/results/records/StatisticsLocation.h"
#include "app/results/workbook/LocalTimeText.h"
#include "app/results/workbook/PupilNames.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/WorkbookPrint.h"
#include "app/shell/Credits.h"
#include "app/shell/ExitPrompt.h"
#include "app/shell/HelpPage.h"
#include "app/shell/Icon.h"
#include "app/shell/InstructionEnd.h"
#include "app/shell/Pointer.h"
#include "app/shell/Reward.h"
#include "app/shell/StartScreen.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/text/Utf.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/platform/window/Window.h"

// --- The object's life ------------------------------------------------------

IMAppShell::~IMAppShell() = default;

void IMAppShell::Open(const std::u16string& title, bool windowed) {
  using boost::placeholders::_1;
  window = CreateMainWindow(title, RECT{0, 0, 800, 600}, windowed);
  shell::SetProgramIcon();
  window->ConnectKeyDown([this](const IMKeyboardEvent&) { return ++keyDowns, 0L; });
  window->ConnectKeyDown(boost::bind(&IMAppShell::OnHelpKey, this, _1));
  window->ConnectKeyDown(boost::bind(&IMAppShell::OnShellKey, this, _1));
  window->ConnectKeyDown(boost::bind(&IMAppShell::OnCreditsKey, this, _1));
  windowTitle = title;
  // Now, so that runs an earlier start left in the outbox go at once.
  Statistics();
  RegisterScreens();
  std::srand(static_cast<unsigned>(platform::CurrentTime()));
}

void IMAppShell::TearDown() {
  // Before the window: a task that ends wakes the window's queue.
  printTasks.Stop();
  delete window;
  window = nullptr;
  // The window may have been closed by the system, which does not emit
  // its Closing: the rows of the run are recorded all the same, and the
  // delivery gets a moment, never more (the outbox keeps what it misses).
  if (statistics) statistics->Finish(results::StatisticsSession::kCloseWait);
  statistics.reset();
}

// --- The sequence of screens ---------------------------------------------------

void IMAppShell::SetExerciseInfo(std::u16string number, std::u16string title,
                                 std::u16string description) {
  exerciseNumber = std::move(number);
  exerciseTitle = std::move(title);
  exerciseDescription = std::move(description);
}

void IMAppShell::RegisterScreen(const std::u16string& name, const ScreenBuilder& builder) {
  if (name.empty()) return;
  screens.emplace(name, builder);
  if (nextScreen.empty()) nextScreen = name;
}

long IMAppShell::RunNextScreen() {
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
    screen->ConnectClosing(boost::bind(&IMAppShell::RunNextScreen, this));
    const auto following = std::next(entry);
    nextScreen = following == screens.end() ? std::u16string() : following->first;
    entry->second(screen);
    return 0;
  }
  // Every screen has run.
  lastRun = RunFigures{startTime, extraInstructionCalls, platform::CurrentTime() - startTime};
  AddStatisticsRow(results::kExtraInstructionCallsCaption, DecimalText(lastRun.extraCalls),
                   results::kNumberType);
  AddStatisticsRow(results::kTotalSecondsCaption, DecimalText(lastRun.seconds),
                   results::kNumberType);
  if (Workbook()) {
    statistics->AddEmptyRow();
    // Now, not only when the program closes: a machine switched off at the
    // bell while the end screen is up loses nothing.
    SaveStatistics();
  }
  ShowEndScreen();
  return 0;
}

bool IMAppShell::IsInstructionRunning() const {
  const IMDialogBase* open = instruction.container.Live();
  return open && !open->IsClosing();
}

IMDialogBase* IMAppShell::OpenInstruction(InstructionCloser closer) {
  auto* container = new IMDialogBase(window);
  instruction.container = container;
  instruction.closer = closer;
  instruction.openingKeyDown = keyDowns;
  instruction.ended = false;
  // However the container goes (its closer, a page that closes itself,
  // the exit prompt's Close), the closer goes with it and F1 works again.
  window->ConnectKeyDown(TrackControl<IMKeyboardEvent>(
      container, boost::bind(&IMAppShell::CloseInstructionOnKey, this, boost::placeholders::_1)));
  return container;
}

long IMAppShell::CloseInstructionOnKey(const IMKeyboardEvent& e) {
  IMDialogBase* open = instruction.container.Live();
  if (!open || open->IsClosing()) return 0;
  const uint32_t key = e.wParam;
  bool closes = false;
  switch (instruction.closer) {
    case InstructionCloser::Escape:
      closes = key == static_cast<uint32_t>(VK_ESCAPE);
      break;
    case InstructionCloser::AnyKey:
      // Not the F1 press that opened it, which reaches this slot too.
      closes = keyDowns != instruction.openingKeyDown;
      break;
  }
  if (instruction.ended && key == static_cast<uint32_t>(VK_SPACE)) closes = true;
  if (closes) open->Close();
  return 0;
}

void IMAppShell::TakeKeysWhileOpen(IMDialogBase* overlay) {
  // A key that opened this overlay as another closed (F1 twice) finds no
  // screen with the focus; the one below both is still the one to give
  // the keyboard back to.
  // The end of the focus chain (the name field, not only its screen):
  // giving it the focus again gives it to every container above it.
  IMControl* focused = window->GetFocusedChild();
  while (auto* container = dynamic_cast<IMDialogBase*>(focused)) {
    if (!container->GetFocusedChild()) break;
    focused = container->GetFocusedChild();
  }
  if (focused) keysBelowOverlay = focused;
  overlay->SetFocus(true);
  overlay->ConnectClosing([this](const IMEvent&) {
    // Connected while the closing key-down is emitted, so they first hear
    // what comes after it: the closing key's release, or (the overlay
    // closed by itself) the next key pressed. A key that opened another
    // overlay meanwhile keeps the focus there.
    auto giveBack = std::make_shared<std::pair<boost::signals2::connection,
                                               boost::signals2::connection>>();
    const auto slot = [this, giveBack](const IMKeyboardEvent&) {
      IMControl* below = keysBelowOverlay.Live();
      if (below && !window->GetFocusedChild()) below->SetFocus(true);
      giveBack->first.disconnect();
      giveBack->second.disconnect();
      return 0L;
    };
    giveBack->first = window->ConnectKeyDown(slot);
    giveBack->second = window->ConnectKeyUp(slot);
    return 0L;
  });
}

long IMAppShell::BeginExercise() {
  IMDialogBase* container = OpenInstruction(InstructionCloser::Escape);
  container->ConnectClosing(boost::bind(&IMAppShell::RunNextScreen, this));
  ShowInstruction(container);
  return 0;
}

long IMAppShell::SetPupilName(const std::u16string& name) {
  pupilName = name;
  return 0;
}

long IMAppShell::OpenScreen(const ScreenBuilder& builder) {
  auto* screen = new IMDialogBase(window);
  screen->SetFocus(true);
  if (builder) builder(screen);
  return 0;
}

void IMAppShell::RewindSequence() {
  nextScreen = screens.empty() ? std::u16string() : screens.begin()->first;
  currentScreen = nullptr;
}

long IMAppShell::Restart() {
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

long IMAppShell::OnHelpKey(const IMKeyboardEvent& e) {
  if (IsInstructionRunning() || e.wParam != static_cast<uint32_t>(VK_F1)) return 0;
  ++extraInstructionCalls;
  IMDialogBase* container = OpenInstruction(InstructionCloser::AnyKey);
  // Over the start screen the Space or Enter that closes it must not type
  // into the name field or start the exercise.
  TakeKeysWhileOpen(container);
  ShowInstruction(container);
  return 0;
}

long IMAppShell::OnShellKey(const IMKeyboardEvent& e) {
  if (e.wParam == static_cast<uint32_t>(VK_F12)) ShowExitPrompt();
  return 0;
}

long IMAppShell::OnCreditsKey(const IMKeyboardEvent& e) {
  const uint32_t key = e.wParam & 0xFFu;
  const bool letterI = key == 0x49u || key == 0x69u || key == 0xD8u || key == 0xF8u;
  const bool ctrl = (platform::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  if (!letterI || !ctrl || credits.Live()) return 0;
  const shell::CreditsParts parts = shell::BuildCredits(window);
  credits = parts.screen;
  // The pointer shows on the credits even where the screen below hides it.
  shell::ShowPointerWhileOpen(parts.screen, 2);
  parts.exit->ConnectClicked(boost::bind(&IMControl::Close, parts.screen));
  return 0;
}

long IMAppShell::ShowExitPrompt() {
  if (exitPrompt.Live()) return 0;
  const shell::ExitPromptParts prompt = shell::BuildExitPrompt(window);
  exitPrompt = prompt.prompt;
  // Over the game too, whose brush stands for the pointer there; Cancel
  // gives the game its hidden pointer back.
  shell::ShowPointerWhileOpen(prompt.prompt);
  prompt.retry->ConnectClicked(boost::bind(&IMAppShell::Restart, this));
  prompt.close->ConnectClicked(boost::bind(&IMControl::Close, window));
  prompt.cancel->ConnectClicked(boost::bind(&IMAppShell::CloseExitPrompt, this));
  return 0;
}

long IMAppShell::CloseExitPrompt() {
  IMDialogBase* prompt = exitPrompt.Live();
  if (!prompt) return 0;
  prompt->Hide();
  prompt->Close();
  return 0;
}

long IMAppShell::OnEndScreenEnter(const IMKeyboardEvent&) { return 0; }

// --- Statistics ----------------------------------------------------------------

results::StatisticsSession& IMAppShell::Statistics() {
  if (!statistics) {
    statistics = std::make_unique<results::StatisticsSession>(
        windowTitle, results::StatisticsSession::PlacesOfThisUser(),
        [] { platform::PostMessageW(WM_NULL, 0, 0); },
        &results::StatisticsSession::ChooseThisUsersFolder);
  }
  return *statistics;
}

void IMAppShell::OpenWorkbook(const std::u16string& pupil) {
  Statistics().Open(pupil);
  if (Workbook() && !saveOnClose.connected()) {
    saveOnClose = window->ConnectClosing([this](const IMEvent&) {
      SaveStatistics();
      return 0L;
    });
  }
}

void IMAppShell::AddStatisticsRow(std::u16string_view caption, std::u16string_view value,
                                  std::u16string_view type) {
  if (statistics) statistics->AddRow(caption, value, type);
}

bool IMAppShell::SaveStatistics() { return statistics && statistics->Record(); }

bool IMAppShell::SaveStatisticsAs(const std::u16string& path) {
  // The session compares the path with the workbook's own as written: the
  // own one lies in the class's folder, which this thread never asks.
  return Workbook() && statistics->SaveAs(path);
}

void IMAppShell::WhenPupilSheetReady(IMDialogBase* screen, shell::TextPicture* status,
                                     const std::shared_ptr<SheetWait>& wait,
                                     std::function<void()> action) {
  wait->action = std::move(action);
  GoOnWithPupilSheet(status, wait);
  if (!wait->action || wait->timer != 0) return;
  shell::ShowSheetStatus(status, shell::kEarlierRunsLoadingText);
  wait->timer = window->AddTimer(
      static_cast<uint32_t>(results::StatisticsSession::kEarlierRunsWait.count()));
  window->ConnectTimer(wait->timer, TrackControl<IMEvent>(screen, [this, status, wait](const IMEvent&) {
                         if (statistics) statistics->GiveUpOnEarlierRuns();
                         GoOnWithPupilSheet(status, wait);
                         return 0L;
                       }));
}

void IMAppShell::GoOnWithPupilSheet(shell::TextPicture* status, const std::shared_ptr<SheetWait>& wait) {
  if (!wait->action || !statistics) return;
  const results::StatisticsSession::SheetState state = statistics->UpdatePupilSheet();
  if (state == results::StatisticsSession::SheetState::kLoading) return;
  window->RemoveTimer(std::exchange(wait->timer, 0));
  shell::ShowSheetStatus(status, state == results::StatisticsSession::SheetState::kComplete
                                     ? std::u16string()
                                     : std::u16string(shell::kEarlierRunsUnreadText));
  std::exchange(wait->action, nullptr)();
}

long IMAppShell::OpenPrintDialog(IMDialogBase* screen) {
  results::OpenPrintDialog(screen, Workbook(), printTasks, [this] {
    return results::StatisticsPrintJob(Workbook(), exerciseNumber, exerciseTitle, pupilName);
  });
  return 0;
}

long IMAppShell::OpenSaveAsDialog(IMDialogBase* screen) {
  results::OpenSaveAsDialog(
      screen, Workbook(),
      boost::bind(&IMAppShell::SaveStatisticsAs, this, boost::placeholders::_1));
  return 0;
}

// --- The screens -------------------------------------------------------------

long IMAppShell::ShowStartScreen() {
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
    parts.options->ConnectClicked(
        [this, options](const IMMouseEvent&) { return OpenScreen(options); });
  }
  return 0;
}

long IMAppShell::OnStartScreenEnter(const IMKeyboardEvent& e, IMDialogBase* screen,
                                    IMEditBar* nameField) {
  // A release alone is the rest of an Enter that closed the help over the
  // screen, not a confirmation.
  if (e.wParam == static_cast<uint32_t>(VK_RETURN) && !e.Is(WM_KEYUP)) {
    ConfirmStartScreen(screen, nameField);
  }
  return 0;
}

void IMAppShell::ConfirmStartScreen(IMDialogBase* screen, IMEditBar* nameField) {
  // Read before the screen and its field go.
  const std::u16string name = nameField->GetText();
  OpenWorkbook(name);
  SetPupilName(name);
  BeginExercise();
  screen->Close();
}

long IMAppShell::ShowEndScreen() {
  const std::u16string figures = results::FormatStartTime(lastRun.startTime) +
                                 u"  ·  вызовов инструкции: " + DecimalText(lastRun.extraCalls) +
                                 u"  ·  " + DecimalText(lastRun.seconds) + u" с";
  const shell::EndScreenParts parts = shell::BuildEndScreen(
      window,
      shell::EndScreenTexts{exerciseNumber, exerciseTitle, pupilName, figures,
                            Workbook() ? statistics->LastRunPlaceLine() : std::u16string()},
      Workbook() != nullptr);
  IMDialogBase* screen = parts.screen;
  // Without a workbook both stay grey and unconnected. The dialogs open in
  // the screen, so that whatever ends it (Retry) takes them along rather
  // than leaving them under the screens that follow.
  if (Workbook()) {
    // The delivery runs on a thread of its own; the line follows it, and
    // Print or Save As waiting for the earlier runs go on once they come.
    auto shown = std::make_shared<std::u16string>(statistics->LastRunPlaceLine());
    auto wait = std::make_shared<SheetWait>();
    shell::TextPicture* status = parts.sheetStatus;
    screen->ConnectUpdated([this, label = parts.runPlace, shown, status, wait](const IMEvent&) {
      std::u16string line = statistics ? statistics->LastRunPlaceLine() : *shown;
      if (line != *shown) {
        shell::ShowRunPlace(label, line);
        *shown = std::move(line);
      }
      GoOnWithPupilSheet(status, wait);
      return 0L;
    });
    screen->ConnectClosing([this, wait](const IMEvent&) {
      if (window) window->RemoveTimer(std::exchange(wait->timer, 0));
      wait->action = nullptr;
      return 0L;
    });
    parts.print->ConnectClicked([this, screen, status, wait](const IMMouseEvent&) {
      WhenPupilSheetReady(screen, status, wait, [this, screen] { OpenPrintDialog(screen); });
      return 0L;
    });
    parts.saveAs->ConnectClicked([this, screen, status, wait](const IMMouseEvent&) {
      WhenPupilSheetReady(screen, status, wait, [this, screen] { OpenSaveAsDialog(screen); });
      return 0L;
    });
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
  screen->ConnectKeyMessage(
      boost::bind(&IMAppShell::OnEndScreenEnter, this, boost::placeholders::_1));
  return 0;
}

void IMAppShell::ShowReward(IMDialogBase* screen) {
  const shell::RewardParts reward =
      shell::BuildReward(window, 137, 100, shell::ChoosePraise(std::rand()));
  IMDialogBase* container = reward.container;
  // There from the start, so that a pupil who does not wait for the
  // cartoon can go on; the cartoon's end shows it again.
  shell::Picture* exit = container->CreatePicture(770, 10, u"ExitButton", 901);
  exit->SetRect(RECT{740, 10, 780, 50});
  exit->ConnectClicked(TrackControl<IMMouseEvent>(
      screen, [screen](const IMMouseEvent&) { return screen->Close(); }));
  // The reward goes with the finished screen, however that closes: no
  // reward is left under the end screen, and a cartoon still running stops.
  screen->ConnectClosing(
      TrackControl<IMEvent>(container, [container](const IMEvent&) { return container->Close(); }));
  shell::PlayReward(reward, [exit] { exit->Show(); });
}

void IMAppShell::ShowRewardAt(int32_t x, int32_t y) {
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

long IMAppShell::ShowInstruction(IMDialogBase* container) {
  shell::ShowHelpPage(window, container);
  return 0;
}

long IMAppShell::EndInstruction(IMDialogBase* container) {
  // Esc or F12 before the instruction's own end: its closing has begun.
  // The closing speech would ask for the space bar over the next screen,
  // and the pictures would go with the container at once.
  if (container->IsClosing()) return 0;
  shell::ShowInstructionEnd(window, container);
  if (container == instruction.container.Live()) instruction.ended = true;
  return 0;
}
