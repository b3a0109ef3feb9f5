#pragma once
// IMSelectPrinterDialog, the small dialog of the end screen that prints
// the statistics: the printers of this machine in a list, the default one
// chosen, a Print button and a Close button, inside a one-pixel black
// frame. It is not modal; the end screen behind it stays live.
//
// The dialog itself only offers the choice. OpenPrintDialog wires its
// Print button to the shell's printing, then to closing the dialog.

#include <boost/function.hpp>

#include <array>
#include <memory>
#include <string>

#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/List.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/StateView.h"
#include "engine/render/TextView.h"
#include "engine/render/TextureView.h"

class StatisticsWorkbook;

namespace platform {
class PrinterDC;
}

class IMSelectPrinterDialog : public IMDialogBase {
 public:
  // Where the dialog stands in its full-screen parent.
  static constexpr RECT kRect{220, 125, 580, 375};

  // Builds the dialog in layer 0 of `parent`, the screen it belongs to
  // (created after the screen's own controls, so it lies above them; it
  // closes with that screen), and fills the list from the spooler, in its
  // order, with the default printer chosen. No print server or no printer
  // gives an empty list with nothing chosen. Its Close button closes it.
  explicit IMSelectPrinterDialog(IMDialogBase* parent);
  ~IMSelectPrinterDialog() override;

  // A device context for the chosen printer; null when no line is chosen
  // or the printer is gone (CreateDCW).
  std::unique_ptr<platform::PrinterDC> GetPrinterDC() const;

  IMStaticPictureBase<IMTextureView>* background = nullptr;
  IMButtonBase<IMStateView>* printButton = nullptr;
  IMButtonBase<IMStateView>* closeButton = nullptr;
  IMList* printerList = nullptr;
  // Left, top, bottom, right.
  std::array<IMStaticPictureBase<IMTextureView>*, 4> frameLines{};
  IMStaticPictureBase<IMTextView>* caption = nullptr;

 private:
  void FillPrinterList();
};

namespace results {

// The name of the default printer in the spooler's profile entry
// "<printer>,<driver>,<port>"; empty when the entry names none. The driver
// and the port carry no commas, a queue's name may: the name is what
// stands before the last two.
std::u16string DefaultPrinterOfProfile(std::u16string_view device);

// Prints the statistics on the device context and deletes it; the shell's
// PrintStatistics. A null device context prints nothing.
using PrintStatisticsFn = boost::function<void(std::unique_ptr<platform::PrinterDC> dc)>;

// The end screen's Print: without a workbook nothing, and null.
// Otherwise opens the dialog in `screen` (the end screen, which owns it);
// its Print button calls `print` with the chosen printer's device context
// (null when none is chosen) and then closes the dialog, whatever became
// of the job.
IMSelectPrinterDialog* OpenPrintDialog(IMDialogBase* screen, const StatisticsWorkbook* workbook,
                                       const PrintStatisticsFn& print);

}  // namespace results
