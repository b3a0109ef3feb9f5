#pragma once
// The records of the printing service: what the spooler says of a printer,
// the paper a printer prints on by default, the name a document is spooled
// under, and the indices GetDeviceCaps answers.

#include <cstdint>
#include <string>

namespace platform {

// EnumPrintersW's flag for the printers of this machine: the queues of the
// print server the machine prints through.
constexpr uint32_t PRINTER_ENUM_LOCAL = 0x00000002;

// Bits of PrinterInfo2::attributes and ::status.
constexpr uint32_t PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr uint32_t PRINTER_STATUS_PAUSED = 0x00000001;

// One printer as EnumPrintersW lists it.
struct PrinterInfo2 {
  std::u16string printerName;  // the queue's name: what CreateDCW takes
  std::u16string driverName;   // make and model, as the server reports it
  std::u16string comment;      // the queue's description
  std::u16string location;
  uint32_t attributes = 0;  // PRINTER_ATTRIBUTE_DEFAULT for the default printer
  uint32_t status = 0;      // PRINTER_STATUS_PAUSED while the queue is stopped
};

// The paper a printer prints on when it is told nothing else, and how fine
// it prints. Lengths are hundredths of a millimetre; the margins are the
// strips the printer cannot print on. A resolution of 0 means the printer
// did not say.
struct PaperSetup {
  int32_t width = 21000;  // A4
  int32_t length = 29700;
  int32_t leftMargin = 0;
  int32_t rightMargin = 0;
  int32_t topMargin = 0;
  int32_t bottomMargin = 0;
  int32_t dotsPerInch = 0;
};

// The name a document is spooled under; it becomes the print job's title.
struct DocInfo {
  std::u16string docName;
};

// StartDocW, StartPage, EndPage and EndDoc report failure with this.
constexpr int SP_ERROR = -1;

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

// GetDeviceCaps indices. Device units are the printer's dots; the origin
// is the top-left corner of the printable area.
enum DeviceCap : int {
  HORZSIZE = 4,           // printable width, millimetres
  VERTSIZE = 6,           // printable height, millimetres
  HORZRES = 8,            // printable width, device units
  VERTRES = 10,           // printable height, device units
  LOGPIXELSX = 88,        // device units per inch across
  LOGPIXELSY = 90,        // device units per inch down
  PHYSICALWIDTH = 110,    // the whole sheet across, device units
  PHYSICALHEIGHT = 111,   // the whole sheet down, device units
  PHYSICALOFFSETX = 112,  // from the sheet's left edge to the printable area
  PHYSICALOFFSETY = 113,  // from the sheet's top edge to the printable area
};

}  // namespace platform
