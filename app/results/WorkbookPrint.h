#pragma once
// Printing the statistics: the header that names the exercise and the
// pupil above the pupil's rows, and the shell's print step that hands the
// workbook a printer and deletes the printer's device context afterwards.
// StatisticsWorkbook::Print lays out the page.

#include <map>
#include <memory>
#include <string>
#include <string_view>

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

// Nothing without a workbook; otherwise prints it on `dc` (which may be
// null: nothing is printed then) with the header above, and deletes the
// device context. True when the document reached the spooler.
bool PrintStatistics(const StatisticsWorkbook* workbook, std::unique_ptr<platform::PrinterDC> dc,
                     std::u16string_view exerciseNumber, std::u16string_view exerciseTitle,
                     std::u16string_view pupilName);

}  // namespace results
