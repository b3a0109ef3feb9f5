#include "app/results/WorkbookPrint.h"

#include <algorithm>
#include <cstdint>

#include "app/results/StatisticsWorkbook.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/text/Cp1251.h"

namespace {

// How far right of a text `width` units wide the next one starts: at half
// the page, unless the text reaches past that, then one margin after it.
int32_t NextColumn(int32_t margin, int32_t halfPage, int32_t width) {
  return std::max(halfPage, margin + width);
}

}  // namespace

namespace results {

PrintHeader MakePrintHeader(std::u16string_view exerciseNumber, std::u16string_view exerciseTitle,
                            std::u16string_view pupilName) {
  return PrintHeader{{u"Номер ЦОР", std::u16string(exerciseNumber)},
                     {u"Название", std::u16string(exerciseTitle)},
                     {u"Ученик", std::u16string(pupilName)}};
}

bool PrintStatistics(const StatisticsWorkbook* workbook, std::unique_ptr<platform::PrinterDC> dc,
                     std::u16string_view exerciseNumber, std::u16string_view exerciseTitle,
                     std::u16string_view pupilName) {
  if (workbook == nullptr) return false;
  const bool printed =
      workbook->Print(dc.get(), MakePrintHeader(exerciseNumber, exerciseTitle, pupilName));
  platform::DeleteDC(std::move(dc));
  return printed;
}

}  // namespace results

bool StatisticsWorkbook::Print(platform::PrinterDC* dc, const results::PrintHeader& header) const {
  if (dc == nullptr || table_ == nullptr) return false;
  const std::vector<std::vector<std::u16string>> rows = Rows();

  platform::TextMetrics metrics;
  dc->GetTextMetricsW(&metrics);
  const int32_t lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  const int32_t margin = metrics.tmAveCharWidth;
  const int32_t halfPage = dc->GetDeviceCaps(platform::HORZRES) / 2;
  const int32_t pageHeight = dc->GetDeviceCaps(platform::VERTRES);

  if (dc->StartDocW({std::u16string(results::kPrintDocumentName)}) <= 0) return false;
  dc->StartPage();
  bool pageOpen = true;

  int32_t y = lineHeight;
  // The header is in UTF-16 and always on the first page.
  for (const auto& [caption, value] : header) {
    platform::SIZE extent;
    dc->TextOutW(margin, y, caption);
    dc->GetTextExtentPoint32W(caption, &extent);
    dc->TextOutW(margin + NextColumn(margin, halfPage, extent.cx), y, value);
    y += lineHeight;
  }
  y += lineHeight;

  // The rows go through the 8-bit code page, as the workbook stores them.
  // A page is started only for a row that has text, so that blank rows
  // after a page break never come out as a blank sheet.
  for (const std::vector<std::u16string>& row : rows) {
    if (!row.empty() && !pageOpen) {
      dc->StartPage();
      pageOpen = true;
    }
    int32_t x = margin;
    for (const std::u16string& cell : row) {
      const std::string text = platform::ToCp1251(cell);
      platform::SIZE extent;
      dc->TextOutA(x, y, text);
      dc->GetTextExtentPoint32A(text, &extent);
      x += NextColumn(margin, halfPage, extent.cx);
    }
    y += lineHeight;
    if (y + lineHeight >= pageHeight) {
      y = lineHeight;
      if (pageOpen) dc->EndPage();
      pageOpen = false;
    }
  }
  if (pageOpen) dc->EndPage();
  return dc->EndDoc() > 0;
}
