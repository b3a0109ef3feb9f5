/*
 * Runs the printer dialog as a small state machine driven by OnUpdate. The constructor starts a
 * spooler task for the printer list and a timer bound. OnUpdate takes the list or a print outcome
 * once a task brings it, and OnBoundPassed gives up on whichever is late. Every task start is
 * paired with StartBound and every result with StopBound. AbandonTasks drops both tasks on a
 * timeout, in Destroy and in the destructor. DefaultPrinterOfProfile cuts the printer's name out
 * of the profile's device entry.
 */
#include "app/results/endscreen/SelectPrinterDialog.h"

#include <boost/bind/bind.hpp>

#include <vector>

#include "app/results/endscreen/DialogFrame.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"

namespace {

// What the profile gives when it names no default printer.
constexpr char16_t kNoDefaultDevice[] = u",,,";
// The status line stands just under the list, whose rect ends at y 158.
constexpr int32_t kStatusX = 30;
constexpr int32_t kStatusY = 161;

}  // namespace

IMSelectPrinterDialog::IMSelectPrinterDialog(IMDialogBase* parent, platform::SpoolerTasks& tasks)
    : IMDialogBase(parent, kRect, 0), tasks(tasks) {
  background = results::AddDialogBackground(this);
  frameLines = results::AddDialogFrame(this);
  caption = new IMStaticPictureBase<IMTextView>(this, 0);
  // The colour first, so the characters are rendered once, in black.
  caption->SetTextColour(0xFF000000u);
  caption->SetText(u"Выберите принтер:");
  caption->SetRect(caption->GetSourceRect());
  caption->SetPosition(30, 38);

  printerList = new IMList(this);
  printerList->SetRect(RECT{30, 58, 330, 158});
  status = new IMStaticPictureBase<IMTextView>(this, 0);
  status->SetTextColour(0xFF000000u);

  printButton = results::AddDialogButton(this, 30, 179, u"PrintButton");
  closeButton = results::AddDialogButton(this, 221, 179, u"CloseButton");
  closeButton->ConnectClicked(boost::bind(&IMControl::Close, this));

  // Nothing to print on until the list is there.
  printButton->Disable();
  ShowStatus(kSearchingText);
  // The lambda captures nothing of the dialog, and its result reaches the dialog only through Take
  // in OnUpdate.
  listTask = tasks.Start<PrinterChoice>([] {
    PrinterChoice choice;
    choice.printers = platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL);
    const std::u16string device =
        platform::GetProfileStringW(u"windows", u"device", kNoDefaultDevice);
    // An entry equal to the fallback means no default printer, so defaultPrinter stays empty.
    if (device != kNoDefaultDevice) {
      choice.defaultPrinter = results::DefaultPrinterOfProfile(device);
    }
    return choice;
  });
  // The bound covers the listing: a list that has not come within kAnswerBoundMs becomes NoAnswer.
  StartBound();
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() {
  StopBound();
  AbandonTasks();
}

// The timer and the tasks are dropped before the base class tears the dialog down, because the
// timer's callback holds this.
void IMSelectPrinterDialog::Destroy() {
  StopBound();
  AbandonTasks();
  IMDialogBase::Destroy();
}

void IMSelectPrinterDialog::OnUpdate() {
  IMDialogBase::OnUpdate();
  if (listTask) {
    if (std::optional<PrinterChoice> choice = listTask->Take()) {
      // The task is reset at once, so a later update never takes the list a second time.
      listTask.reset();
      StopBound();
      state = State::Choosing;
      FillPrinterList(*choice);
      ShowStatus(u"");
      printButton->Enable();
    }
  }
  if (printTask) {
    if (std::optional<Outcome> outcome = printTask->Take()) {
      printTask.reset();
      StopBound();
      // A taken job closes the dialog and returns, so nothing else runs on the closed dialog.
      if (*outcome == Outcome::Taken) {
        Close();
        return;
      }
      // Failed and Stopped both end as NoAnswer, with Print enabled again so another printer can
      // be tried.
      state = State::NoAnswer;
      ShowStatus(kNoAnswerText);
      printButton->Enable();
    }
  }
}

void IMSelectPrinterDialog::FillPrinterList(const PrinterChoice& choice) {
  for (const platform::PrinterInfo2& printer : choice.printers) {
    IMList::Item* line = printerList->AddItem(printer.printerName);
    // An empty default selects nothing, even when a printer has an empty name.
    if (!choice.defaultPrinter.empty() && printer.printerName == choice.defaultPrinter) {
      printerList->Select(line);
    }
  }
  printerList->ScrollIntoView(printerList->selected);
}

