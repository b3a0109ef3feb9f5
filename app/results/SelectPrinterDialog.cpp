/*
 * Builds the printer dialog: the constructor lays out the frame, caption, list and buttons, then
 * fills the list from the local spooler and selects the printer the profile names as default.
 * GetPrinterDC turns the selected line's text into a device context. DefaultPrinterOfProfile
 * parses the profile's device entry. OpenPrintDialog hands the chosen context to the shell's print
 * function, or deletes it.
 */
#include "app/results/SelectPrinterDialog.h"

#include <boost/bind/bind.hpp>

#include <vector>

#include "app/results/DialogFrame.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"

namespace {

// What the profile gives when it names no default printer.
constexpr char16_t kNoDefaultDevice[] = u",,,";

}  // namespace

IMSelectPrinterDialog::IMSelectPrinterDialog(IMDialogBase* parent)
    : IMDialogBase(parent, kRect, 0) {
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
  FillPrinterList();

  printButton = results::AddDialogButton(this, 30, 179, u"PrintButton");
  closeButton = results::AddDialogButton(this, 221, 179, u"CloseButton");
  closeButton->ConnectClicked(boost::bind(&IMControl::Close, this));
}

IMSelectPrinterDialog::~IMSelectPrinterDialog() = default;

void IMSelectPrinterDialog::FillPrinterList() {
  const std::vector<platform::PrinterInfo2> printers =
      platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL);
  const std::u16string device =
      platform::GetProfileStringW(u"windows", u"device", kNoDefaultDevice);
  // The placeholder is caught here because parsing it would not give an empty name: in ",,," the
  // last comma is at 2 and the one before at 1, so the name would be ",".
  const std::u16string defaultPrinter =
      device == kNoDefaultDevice ? std::u16string() : results::DefaultPrinterOfProfile(device);
  for (const platform::PrinterInfo2& printer : printers) {
    IMList::Item* line = printerList->AddItem(printer.printerName);
    // An empty default never selects a line, even one whose name is empty.
    if (!defaultPrinter.empty() && printer.printerName == defaultPrinter) {
      printerList->Select(line);
    }
  }
}

std::unique_ptr<platform::PrinterDC> IMSelectPrinterDialog::GetPrinterDC() const {
  // With no selected line CreateDCW is never called.
  if (!printerList->selected) return nullptr;
  return platform::CreateDCW(printerList->selected->GetPlainText());
}

namespace results {

std::u16string DefaultPrinterOfProfile(std::u16string_view device) {
  // Example: "Room, 2,winspool,Ne00:" gives "Room, 2", the part before the last two commas; port 0
  // is refused so that port - 1 cannot wrap.
  const size_t port = device.rfind(u',');
  if (port == std::u16string_view::npos || port == 0) return {};
  const size_t driver = device.rfind(u',', port - 1);
  if (driver == std::u16string_view::npos) return {};
  return std::u16string(device.substr(0, driver));
}

IMSelectPrinterDialog* OpenPrintDialog(IMDialogBase* screen, const StatisticsWorkbook* workbook,
                                       const PrintStatisticsFn& print) {
  // Without a workbook no dialog is made.
  if (!workbook) return nullptr;
  auto* dialog = new IMSelectPrinterDialog(screen);
  // The printer is read when the button is pressed, before the dialog goes.
  dialog->printButton->ConnectClicked([dialog, print](const IMMouseEvent&) {
    std::unique_ptr<platform::PrinterDC> dc = dialog->GetPrinterDC();
    if (print) {
      print(std::move(dc));
    } else {
      // With no print function the context is still deleted.
      platform::DeleteDC(std::move(dc));
    }
    return 0L;
  });
  dialog->printButton->ConnectClicked(boost::bind(&IMControl::Close, dialog));
  return dialog;
}

}  // namespace results
