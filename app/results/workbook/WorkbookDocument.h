#pragma once
// The pieces of the statistics workbook's document that both the pupil's
// workbook (StatisticsWorkbook) and the class's view (WorkbookView) build:
// the pupils' worksheets, their rows, the text conversion, and the writing
// of the whole document as XML.

#include <string>
#include <string_view>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

#include "app/results/records/RunRecord.h"
#include "app/results/workbook/XercesPtr.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace results {

// Text as the workbook stores it: through code page 1251, and with every
// control character (which XML 1.0 cannot carry, or which it would turn into
// a space in a name and so lose the sheet) shown as "?" too.
std::u16string ForWorkbook(std::u16string_view text);

// A new document of the built-in template, with no worksheet.
XercesPtr<xercesc::DOMDocument> LoadTemplate();

// The pupil's worksheet among the root's own children, or null; `name` as
// typed. The one place where a typed name is matched to a sheet.
xercesc::DOMElement* FindPupilWorksheet(xercesc::DOMDocument& document, std::u16string_view name);
// Appends the pupil's worksheet with its table and columns to the root.
xercesc::DOMElement* AppendPupilWorksheet(xercesc::DOMDocument& document,
                                          std::u16string_view name);
// The same under `sheetName` exactly, which the caller chose (SheetNameFor
// or PupilSheetIndex::NameForNewSheet).
xercesc::DOMElement* AppendWorksheetNamed(xercesc::DOMDocument& document,
                                          std::u16string_view sheetName);
// The first Table below `worksheet`, or null.
xercesc::DOMElement* FindTable(xercesc::DOMElement* worksheet);
// The worksheet's table, made when it has none.
xercesc::DOMElement* TableOf(xercesc::DOMElement* worksheet);
// Appends a row to `table`: no cells for an empty row, else one Cell with
// its Data of the cell's type and text each, through ForWorkbook.
xercesc::DOMElement* AppendRow(xercesc::DOMElement* table, const RunRecord::Row& row);
// The record's rows in its pupil's worksheet, which is made when missing.
void AppendRecord(xercesc::DOMDocument& document, const RunRecord& record);

// The cells' texts of every Row below `top`, in document order; an empty
// row has none.
std::vector<std::vector<std::u16string>> RowTextsBelow(const xercesc::DOMElement* top);
// The types and texts of the cells of `row`.
RunRecord::Row CellsOf(const xercesc::DOMElement* row);
// The rows below `top` with their cells' types and texts.
std::vector<RunRecord::Row> RowsBelow(const xercesc::DOMElement* top);
// The names of the root's Worksheet children, in document order, with the
// elements.
struct Worksheets {
  std::vector<xercesc::DOMElement*> elements;
  std::vector<std::u16string> names;
};
Worksheets WorksheetsOf(xercesc::DOMDocument& document);

// The document as UTF-8 XML with a declaration and no reformatting, after
// MendWorkbookForReaders; false when the library refuses it.
bool SerializeWorkbook(xercesc::DOMDocument* document, std::string& bytes);

}  // namespace results
