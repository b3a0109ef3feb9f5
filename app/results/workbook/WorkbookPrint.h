#pragma once
// Printing the statistics: the header that names the exercise and the
// pupil above the pupil's rows, and the shell's print step that hands the
// workbook a printer and deletes the printer's device context afterwards.
// StatisticsWorkbook::Print lays out the page.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class StatisticsWorkbook;

namespace platform {
class PrinterDC;
}

namespace results {

// The document name the spooler shows for the printed statistics.
inline constexpr std::u16string_view kPrintDocumentName = u"Print1: Printing";

// Caption to value, printed in the order of the captions' code units.
using PrintHeader = std::map<std::u16string, std::u16string>;

// "Название" the exercise's title, "Номер ЦОР" its number, "Ученик" the
// pupil's name.
PrintHeader MakePrintHeader(std::u16string_view exerciseNumber, std::u16string_view exerciseTitle,
                            std::u16string_view pupilName);

// Prints one document on the device context it is given and returns the
// spooler's job id, or 0 when nothing reached the spooler. It owns copies
// of what it prints, so it may run on another thread than the one that
// made it, after the workbook has changed or gone.
using PrintJob = std::function<int(platform::PrinterDC* dc)>;

// The statistics as they are now, with the header above, as a job for any
// printer. Without a workbook, or when its worksheet has no table, the job
// prints nothing.
PrintJob StatisticsPrintJob(const StatisticsWorkbook* workbook, std::u16string_view exerciseNumber,
                            std::u16string_view exerciseTitle, std::u16string_view pupilName);

// Lays out the statistics (StatisticsWorkbook::Print) on `dc`, which is
// not null, and returns the spooler's job id, or 0 when the document was
// not started or not spooled.
int PrintRows(platform::PrinterDC* dc, const PrintHeader& header,
              const std::vector<std::vector<std::u16string>>& rows);

// Nothing without a workbook; otherwise prints it on `dc` (which may be
// null: nothing is printed then) with the header above, and deletes the
// device context. True when the document reached the spooler.
bool PrintStatistics(const StatisticsWorkbook* workbook, std::unique_ptr<platform::PrinterDC> dc,
                     std::u16string_view exerciseNumber, std::u16string_view exerciseTitle,
                     std::u16string_view pupilName);

}  // namespace results
