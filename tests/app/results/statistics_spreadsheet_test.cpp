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

using ::testing::Contains;
using ::testing::ElementsAre;

class StatisticsSpreadsheetTest : public StatisticsTest {
 protected:
  // Gnumeric reads the statistics file and writes each worksheet it found as
  // "<sheet name>.csv" into SheetsFolder(), with its messages in ExportLog().
  void ExportSheets(const fs::path& ssconvert) {
    fs::create_directory(SheetsFolder());
    ASSERT_EQ(RunProgram({ssconvert.native(), "--export-file-per-sheet", StatisticsFile().native(),
                          (SheetsFolder() / "%s.csv").native()},
                         ExportLog()),
              0)
        << ReadFile(ExportLog());
  }
  fs::path SheetsFolder() const { return Scratch() / "sheets"; }
  fs::path ExportLog() const { return Scratch() / "ssconvert.log"; }
};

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

  ASSERT_NO_FATAL_FAILURE(ExportSheets(*ssconvert));
  const fs::path out = SheetsFolder();
  const fs::path log = ExportLog();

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

// The lines of each page pdftotext found, pages split at its form feeds.
std::vector<std::vector<std::string>> PdfPages(const fs::path& text) {
  std::vector<std::vector<std::string>> pages(1);
  std::istringstream lines(ReadFile(text));
  for (std::string line; std::getline(lines, line);) {
    for (std::size_t feed; (feed = line.find('\f')) != std::string::npos;) {
      if (feed > 0) pages.back().push_back(line.substr(0, feed));
      pages.emplace_back();
      line.erase(0, feed + 1);
    }
    if (!line.empty()) pages.back().push_back(line);
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

// One spreadsheet program gave only the first pupil's sheet the columns'
// widths and cut the captions at a narrow first column on every later sheet.
// A class of three pupils goes through two readers: Gnumeric reads every
// sheet, and LibreOffice Calc, printing the workbook to PDF, shows each
// sheet's captions whole beside their values.
TEST_F(StatisticsSpreadsheetTest, EveryPupilsSheetIsReadWithItsCaptionsWholeByEveryReader) {
  const std::optional<fs::path> ssconvert = FindProgram("ssconvert");
  const std::optional<fs::path> soffice = FindProgram("soffice");
  const std::optional<fs::path> pdftotext = FindProgram("pdftotext");
  const std::optional<fs::path> timeout = FindProgram("timeout");
  if (!soffice) {
    GTEST_SKIP() << "soffice is not installed (tools/install-deps.sh adds libreoffice-calc)";
  }
  if (!ssconvert || !pdftotext || !timeout) {
    GTEST_SKIP() << "needs ssconvert, pdftotext and timeout "
                    "(tools/install-deps.sh adds gnumeric and poppler-utils)";
  }

  const std::vector<std::string> pupils = {"Аня", "Борис", "Вера"};
  for (const std::string& pupil : pupils) {
    StatisticsWorkbook workbook(StatisticsPath(), platform::Utf8ToUtf16(pupil));
    RecordFinishedRun(workbook, 1, 30);
    RecordFinishedRun(workbook, 0, 45);
    ASSERT_TRUE(workbook.Save());
  }
  const std::vector<std::string> captions = {platform::Utf16ToUtf8(kStartTimeCaption),
                                             platform::Utf16ToUtf8(kExtraInstructionCallsCaption),
                                             platform::Utf16ToUtf8(kTotalSecondsCaption)};

  ASSERT_NO_FATAL_FAILURE(ExportSheets(*ssconvert));
  EXPECT_THAT(Entries(SheetsFolder()), ElementsAre("Аня.csv", "Борис.csv", "Вера.csv"));
  for (const std::string& pupil : pupils) {
    const std::vector<std::vector<std::string>> rows = ReadCsv(SheetsFolder() / (pupil + ".csv"));
    ASSERT_EQ(rows.size(), 7u) << pupil << ": two runs and the empty row between them";
    for (std::size_t row = 0; row < captions.size(); ++row) {
      EXPECT_EQ(rows[row][0], captions[row]) << pupil;
    }
  }

  // One conversion for the whole class, with a profile of its own so that it
  // runs as any user and beside other conversions; bounded, since a program
  // that waits for a dialog nobody sees would otherwise hold the test.
  // The copy has a plain name, which the program takes in any locale.
  const fs::path copy = Scratch() / "class.xls";
  fs::copy_file(StatisticsFile(), copy);
  const fs::path pdfFolder = Scratch() / "pdf";
  const fs::path calcLog = Scratch() / "soffice.log";
  ASSERT_EQ(
      RunProgram({timeout->native(), "--kill-after=10", "90", soffice->native(),
                  "-env:UserInstallation=file://" + (Scratch() / "profile").native(), "--headless",
                  "--convert-to", "pdf", "--outdir", pdfFolder.native(), copy.native()},
                 calcLog),
      0)
      << ReadFile(calcLog);
  const fs::path text = Scratch() / "class.txt";
  ASSERT_EQ(RunProgram({pdftotext->native(), (pdfFolder / "class.pdf").native(), text.native()},
                       Scratch() / "pdftotext.log"),
            0)
      << ReadFile(calcLog);

  // A page for each sheet, headed by the sheet's name. A cut caption runs
  // into the value beside it ("Время начала01-January-2000 00:00") and is
  // never a line of its own.
  const std::vector<std::vector<std::string>> pages = PdfPages(text);
  ASSERT_EQ(pages.size(), pupils.size()) << ReadFile(text);
  for (std::size_t i = 0; i < pupils.size(); ++i) {
    EXPECT_THAT(pages[i], Contains(pupils[i])) << ReadFile(text);
    for (const std::string& caption : captions) {
      EXPECT_THAT(pages[i], Contains(caption)) << pupils[i] << "\n" << ReadFile(text);
    }
  }
}

}  // namespace
}  // namespace results::testing
