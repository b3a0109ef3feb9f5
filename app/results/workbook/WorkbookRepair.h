#pragma once
// Mends what spreadsheet programs read differently in a workbook, right before
// the whole document is written, so that a file made by an earlier version of
// this program, or last saved by a spreadsheet program, leaves each save in a
// form every reader takes the same way.

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace results {

// For the Table of every Worksheet of the workbook (the root's Worksheet
// children and their Table children):
//  - every Column gets "ss:Index", its 1-based position. A Column without it
//    stands one past the last column the Column before it covers (its own
//    index plus its "ss:Span", the number of further columns it formats).
//    An index a Column already has is its position and stays; one that is no
//    positive whole number is replaced by the position it stands for. Some
//    readers give a Column without an index its width on the first sheet
//    only, and cut the captions of every later sheet.
//  - "ss:ExpandedRowCount" and "ss:ExpandedColumnCount", where a program wrote
//    them, are raised to what the table holds when they are smaller than
//    that (or no number): readers refuse or cut a table that outgrows them,
//    and every save adds rows. Counts that are large enough stay, and absent
//    counts stay absent.
// Rows and cells are placed as the format places them: a Row at its
// "ss:Index" or one past the last row before it (which covers "ss:Span"
// further rows), a Cell likewise at its "ss:Index" or one past the last
// column before it, covering "ss:MergeAcross" further columns and
// "ss:MergeDown" further rows.
void MendWorkbookForReaders(xercesc::DOMDocument* document);

}  // namespace results
