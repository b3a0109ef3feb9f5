#pragma once
// A printer device context, as CreateDCW (Spooler.h) makes it.
//
// Device units are the printer's dots at its default resolution (300 dpi
// when the printer does not say), the same across and down; the origin is
// the top-left corner of the printable area of its default paper. The one
// font is the printer's default font, Liberation Sans at 12 points.
// TextOutW draws with the text's top-left corner at (x, y), in black.
//
// Pages are drawn into one PDF document of the paper's size; EndDoc hands
// that document to the printer's queue as one job titled with the
// document's name. Nothing reaches the spooler before EndDoc.
//
// A document goes StartDocW, then StartPage ... EndPage for each page, then
// EndDoc. Calls out of that order fail with SP_ERROR and change nothing;
// text drawn outside a page is not drawn. Not thread-safe: one thread uses
// a device context.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/platform/fonts/FontTypes.h"
#include "engine/platform/print/PrintTypes.h"

namespace platform {

class Font;
class SpoolerBackend;

namespace print {
class PdfDocument;
class PdfFace;
}  // namespace print

class PrinterDC {
  struct Key {};  // made only by CreateDCW

 public:
  // How the device context's units lie on the paper.
  struct Geometry {
    int32_t dotsPerInch = 0;
    int32_t paperWidth = 0, paperHeight = 0;  // the whole sheet
    int32_t printableWidth = 0, printableHeight = 0;
    int32_t offsetX = 0, offsetY = 0;          // of the printable area on the sheet
    double widthPoints = 0, heightPoints = 0;  // the sheet, for the PDF
    int32_t fontEm = 0;                        // the default font's em height
  };

  PrinterDC(Key, std::u16string device, std::shared_ptr<SpoolerBackend> spooler,
            const Geometry& geometry, std::unique_ptr<Font> font,
            std::unique_ptr<print::PdfFace> face);
  ~PrinterDC();
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;

  const std::u16string& DeviceName() const { return device_; }

  // One of the DeviceCap values; 0 for any other index.
  int GetDeviceCaps(int index) const;

  // The default font's metrics in device units.
  bool GetTextMetricsW(TextMetrics* metrics) const;
  // cx: the sum of the characters' advances; cy: the font's cell height.
  bool GetTextExtentPoint32W(std::u16string_view text, SIZE* size) const;
  // The same for 8-bit text in code page 1251, the system's ANSI page.
  bool GetTextExtentPoint32A(std::string_view text, SIZE* size) const;

  // Draws `text` on the current page, each character at the advance
  // GetTextExtentPoint32W measures. False outside a page.
  bool TextOutW(int32_t x, int32_t y, std::u16string_view text);
  // The same for 8-bit text in code page 1251.
  bool TextOutA(int32_t x, int32_t y, std::string_view text);

  // A positive document number, or SP_ERROR while a document is open.
  int StartDocW(const DocInfo& info);
  // > 0, or SP_ERROR without a document or while a page is open.
  int StartPage();
  // > 0, or SP_ERROR without an open page.
  int EndPage();
  // Ends the open page, if any, and spools the document: the spooler's job
  // id (> 0), or SP_ERROR when there is no document or the spooler refused
  // it (no such printer any more, a queue that takes no jobs, no server).
  // Either way the document is closed.
  int EndDoc();

 private:
  const int32_t& Advance(char16_t unit) const;

  std::u16string device_;
  std::shared_ptr<SpoolerBackend> spooler_;
  Geometry geometry_;
  std::unique_ptr<Font> font_;
  std::unique_ptr<print::PdfFace> face_;
  mutable std::unordered_map<char16_t, int32_t> advances_;

  std::unique_ptr<print::PdfDocument> document_;  // null outside a document
  std::u16string documentName_;
  bool pageOpen_ = false;

  friend std::unique_ptr<PrinterDC> CreateDCW(std::u16string_view device);
};

}  // namespace platform
