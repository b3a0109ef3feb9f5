#pragma once
// IMSelectPrinterDialog, the small dialog of the end screen that prints
// the statistics: the printers of this machine in a list, the default one
// chosen, a Print button and a Close button, inside a one-pixel black
// frame. It is not modal; the end screen behind it stays live.
//
// The print server may be slow or never answer, so the dialog asks it
// nothing on the window's thread: it opens at once saying "Поиск
// принтеров…" while a spooler task lists the printers, and Print hands the
// job to another task. The dialog closes as soon as the server has taken
// the job (it answers with the job's number); what becomes of the job
// after that is the server's, so a job queued behind others is never sent
// twice. A list or a job number that does not come within kAnswerBoundMs,
// or a job the server refuses, leaves one line, "Принтер не отвечает", and
// the dialog open for the pupil to close or to try another printer. A
// dialog that closes abandons its tasks; what they still bring is dropped.
//
// OpenPrintDialog wires its Print button to the shell's statistics.

#include <boost/function.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/results/workbook/WorkbookPrint.h"
#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/List.h"
#include "engine/gui/StaticPicture.h"
#include "engine/platform/print/PrintTypes.h"
#include "engine/platform/print/SpoolerTasks.h"
#include "engine/render/StateView.h"
#include "engine/render/TextView.h"
#include "engine/render/TextureView.h"

class StatisticsWorkbook;

class IMSelectPrinterDialog : public IMDialogBase {
 public:
  // Where the dialog stands in its full-screen parent.
  static constexpr RECT kRect{220, 125, 580, 375};
  // How long the dialog waits for the printers' list, or for the server to
  // take a job, before it says that the printer does not answer.
  static constexpr uint32_t kAnswerBoundMs = 15000;
  static constexpr char16_t kSearchingText[] = u"Поиск принтеров…";
  static constexpr char16_t kNoAnswerText[] = u"Принтер не отвечает";

  enum class State {
    Searching,  // the list is asked for
    Choosing,   // the list is there
    Printing,   // a job is on its way
    NoAnswer,   // the list or the job's number did not come, or the job was refused
  };

  // Builds the dialog in layer 0 of `parent`, the screen it belongs to
  // (created after the screen's own controls, so it lies above them; it
  // closes with that screen), and asks `tasks` for the printers; the list
  // fills, in the spooler's order with the default one chosen and in view,
  // on the update after they come. No print server or no printer gives an
  // empty list with nothing chosen. Its Close button closes it.
  IMSelectPrinterDialog(IMDialogBase* parent, platform::SpoolerTasks& tasks);
  // Abandons the tasks still running and stops the bound's timer.
  ~IMSelectPrinterDialog() override;
  void Destroy() override;
  // Takes what the tasks have brought.
  void OnUpdate() override;

  // The chosen printer's whole name; empty when no line is chosen.
  std::u16string ChosenPrinter() const;
  // Sends `job` to the chosen printer on a task and disables Print until
  // the server has taken it (the dialog then closes) or not (NoAnswer).
  void Print(results::PrintJob job);
  State GetState() const { return state; }

  IMStaticPictureBase<IMTextureView>* background = nullptr;
  IMButtonBase<IMStateView>* printButton = nullptr;
  IMButtonBase<IMStateView>* closeButton = nullptr;
  IMList* printerList = nullptr;
  // Left, top, bottom, right.
  std::array<IMStaticPictureBase<IMTextureView>*, 4> frameLines{};
  IMStaticPictureBase<IMTextView>* caption = nullptr;
  // Under the list: what the dialog waits for, or that nothing came.
  IMStaticPictureBase<IMTextView>* status = nullptr;

 private:
  // The printers and the default one's name, as the list task brings them.
  struct PrinterChoice {
    std::vector<platform::PrinterInfo2> printers;
    std::u16string defaultPrinter;
  };
  // What became of a job, as the print task brings it: taken by the
  // server (it gave the job's number), refused, or abandoned.
  enum class Outcome { Taken, Failed, Stopped };

  void FillPrinterList(const PrinterChoice& choice);
  void ShowStatus(const std::u16string& text);
  // Starts the bound's timer for what the dialog waits for now.
  void StartBound();
  void StopBound();
  long OnBoundPassed();
  void AbandonTasks();

  platform::SpoolerTasks& tasks;
  State state = State::Searching;
  std::shared_ptr<platform::SpoolerTask<PrinterChoice>> listTask;
  std::shared_ptr<platform::SpoolerTask<Outcome>> printTask;
  uint32_t boundTimer = 0;
};

namespace results {

// The name of the default printer in the spooler's profile entry
// "<printer>,<driver>,<port>"; empty when the entry names none. The driver
// and the port carry no commas, a queue's name may: the name is what
// stands before the last two.
std::u16string DefaultPrinterOfProfile(std::u16string_view device);

// Called on the window's thread when Print is pressed: the statistics as
// they are then, to be printed on the chosen printer.
using MakePrintJobFn = boost::function<PrintJob()>;

// The end screen's Print: without a workbook nothing, and null.
// Otherwise opens the dialog in `screen` (the end screen, which owns it),
// its spooler calls on `tasks`. Its Print button closes the dialog when no
// printer is chosen, and otherwise sends the job `makeJob` gives to the
// chosen printer (IMSelectPrinterDialog::Print).
IMSelectPrinterDialog* OpenPrintDialog(IMDialogBase* screen, const StatisticsWorkbook* workbook,
                                       platform::SpoolerTasks& tasks,
                                       const MakePrintJobFn& makeJob);

}  // namespace results