std::u16string IMSelectPrinterDialog::ChosenPrinter() const {
  return printerList->TextOf(printerList->selected);
}

void IMSelectPrinterDialog::Print(results::PrintJob job) {
  const std::u16string printer = ChosenPrinter();
  // An empty choice, or a job already in flight, is ignored, so a second press cannot send the job
  // twice.
  if (printer.empty() || printTask) return;
  state = State::Printing;
  printButton->Disable();
  ShowStatus(u"");
  printTask = tasks.Start<Outcome>([printer, job = std::move(job)] {
    std::unique_ptr<platform::PrinterDC> dc = platform::CreateDCW(printer);
    if (!dc) {
      // Without a device context the outcome is Stopped when the task was asked to stop, and
      // Failed otherwise.
      return platform::CurrentSpoolerStop().stop_requested() ? Outcome::Stopped : Outcome::Failed;
    }
    const int jobId = job(dc.get());
    platform::DeleteDC(std::move(dc));
    // The server's job number is its word that it has the whole document:
    // the job is the server's from here on, queued behind the class's
    // other jobs maybe, and pressing Print again would print it twice.
    return jobId > 0 ? Outcome::Taken : Outcome::Failed;
  });
  StartBound();
}

void IMSelectPrinterDialog::ShowStatus(const std::u16string& text) {
  if (text.empty()) {
    status->Hide();
    return;
  }
  status->SetText(text);
  status->SetRect(status->GetSourceRect());
  status->SetPosition(kStatusX, kStatusY);
  status->Show();
  SetDirty(true);
}

void IMSelectPrinterDialog::StartBound() {
  // Any running bound is stopped first, so at most one timer belongs to the dialog.
  StopBound();
  IMWindow* root = GetWindow();
  // Without a window no timer is set, and the dialog then waits with no bound.
  if (!root) return;
  boundTimer = root->AddTimer(kAnswerBoundMs);
  root->ConnectTimer(boundTimer,
                     [this](const IMEvent&) { return OnBoundPassed(); });
}

void IMSelectPrinterDialog::StopBound() {
  if (boundTimer == 0) return;
  if (IMWindow* root = GetWindow()) root->RemoveTimer(boundTimer);
  boundTimer = 0;
}

long IMSelectPrinterDialog::OnBoundPassed() {
  StopBound();
  // In Choosing or NoAnswer nothing is awaited any more, so a late timer does nothing.
  if (state != State::Searching && state != State::Printing) return 0;
  // The job stays with the spooler, which may still print it later.
  AbandonTasks();
  state = State::NoAnswer;
  ShowStatus(kNoAnswerText);
  printButton->Enable();
  return 0;
}

void IMSelectPrinterDialog::AbandonTasks() {
  if (listTask) listTask->Abandon();
  if (printTask) printTask->Abandon();
  listTask.reset();
  printTask.reset();
}

namespace results {

std::u16string DefaultPrinterOfProfile(std::u16string_view device) {
  // For "Office, A,drv,LPT1:" the last comma is at 13 and the one before it at 9, which gives
  // "Office, A".
  const size_t port = device.rfind(u',');
  // A comma at index 0 is rejected here, because port - 1 would otherwise wrap around.
  if (port == std::u16string_view::npos || port == 0) return {};
  const size_t driver = device.rfind(u',', port - 1);
  // An entry with a single comma names no printer.
  if (driver == std::u16string_view::npos) return {};
  return std::u16string(device.substr(0, driver));
}

IMSelectPrinterDialog* OpenPrintDialog(IMDialogBase* screen, const StatisticsWorkbook* workbook,
                                       platform::SpoolerTasks& tasks,
                                       const MakePrintJobFn& makeJob) {
  if (!workbook) return nullptr;
  auto* dialog = new IMSelectPrinterDialog(screen, tasks);
  dialog->printButton->ConnectClicked([dialog, makeJob](const IMMouseEvent&) {
    // Without a printer there is nothing to wait for.
    if (dialog->ChosenPrinter().empty()) {
      dialog->Close();
    } else {
      // Without makeJob the job returns 0, so the outcome is Failed and the dialog shows "Принтер
      // не отвечает".
      dialog->Print(makeJob ? makeJob() : PrintJob([](platform::PrinterDC*) { return 0; }));
    }
    return 0L;
  });
  return dialog;
}

}  // namespace results
