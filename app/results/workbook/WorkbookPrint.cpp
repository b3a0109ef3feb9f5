#include "app/results/workbook/WorkbookPrint.h"

#include <algorithm>
#include <cstdint>

#include "app/results/workbook/StatisticsWorkbook.h"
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

PrintJob StatisticsPrintJob(const StatisticsWorkbook* workbook, std::u16string_view exerciseNumber,
                            std::u16string_view exerciseTitle, std::u16string_view pupilName) {
  if (workbook == nullptr || !workbook->HasTable()) {
    return [](platform::PrinterDC*) { return 0; };
  }
  return [header = MakePrintHeader(exerciseNumber, exerciseTitle, pupilName),
          rows = workbook->Rows()](platform::PrinterDC* dc) {
    return dc != nullptr ? PrintRows(dc, header, rows) : 0;
  };
}

bool PrintStatistics(const StatisticsWorkbook* workbook, std::unique_ptr<platform::PrinterDC> dc,
                     std::u16string_view exerciseNumber, std::u16string_view exerciseTitle,
                     std::u16string_view pupilName) {
  if (workbook == nullptr) return false;
  const bool printed =
      StatisticsPrintJob(workbook, exerciseNumber, exerciseTitle, pupilName)(dc.get()) > 0;
  platform::DeleteDC(std::move(dc));
  return printed;
}

int PrintRows(platform::PrinterDC* dc, const PrintHeader& header,
              const std::vector<std::vector<std::u16string>>& rows) {
  platform::TextMetrics metrics;
  dc->GetTextMetricsW(&metrics);
  const int32_t lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  const int32_t margin = metrics.tmAveCharWidth;
  const int32_t halfPage = dc->GetDeviceCaps(platform::HORZRES) / 2;
  const int32_t pageHeight = dc->GetDeviceCaps(platform::VERTRES);

  if (dc->StartDocW({std::u16string(kPrintDocumentName)}) <= 0) return 0;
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
  return std::max(dc->EndDoc(), 0);
}

}  // namespace results

bool StatisticsWorkbook::Print(platform::PrinterDC* dc, const results::PrintHeader& header) const {
  if (dc == nullptr || table_ == nullptr) return false;
  return results::PrintRows(dc, header, Rows()) > 0;
}
