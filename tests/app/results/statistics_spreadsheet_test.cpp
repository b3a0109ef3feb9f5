// The saved file opens in a real spreadsheet program: Gnumeric's ssconvert
// turns each worksheet into a CSV file, which shows the sheets it found and
// the captions and values it read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/results/SpreadsheetProgram.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;

using StatisticsSpreadsheetTest = StatisticsTest;

TEST_F(StatisticsSpreadsheetTest, OpensWithOneSheetPerPupilAndItsCaptionsAndValues) {
  const std::optional<fs::path> ssconvert = FindProgram("ssconvert");
  if (!ssconvert)
    GTEST_SKIP() << "ssconvert is not installed (tools/install-deps.sh adds gnumeric)";

  for (const auto& [pupil, calls, seconds] :
       {std::tuple{u"Аня", 2, 95}, std::tuple{u"Бо\"рис", 0, 61}, std::tuple{u"Аня", 1, 40}}) {
    StatisticsWorkbook workbook(StatisticsPath(), pupil);
    RecordFinishedRun(workbook, calls, seconds);
    ASSERT_TRUE(workbook.Save());
  }

  const fs::path out = Scratch() / "sheets";
  fs::create_directory(out);
  const fs::path log = Scratch() / "ssconvert.log";
  ASSERT_EQ(RunProgram({ssconvert->native(), "--export-file-per-sheet", StatisticsFile().native(),
                        (out / "%s.csv").native()},
                       log),
            0)
      << ReadFile(log);

  EXPECT_THAT(Entries(out), ElementsAre("Аня.csv", "Бо'рис.csv")) << ReadFile(log);
  EXPECT_THAT(ReadCsv(out / "Аня.csv"),
              ElementsAre(ElementsAre("Время начала работы с упражнением", "01-January-2000 00:00"),
                          ElementsAre("Количество дополнительных вызовов инструкций", "2"),
                          ElementsAre("Общее время работы с упражнением. с.", "95"),
                          // The empty row between runs spans the sheet's two
                          // columns; the one after the last run is past the
                          // sheet's used range and not written.
                          ElementsAre("", ""),
                          ElementsAre("Время начала работы с упражнением", "01-January-2000 00:02"),
                          ElementsAre("Количество дополнительных вызовов инструкций", "1"),
                          ElementsAre("Общее время работы с упражнением. с.", "40")))
      << ReadFile(log);
  EXPECT_THAT(ReadCsv(out / "Бо'рис.csv"),
              ElementsAre(ElementsAre("Время начала работы с упражнением", "01-January-2000 00:01"),
                          ElementsAre("Количество дополнительных вызовов инструкций", "0"),
                          ElementsAre("Общее время работы с упражнением. с.", "61")));
}

}  // namespace
}  // namespace results::testing
