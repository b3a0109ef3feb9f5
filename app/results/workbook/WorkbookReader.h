#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <xercesc/dom/DOMDocument.hpp>

#include "app/results/workbook/XercesPtr.h"

namespace results {

// The caps on what is read as a workbook. A workbook of a whole school year
// of a class is a few megabytes; anything beyond these is not read at all,
// so that a file made huge or deep by a pupil costs neither the memory nor
// the stack (the writer and the library's own clean-up walk the tree
// recursively).
inline constexpr std::uintmax_t kMaxWorkbookBytes = 64u << 20;  // 64 MiB
inline constexpr int kMaxXmlDepth = 64;  // elements nested in each other

// A parsed workbook, or why the bytes are not one.
struct ParsedWorkbook {
  XercesPtr<xercesc::DOMDocument> document;  // null when `problem` says why
  std::u16string problem;
};

// Parses `bytes` as an XML Spreadsheet workbook, with a session of the XML
// library open. The document must stand on its own: nothing outside the
// bytes is ever read, since a workbook file must not be able to pull other
// files of the machine into itself and from there into a print or a saved
// copy. So no external DTD is loaded and no external entity resolved, entity
// expansion stops at once, and a document type declaration alone (which no
// spreadsheet writes) makes the bytes unacceptable.
//
// Returns the document when the bytes are well-formed XML without a
// document type declaration whose root element is "Workbook", nested no
// deeper than kMaxXmlDepth; otherwise no document and the problem in one
// line. Running out of memory is such a problem too, never an abort. `sourceId` names the bytes in the
// parser's messages.
ParsedWorkbook ParseWorkbook(std::string_view bytes, const char16_t* sourceId);

// Whether the XML in `bytes` nests elements deeper than `maxDepth`, found
// by a scan that skips comments, processing instructions, CDATA sections
// and quoted attribute values, before any parser builds a tree of it.
bool NestsDeeperThan(std::string_view bytes, int maxDepth);

}  // namespace results
