#pragma once
// The teacher's copy of a class's statistics, built from the run records
// alone (RecordsFolder.h): a first sheet "Класс" with one row per pupil
// (number of runs, first and last run, the last run's length, the median
// length, the extra calls of the instruction in all runs), then one sheet
// per pupil with the rows of every run, as the program's own workbook has
// them.

#include <filesystem>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "app/results/XercesPtr.h"

namespace results {

inline constexpr char16_t kClassSheetName[] = u"Класс";

struct ClassWorkbook {
  XercesPtr<xercesc::DOMDocument> document;
  std::size_t runs = 0;  // records in it
  // One line per file in the records folder that was skipped, and why.
  std::vector<std::string> skipped;
  // Why the records folder could not be listed, or empty.
  std::string problem;
};

// Builds the workbook from the records of `exercise` in `records`. Needs a
// session of the XML library. A missing records folder gives a workbook
// with only the class sheet and its headings.
ClassWorkbook BuildClassWorkbook(const std::filesystem::path& records, std::u16string_view exercise);

}  // namespace results
