#include "app/results/workbook/WorkbookDocument.h"

#include <cassert>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "app/results/workbook/PupilNames.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/WorkbookReader.h"
#include "app/results/workbook/WorkbookRepair.h"
#include "app/results/workbook/WorkbookTemplate.h"
#include "engine/platform/text/Cp1251.h"

namespace results {

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

bool HasName(const DOMNode* node, std::u16string_view name) {
  return node->getNodeType() == DOMNode::ELEMENT_NODE &&
         std::u16string_view(static_cast<const DOMElement*>(node)->getTagName()) == name;
}

// The node after `node` in document order among the nodes below `top`, or
// null after the last. Walking the tree this way, rather than through the
// library's live node lists, keeps a long table at one pass.
const DOMNode* NextBelow(const DOMNode* node, const DOMNode* top) {
  if (node->getFirstChild() != nullptr) return node->getFirstChild();
  while (node != top && node->getNextSibling() == nullptr) node = node->getParentNode();
  return node == top ? nullptr : node->getNextSibling();
}

template <typename Visit>
void ForEachElementBelow(const DOMNode* top, std::u16string_view name, Visit&& visit) {
  for (const DOMNode* node = top->getFirstChild(); node != nullptr; node = NextBelow(node, top)) {
    if (HasName(node, name)) visit(static_cast<const DOMElement*>(node));
  }
}

// Qualified names without namespace processing: the root's declarations
// give the prefixes their meaning when a spreadsheet program reads them.
DOMElement* AppendElement(DOMElement* parent, const char16_t* name) {
  DOMElement* element = parent->getOwnerDocument()->createElement(name);
  parent->appendChild(element);
  return element;
}

// Collects the serializer's output in memory, so that the file is written
// in one piece and only once the whole document is known to be writable.
class StringTarget final : public xercesc::XMLFormatTarget {
 public:
  void writeChars(const XMLByte* const bytes, const XMLSize_t count,
                  xercesc::XMLFormatter* const) override {
    text_.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

}  // namespace

std::u16string ForWorkbook(std::u16string_view text) {
  std::u16string filtered = platform::FilterCp1251(text);
  for (char16_t& unit : filtered) {
    if (unit < 0x20) unit = u'?';
  }
  return filtered;
}

XercesPtr<xercesc::DOMDocument> LoadTemplate() {
  ParsedWorkbook parsed = ParseWorkbook(EmptyXml(), kEmptyXmlSourceId);
  assert(parsed.document != nullptr && "the template is a workbook");
  return std::move(parsed.document);
}

Worksheets WorksheetsOf(xercesc::DOMDocument& document) {
  Worksheets found;
  for (DOMNode* node = document.getDocumentElement()->getFirstChild(); node != nullptr;
       node = node->getNextSibling()) {
    if (!HasName(node, u"Worksheet")) continue;
    auto* worksheet = static_cast<DOMElement*>(node);
    found.elements.push_back(worksheet);
    found.names.emplace_back(worksheet->getAttribute(u"ss:Name"));
  }
  return found;
}

DOMElement* FindPupilWorksheet(xercesc::DOMDocument& document, std::u16string_view name) {
  // However the pupil typed the name this time (letter case, spaces), and
  // whatever the sheet's name had to become to be valid everywhere.
  const Worksheets sheets = WorksheetsOf(document);
  const std::optional<std::size_t> index = FindPupilSheet(ForWorkbook(name), sheets.names);
  return index ? sheets.elements[*index] : nullptr;
}

DOMElement* AppendPupilWorksheet(xercesc::DOMDocument& document, std::u16string_view name) {
  return AppendWorksheetNamed(document,
                              SheetNameFor(ForWorkbook(name), WorksheetsOf(document).names));
}

DOMElement* AppendWorksheetNamed(xercesc::DOMDocument& document, std::u16string_view sheetName) {
  DOMElement* worksheet = AppendElement(document.getDocumentElement(), u"Worksheet");
  worksheet->setAttribute(u"ss:Name", std::u16string(sheetName).c_str());
  DOMElement* table = AppendElement(worksheet, u"Table");
  // The caption column and the value column, wide enough for their texts,
  // each with its position: some readers widen a column without one on the
  // first sheet only.
  for (const auto& [index, width] : {std::pair{u"1", u"240"}, std::pair{u"2", u"96"}}) {
    DOMElement* column = AppendElement(table, u"Column");
    column->setAttribute(u"ss:Index", index);
    column->setAttribute(u"ss:AutoFitWidth", u"0");
    column->setAttribute(u"ss:Width", width);
  }
  return worksheet;
}

DOMElement* FindTable(DOMElement* worksheet) {
  for (const DOMNode* node = worksheet->getFirstChild(); node != nullptr;
       node = NextBelow(node, worksheet)) {
    if (HasName(node, u"Table")) return static_cast<DOMElement*>(const_cast<DOMNode*>(node));
  }
  return nullptr;
}

DOMElement* TableOf(DOMElement* worksheet) {
  DOMElement* table = FindTable(worksheet);
  return table != nullptr ? table : AppendElement(worksheet, u"Table");
}

DOMElement* AppendRow(DOMElement* table, const RunRecord::Row& row) {
  DOMElement* element = AppendElement(table, u"Row");
  for (const auto& [type, text] : row) {
    DOMElement* data = AppendElement(AppendElement(element, u"Cell"), u"Data");
    data->setAttribute(u"ss:Type", ForWorkbook(type).c_str());
    data->appendChild(table->getOwnerDocument()->createTextNode(ForWorkbook(text).c_str()));
  }
  return element;
}

void AppendRecord(xercesc::DOMDocument& document, const RunRecord& record) {
  DOMElement* worksheet = FindPupilWorksheet(document, record.pupil);
  if (worksheet == nullptr) worksheet = AppendPupilWorksheet(document, record.pupil);
  DOMElement* table = TableOf(worksheet);
  for (const RunRecord::Row& row : record.rows) AppendRow(table, row);
}

RunRecord::Row CellsOf(const DOMElement* row) {
  RunRecord::Row cells;
  ForEachElementBelow(row, u"Data", [&cells](const DOMElement* data) {
    cells.emplace_back(data->getAttribute(u"ss:Type"), data->getTextContent());
  });
  return cells;
}

std::vector<RunRecord::Row> RowsBelow(const DOMElement* top) {
  std::vector<RunRecord::Row> rows;
  ForEachElementBelow(top, u"Row", [&rows](const DOMElement* row) { rows.push_back(CellsOf(row)); });
  return rows;
}

std::vector<std::vector<std::u16string>> RowTextsBelow(const DOMElement* top) {
  std::vector<std::vector<std::u16string>> texts;
  for (const RunRecord::Row& row : RowsBelow(top)) {
    std::vector<std::u16string>& cells = texts.emplace_back();
    for (const auto& cell : row) cells.push_back(cell.second);
  }
  return texts;
}

bool SerializeWorkbook(xercesc::DOMDocument* document, std::string& bytes) {
  xercesc::DOMImplementationLS* implementation =
      xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  // The writer's defaults but for the encoding: an XML declaration and no
  // reformatting, so the template's separators stay as they are.
  const XercesPtr<xercesc::DOMLSSerializer> writer(implementation->createLSSerializer());
  const XercesPtr<xercesc::DOMLSOutput> output(implementation->createLSOutput());
  StringTarget target;
  output->setByteStream(&target);
  // Always UTF-8. Left to itself the writer takes the encoding a file
  // declared when it was read, and some of those it cannot write back
  // faithfully (UTF-7 loses its shifts, and with them the pupil's sheet).
  output->setEncoding(u"UTF-8");
  try {
    MendWorkbookForReaders(document);
    if (!writer->write(document, output.get())) return false;
  } catch (const xercesc::XMLException&) {
    return false;
  } catch (const xercesc::DOMException&) {
    return false;
  } catch (const xercesc::OutOfMemoryException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  bytes = std::move(target.Text());
  return true;
}

}  // namespace results
