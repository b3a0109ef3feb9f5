// The teacher's copy: pestrel-statistics builds a workbook from the records
// alone, a sheet of the whole class first, and says what it skipped.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <xercesc/dom/DOM.hpp>

#include "app/results/WorkbookReader.h"
#include "tests/app/results/SpreadsheetProgram.h"
#include "tests/app/results/StatisticsSessionSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ClassWorkbookTest = ClassFolderTest;

std::vector<std::vector<std::u16string>> SheetRows(xercesc::DOMDocument& document,
                                                   std::size_t sheet) {
  return RowTextsBelow(WorksheetsOf(document).elements.at(sheet));
}

TEST_F(ClassWorkbookTest, TheProgramWritesTheClassSheetAndEveryPupilsRunsAndSaysWhatItSkipped) {
  {
    auto session = NewSession();
    const int lengths[] = {30, 50, 40};
    for (int run = 0; run < 3; ++run) {
      clock_.Advance(3600 * 1000);
      RecordRun(*session, u"Аня", lengths[run]);
    }
    RecordRun(*session, u"Борис", 20);
    session->WaitForDelivery();
  }
  WriteFile(Records() / "garbage.run", "not a record");
  const fs::path output = Scratch() / "для учителя.xls";
  const fs::path log = Scratch() / "log";
  ASSERT_EQ(RunProgram({PESTREL_STATISTICS_PROGRAM, "--folder", ClassFolder().native(), "--output",
                        output.native()},
                       log),
            0)
      << ReadFile(log);
  EXPECT_THAT(ReadFile(log), HasSubstr("skipped " + (Records() / "garbage.run").native() +
                                       ": not a record of a run\n"));

  const XercesSession xerces;
  ParsedWorkbook parsed = ParseWorkbook(ReadFile(output), u"copy");
  ASSERT_NE(parsed.document, nullptr) << platform::Utf16ToUtf8(parsed.problem);
  EXPECT_THAT(WorksheetsOf(*parsed.document).names, ElementsAre(u"Класс", u"Аня", u"Борис"));
  const auto classRows = SheetRows(*parsed.document, 0);
  ASSERT_EQ(classRows.size(), 3u);
  EXPECT_EQ(classRows[1], (std::vector<std::u16string>{u"Аня", u"3", u"01-January-2000 01:00",
                                                       u"01-January-2000 03:00", u"40", u"40",
                                                       u"0"}));
  EXPECT_EQ(classRows[2][0], u"Борис");
  EXPECT_EQ(SheetRows(*parsed.document, 1).size(), 12u);

  // Never over a file that is there: the teacher may have edited it.
  ASSERT_NE(RunProgram({PESTREL_STATISTICS_PROGRAM, "--folder", ClassFolder().native(), "--output",
                        output.native()},
                       log),
            0);
  EXPECT_EQ(ParseWorkbook(ReadFile(output), u"copy").document != nullptr, true);

  if (const std::optional<fs::path> ssconvert = FindProgram("ssconvert")) {
    const fs::path sheets = Scratch() / "sheets";
    fs::create_directory(sheets);
    ASSERT_EQ(RunProgram({ssconvert->native(), "--export-file-per-sheet", output.native(),
                          (sheets / "%s.csv").native()},
                         log),
              0)
        << ReadFile(log);
    EXPECT_EQ(ReadCsv(sheets / "Класс.csv").size(), 3u);
  }
}

TEST_F(ClassWorkbookTest, WithoutRecordsTheClassSheetHasItsHeadingsOnly) {
  const XercesSession xerces;
  const ClassWorkbook workbook = BuildClassWorkbook(Records(), kWindowTitle);
  EXPECT_EQ(workbook.runs, 0u);
  EXPECT_TRUE(workbook.problem.empty());
  ASSERT_THAT(WorksheetsOf(*workbook.document).names, ElementsAre(u"Класс"));
  EXPECT_EQ(SheetRows(*workbook.document, 0).size(), 1u);
}

}  // namespace
}  // namespace results::testing
