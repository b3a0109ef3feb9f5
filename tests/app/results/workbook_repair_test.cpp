// What is mended in a workbook before it is written: every Column gets its
// position, so that every reader gives every sheet its column widths, and the
// row and column counts a spreadsheet program wrote stay true as runs add
// rows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>
#include <xercesc/dom/DOM.hpp>

#include "app/results/workbook/WorkbookReader.h"
#include "app/results/workbook/WorkbookRepair.h"
#include "app/results/workbook/XercesSession.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using xercesc::DOMElement;
using xercesc::DOMNode;

// A workbook with one worksheet per table, each given as its Table element.
std::string WorkbookOf(const std::vector<std::string>& tables) {
  std::string text =
      R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet")"
      R"( xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)";
  for (std::size_t i = 0; i < tables.size(); ++i) {
    text += R"(<Worksheet ss:Name="Sheet)" + std::to_string(i + 1) + R"(">)" + tables[i] +
            "</Worksheet>";
  }
  return text + "</Workbook>";
}

std::vector<DOMElement*> ChildrenNamed(const DOMNode* parent, std::u16string_view name) {
  std::vector<DOMElement*> children;
  for (DOMNode* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
    if (node->getNodeType() == DOMNode::ELEMENT_NODE &&
        std::u16string_view(static_cast<DOMElement*>(node)->getTagName()) == name) {
      children.push_back(static_cast<DOMElement*>(node));
    }
  }
  return children;
}

// An attribute's value in UTF-8, or "absent".
std::string AttributeOf(const DOMElement* element, const char16_t* name) {
  if (!element->hasAttribute(name)) return "absent";
  return platform::Utf16ToUtf8(element->getAttribute(name));
}

// Parses the workbook, mends it and gives each worksheet's Table.
class MendedWorkbook {
 public:
  explicit MendedWorkbook(const std::vector<std::string>& tables)
      : parsed_(ParseWorkbook(WorkbookOf(tables), u"test")) {
    EXPECT_NE(parsed_.document, nullptr) << platform::Utf16ToUtf8(parsed_.problem);
    if (parsed_.document != nullptr) MendWorkbookForReaders(parsed_.document.get());
  }

  std::vector<DOMElement*> Tables() const {
    std::vector<DOMElement*> tables;
    if (parsed_.document == nullptr) return tables;
    for (const DOMElement* worksheet :
         ChildrenNamed(parsed_.document->getDocumentElement(), u"Worksheet")) {
      for (DOMElement* table : ChildrenNamed(worksheet, u"Table")) tables.push_back(table);
    }
    return tables;
  }

 private:
  XercesSession session_;  // first, so that the library outlives the document
  ParsedWorkbook parsed_;
};

std::vector<std::string> ColumnIndexes(const DOMElement* table) {
  std::vector<std::string> indexes;
  for (const DOMElement* column : ChildrenNamed(table, u"Column")) {
    indexes.push_back(AttributeOf(column, u"ss:Index"));
  }
  return indexes;
}

struct ColumnCase {
  const char* label;
  std::string columns;
  std::vector<std::string> indexes;

  friend void PrintTo(const ColumnCase& given, std::ostream* out) { *out << given.label; }
};

class ColumnIndexTest : public ::testing::TestWithParam<ColumnCase> {};

INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnIndexTest,
    ::testing::Values(
        // The program's own two columns, as every earlier version wrote them.
        ColumnCase{
            "PlainColumns", R"(<Column ss:Width="240"/><Column ss:Width="96"/>)", {"1", "2"}},
        // A span formats further columns: the next Column stands after them.
        ColumnCase{"SpanCoversFurtherColumns", R"(<Column ss:Span="2"/><Column/>)", {"1", "4"}},
        ColumnCase{"ZeroSpanIsOneColumn", R"(<Column ss:Span="0"/><Column/>)", {"1", "2"}},
        // An index a program wrote is the column's place, and the ones
        // after it count on from there, its span included.
        ColumnCase{
            "ExistingIndexStays", R"(<Column/><Column ss:Index="5"/><Column/>)", {"1", "5", "6"}},
        ColumnCase{
            "ExistingIndexWithSpan", R"(<Column ss:Index="3" ss:Span="1"/><Column/>)", {"3", "5"}},
        // An index that is no position cannot stay: readers would guess.
        ColumnCase{"IndexThatIsNoPosition",
                   R"(<Column ss:Index="first"/><Column ss:Index="0"/><Column ss:Index="-3"/>)",
                   {"1", "2", "3"}},
        // A span that is no number formats no further columns.
        ColumnCase{"SpanThatIsNoNumber", R"(<Column ss:Span="two"/><Column/>)", {"1", "2"}},
        // Rows in between are not columns.
        ColumnCase{"RowsAreNotCounted", R"(<Column/><Row><Cell/></Row>)", {"1"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(ColumnIndexTest, EveryColumnGetsItsPosition) {
  const MendedWorkbook workbook({"<Table>" + GetParam().columns + "</Table>"});
  ASSERT_EQ(workbook.Tables().size(), 1u);
  EXPECT_THAT(ColumnIndexes(workbook.Tables()[0]), ElementsAreArray(GetParam().indexes));
}

// The fault readers show: only the first sheet's columns had their widths.
// Every sheet's columns count from 1 again.
TEST(ColumnIndexOverSheetsTest, EverySheetsColumnsCountFromOne) {
  const std::string table = "<Table><Column/><Column/></Table>";
  const MendedWorkbook workbook({table, table, table});
  ASSERT_EQ(workbook.Tables().size(), 3u);
  for (const DOMElement* mended : workbook.Tables()) {
    EXPECT_THAT(ColumnIndexes(mended), ElementsAre("1", "2"));
  }
}

struct CountCase {
  const char* label;
  std::string table;
  std::string rows;     // ss:ExpandedRowCount after the mend
  std::string columns;  // ss:ExpandedColumnCount after the mend

  friend void PrintTo(const CountCase& given, std::ostream* out) { *out << given.label; }
};

constexpr char kTwoCells[] = "<Cell><Data>a</Data></Cell><Cell><Data>b</Data></Cell>";

class ExpandedCountTest : public ::testing::TestWithParam<CountCase> {};

INSTANTIATE_TEST_SUITE_P(
    Counts, ExpandedCountTest,
    ::testing::Values(
        // Runs added rows after a program counted them.
        CountCase{"TooFewRows",
                  std::string(R"(<Table ss:ExpandedRowCount="1" ss:ExpandedColumnCount="2">)") +
                      "<Row>" + kTwoCells + "</Row><Row>" + kTwoCells + "</Row><Row/></Table>",
                  "3", "2"},
        // A program may leave room; a count large enough is not lowered.
        CountCase{"LargeEnoughStays",
                  std::string(R"(<Table ss:ExpandedRowCount="10" ss:ExpandedColumnCount="8">)") +
                      "<Row>" + kTwoCells + "</Row></Table>",
                  "10", "8"},
        // No count is added where a program wrote none.
        CountCase{"AbsentStaysAbsent",
                  "<Table><Column/><Row>" + std::string(kTwoCells) + "</Row><Row/></Table>",
                  "absent", "absent"},
        CountCase{
            "OnlyTheRowCount",
            std::string(R"(<Table ss:ExpandedRowCount="0"><Row>)") + kTwoCells + "</Row></Table>",
            "1", "absent"},
        // A Row placed by its index, and the rows its span covers.
        CountCase{"RowIndexAndSpan",
                  R"(<Table ss:ExpandedRowCount="2"><Row ss:Index="5"/><Row ss:Span="2"/></Table>)",
                  "8", "absent"},
        // A merge downwards from the last row reaches below it.
        CountCase{"MergeDown",
                  R"(<Table ss:ExpandedRowCount="1"><Row><Cell ss:MergeDown="3"/></Row></Table>)",
                  "4", "absent"},
        // The widest row sets the columns, cells placed by index and merges.
        CountCase{"CellIndexAndMergeAcross",
                  std::string(R"(<Table ss:ExpandedColumnCount="2"><Row>)") + kTwoCells +
                      R"(</Row><Row><Cell ss:Index="3" ss:MergeAcross="1"/><Cell/></Row></Table>)",
                  "absent", "5"},
        // Formatted columns are part of the table even without cells.
        CountCase{"ColumnsBeyondTheCells",
                  std::string(R"(<Table ss:ExpandedColumnCount="2"><Column ss:Span="3"/><Row>)") +
                      kTwoCells + "</Row></Table>",
                  "absent", "4"},
        // A count that is no number is as wrong as one too small.
        CountCase{"CountThatIsNoNumber",
                  std::string(R"(<Table ss:ExpandedRowCount="many" ss:ExpandedColumnCount="">)") +
                      "<Row>" + kTwoCells + "</Row></Table>",
                  "1", "2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_P(ExpandedCountTest, IsRaisedToWhatTheTableHolds) {
  const MendedWorkbook workbook({GetParam().table});
  ASSERT_EQ(workbook.Tables().size(), 1u);
  const DOMElement* table = workbook.Tables()[0];
  EXPECT_EQ(AttributeOf(table, u"ss:ExpandedRowCount"), GetParam().rows);
  EXPECT_EQ(AttributeOf(table, u"ss:ExpandedColumnCount"), GetParam().columns);
}

// Through the workbook as the program saves it.
class WorkbookRepairOnSaveTest : public StatisticsTest {
 protected:
  // One run recorded for `pupil` and saved, then the file as it is now.
  std::string RecordAndSave(const char16_t* pupil) {
    StatisticsWorkbook workbook(StatisticsPath(), pupil);
    RecordFinishedRun(workbook, 1, 30);
    EXPECT_TRUE(workbook.Save());
    return ReadFile(StatisticsFile());
  }
};

// A file an earlier version wrote, for two pupils: columns without their
// positions, and a spreadsheet program's counts on one sheet.
constexpr char kEarlierFile[] =
    R"(<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet")"
    R"( xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">)"
    R"(<Worksheet ss:Name="Аня"><Table ss:ExpandedRowCount="4" ss:ExpandedColumnCount="2">)"
    R"(<Column ss:AutoFitWidth="0" ss:Width="240"/><Column ss:AutoFitWidth="0" ss:Width="96"/>)"
    R"(<Row><Cell><Data ss:Type="String">a</Data></Cell><Cell><Data ss:Type="String">1</Data>)"
    R"(</Cell></Row><Row/><Row/><Row/></Table></Worksheet>)"
    R"(<Worksheet ss:Name="Борис"><Table>)"
    R"(<Column ss:AutoFitWidth="0" ss:Width="240"/><Column ss:AutoFitWidth="0" ss:Width="96"/>)"
    R"(</Table></Worksheet></Workbook>)";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A file written before columns had positions, with a spreadsheet program's
// counts on one sheet, is kept as it was beside the view; the view, built
// from the records, gives every column its position and carries no count
// that its rows could outgrow.
TEST_F(WorkbookRepairOnSaveTest, AnEarlierFileIsKeptAsItWasAndTheViewIsMendedFromTheStart) {
  fs::create_directories(StatisticsFile().parent_path());
  WriteFile(StatisticsFile(), kEarlierFile);
  RecordAndSave(u"Аня");
  const std::string file = RecordAndSave(u"Вера");
  EXPECT_EQ(ReadFile(KeptAside(StatisticsFile(), "earlier-version")),
            kEarlierFile);
  EXPECT_EQ(Count(file, "<Column "), 4u) << file;
  EXPECT_EQ(Count(file, R"(ss:Index="1")"), 2u) << file;
  EXPECT_EQ(Count(file, R"(ss:Index="2")"), 2u) << file;
  EXPECT_EQ(Count(file, "ss:Expanded"), 0u) << file;
}

}  // namespace
}  // namespace results::testing
