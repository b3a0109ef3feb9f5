#include "app/results/workbook/WorkbookRepair.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <xercesc/dom/DOM.hpp>

using xercesc::DOMElement;
using xercesc::DOMNode;

namespace results {

namespace {

// Positions are 1-based; a count of 0 means "nothing yet". Wide enough that
// no sum of two whole numbers of up to eighteen digits can overflow.
using Position = std::uint64_t;

constexpr std::size_t kMostDigits = 18;

// Calls `visit` with each child element of `parent` named `name`, in order.
template <typename Visit>
void ForEachChild(const DOMNode* parent, std::u16string_view name, Visit&& visit) {
  for (DOMNode* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
    if (node->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    auto* element = static_cast<DOMElement*>(node);
    if (std::u16string_view(element->getTagName()) == name) visit(element);
  }
}

// The attribute as a whole number (digits only, no sign, no spaces), or
// nothing when it is absent or anything else. Longer numbers than any
// spreadsheet has rows count as no number.
std::optional<Position> WholeNumber(const DOMElement* element, const char16_t* attribute) {
  const std::u16string_view text(element->getAttribute(attribute));
  if (text.empty() || text.size() > kMostDigits) return std::nullopt;
  Position value = 0;
  for (const char16_t unit : text) {
    if (unit < u'0' || unit > u'9') return std::nullopt;
    value = value * 10 + static_cast<Position>(unit - u'0');
  }
  return value;
}

// Where an element of a sequence stands: at its own "ss:Index" when that is
// a position, else one past the last place the element before it covers.
Position PlaceOf(const DOMElement* element, Position lastCovered) {
  const std::optional<Position> index = WholeNumber(element, u"ss:Index");
  return index.has_value() && *index > 0 ? *index : lastCovered + 1;
}

// How many further places an element covers after its own.
Position FurtherPlaces(const DOMElement* element, const char16_t* attribute) {
  return WholeNumber(element, attribute).value_or(0);
}

void SetNumber(DOMElement* element, const char16_t* attribute, Position value) {
  const std::string digits = std::to_string(value);
  element->setAttribute(attribute, std::u16string(digits.begin(), digits.end()).c_str());
}

// What a table's rows and columns reach, as the two counts a program may
// have written into it.
struct Extent {
  Position rows = 0;
  Position columns = 0;
};

// Gives every Column of the table its position and returns the last column
// they cover.
Position IndexColumns(DOMElement* table) {
  Position lastCovered = 0;
  ForEachChild(table, u"Column", [&lastCovered](DOMElement* column) {
    const Position place = PlaceOf(column, lastCovered);
    if (WholeNumber(column, u"ss:Index") != place) SetNumber(column, u"ss:Index", place);
    lastCovered = place + FurtherPlaces(column, u"ss:Span");
  });
  return lastCovered;
}

Extent MeasureRows(const DOMElement* table) {
  Extent extent;
  Position lastRow = 0;
  ForEachChild(table, u"Row", [&extent, &lastRow](const DOMElement* row) {
    const Position rowPlace = PlaceOf(row, lastRow);
    lastRow = rowPlace + FurtherPlaces(row, u"ss:Span");
    extent.rows = std::max(extent.rows, lastRow);
    Position lastColumn = 0;
    ForEachChild(row, u"Cell", [&](const DOMElement* cell) {
      lastColumn = PlaceOf(cell, lastColumn) + FurtherPlaces(cell, u"ss:MergeAcross");
      extent.rows = std::max(extent.rows, rowPlace + FurtherPlaces(cell, u"ss:MergeDown"));
    });
    extent.columns = std::max(extent.columns, lastColumn);
  });
  return extent;
}

// Raises a count a program wrote to `least` when it is smaller or no number;
// leaves an absent count absent.
void KeepCountTrue(DOMElement* table, const char16_t* attribute, Position least) {
  if (!table->hasAttribute(attribute)) return;
  const std::optional<Position> count = WholeNumber(table, attribute);
  if (!count.has_value() || *count < least) SetNumber(table, attribute, least);
}

void MendTable(DOMElement* table) {
  const Position lastColumn = IndexColumns(table);
  const Extent extent = MeasureRows(table);
  KeepCountTrue(table, u"ss:ExpandedRowCount", extent.rows);
  KeepCountTrue(table, u"ss:ExpandedColumnCount", std::max(extent.columns, lastColumn));
}

}  // namespace

void MendWorkbookForReaders(xercesc::DOMDocument* document) {
  const DOMElement* root = document->getDocumentElement();
  if (root == nullptr) return;
  ForEachChild(root, u"Worksheet",
               [](const DOMElement* worksheet) { ForEachChild(worksheet, u"Table", MendTable); });
}

}  // namespace results
