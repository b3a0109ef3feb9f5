// Printing the statistics on a queue of a print server the test starts:
// the header in its captions' order above the pupil's rows, one line per
// row, columns at half the page unless a caption pushes them right, page
// breaks with the header on the first page only and no blank sheets, and
// the cases that print nothing without ending the program.

#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/results/workbook/WorkbookPrint.h"
#include "app/results/workbook/WorkbookTemplate.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/text/Cp1251.h"
#include "tests/app/results/StatisticsTestSupport.h"
#include "tests/platform/print/cups_server.h"
#include "tests/platform/print/pdf_text.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Columns = std::vector<std::string>;

constexpr char16_t kNumber[] = u"00517";
constexpr char16_t kPupil[] = u"Маша";

// A printed line split where two or more spaces separate its columns.
Columns ColumnsOf(const std::string& line) {
  static const std::regex gap(" {2,}");
  Columns columns;
  if (line.empty()) return columns;
  std::sregex_token_iterator it(line.begin(), line.end(), gap, -1), end;
  for (; it != end; ++it) {
    if (!it->str().empty()) columns.push_back(*it);
  }
  return columns;
}

std::string Utf8(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

class WorkbookPrintTest : public StatisticsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started()) << server.Problem();
    platform::InstallSpoolerBackend(nullptr);
    ASSERT_TRUE(server.AddQueue({.name = "Office"})) << server.Problem();
  }

  // Prints the way the shell does, on the queue; true when it was spooled.
  bool Print(const StatisticsWorkbook* workbook) {
    return PrintStatistics(workbook, platform::CreateDCW(u"Office"), kNumber, kWindowTitle, kPupil);
  }
  // Prints and waits for the queue to put the job out.
  fs::path PrintedFile(const StatisticsWorkbook& workbook) {
    EXPECT_TRUE(Print(&workbook));
    // One more job, and only one.
    const std::vector<testprint::JobRecord> jobs = server.Jobs("Office");
    EXPECT_THAT(jobs, SizeIs(++jobsSent_));
    if (!jobs.empty()) {
      EXPECT_EQ(jobs.back().title, "Print1: Printing");
      EXPECT_EQ(server.WaitForJob("Office", jobs.back().id), IPP_JSTATE_COMPLETED)
          << server.ErrorLog();
    }
    return server.OutputOf("Office");
  }
  // Each page's lines as columns; blank lines between them stay as empty
  // rows. pdftotext shows no blank lines above the first text of a page or
  // below its last, so neither does this; ReadWords tells where text starts.
  std::vector<std::vector<Columns>> PrintedPages(const StatisticsWorkbook& workbook) {
    std::vector<std::vector<Columns>> pages;
    for (const std::vector<std::string>& lines : testprint::LayoutLines(PrintedFile(workbook))) {
      std::vector<Columns>& page = pages.emplace_back();
      for (const std::string& line : lines) page.push_back(ColumnsOf(line));
      Trim(page);
    }
    return pages;
  }
  static void Trim(std::vector<Columns>& lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  }
  static std::vector<Columns> Header() {
    return {
        {"Название", Utf8(kWindowTitle)}, {"Номер ЦОР", Utf8(kNumber)}, {"Ученик", Utf8(kPupil)}};
  }
  static std::vector<Columns> Run(const std::string& start, int calls, int seconds) {
    return {{Utf8(kStartTimeCaption), start},
            {Utf8(kExtraInstructionCallsCaption), std::to_string(calls)},
            {Utf8(kTotalSecondsCaption), std::to_string(seconds)},
            {}};
  }

  // The page layout the printer's device context gives: line height,
  // margin and half the page width in dots, and the page's height.
  struct Layout {
    int lineHeight, margin, halfPage, pageHeight, dotsPerInch;
  };
  Layout PageLayout() {
    const std::unique_ptr<platform::PrinterDC> dc = platform::CreateDCW(u"Office");
    EXPECT_TRUE(dc);
    if (!dc) return {};
    platform::TextMetrics m;
    dc->GetTextMetricsW(&m);
    return {m.tmHeight + m.tmExternalLeading, m.tmAveCharWidth,
            dc->GetDeviceCaps(platform::HORZRES) / 2, dc->GetDeviceCaps(platform::VERTRES),
            dc->GetDeviceCaps(platform::LOGPIXELSX)};
  }
  // How many rows the first page holds below the header: a row may start
  // while another line still fits above the bottom after it.
  static int RowsOnFirstPage(const Layout& l) {
    int rows = 0;
    for (int y = 5 * l.lineHeight; y + 2 * l.lineHeight < l.pageHeight; y += l.lineHeight) ++rows;
    return rows + 1;
  }

  testprint::CupsServer server;

 private:
  std::size_t jobsSent_ = 0;
};

TEST_F(WorkbookPrintTest, TheHeaderInCaptionOrderThenABlankLineThenFourLinesPerRun) {
  StatisticsWorkbook workbook(StatisticsPath(), kPupil);
  RecordFinishedRun(workbook, 0, 95);
  RecordFinishedRun(workbook, 2, 130);
  RecordFinishedRun(workbook, 1, 61);

  std::vector<Columns> expected = Header();
  expected.push_back({});
  for (const auto& run : {Run("01-January-2000 00:00", 0, 95), Run("01-January-2000 00:01", 2, 130),
                          Run("01-January-2000 00:03", 1, 61)}) {
    expected.insert(expected.end(), run.begin(), run.end());
  }
  expected.pop_back();  // the last run's blank line ends the page
  EXPECT_THAT(PrintedPages(workbook), ElementsAre(ElementsAreArray(expected)));
  EXPECT_EQ(testprint::PdfTitle(server.OutputOf("Office")), "Print1: Printing");
}

TEST_F(WorkbookPrintTest, AValueStartsAtHalfThePageUnlessItsCaptionReachesFurther) {
  const std::u16string longCaption =
      u"Подпись, которая длиннее половины страницы и потому сдвигает своё значение вправо";
  StatisticsWorkbook workbook(StatisticsPath(), kPupil);
  workbook.AddRow(u"Коротко", u"первое", kStringType);
  workbook.AddRow(longCaption, u"второе", kStringType);
  const Layout layout = PageLayout();
  const fs::path pdf = PrintedFile(workbook);

  platform::SIZE extent;
  platform::CreateDCW(u"Office")->GetTextExtentPoint32A(platform::ToCp1251(longCaption), &extent);
  ASSERT_GT(extent.cx + layout.margin, layout.halfPage) << "the caption is not long enough";
  const double dot = 72.0 / layout.dotsPerInch;
  const std::vector<testprint::PdfPage> pages = testprint::ReadWords(pdf);
  ASSERT_THAT(pages, SizeIs(1));
  const auto find = [&](const std::string& text) -> const testprint::Word* {
    for (const testprint::Word& word : pages[0].words) {
      if (word.text == text) return &word;
    }
    return nullptr;
  };
  const testprint::Word* first = find("первое");
  const testprint::Word* second = find("второе");
  const testprint::Word* header = find(Utf8(kNumber));
  ASSERT_TRUE(first && second && header);
  EXPECT_NEAR(header->xMin, (layout.margin + layout.halfPage) * dot, 0.5);
  EXPECT_NEAR(first->xMin, (layout.margin + layout.halfPage) * dot, 0.5);
  EXPECT_NEAR(second->xMin, (2 * layout.margin + extent.cx) * dot, 0.5);
}

TEST_F(WorkbookPrintTest, RowsThatFillThePageBreakOntoASecondPageWithoutTheHeader) {
  StatisticsWorkbook workbook(StatisticsPath(), kPupil);
  const Layout layout = PageLayout();
  const int rowsOnFirst = RowsOnFirstPage(layout);
  const int runs = rowsOnFirst / 4 + 3;
  std::vector<Columns> rows;
  for (int run = 0; run < runs; ++run) {
    RecordFinishedRun(workbook, run, 100 + run);
  }
  for (const std::vector<std::u16string>& row : workbook.Rows()) {
    Columns columns;
    for (const std::u16string& cell : row) columns.push_back(Utf8(cell));
    rows.push_back(columns);
  }

  const auto pages = PrintedPages(workbook);
  ASSERT_THAT(pages, SizeIs(2));
  std::vector<Columns> first = Header();
  first.push_back({});
  first.insert(first.end(), rows.begin(), rows.begin() + rowsOnFirst);
  while (first.back().empty()) first.pop_back();
  EXPECT_THAT(pages[0], ElementsAreArray(first));
  std::vector<Columns> second(rows.begin() + rowsOnFirst, rows.end());
  int blankAtTop = 0;
  while (second[blankAtTop].empty()) ++blankAtTop;
  Trim(second);
  EXPECT_THAT(pages[1], ElementsAreArray(second));

  // The first page ends where the next line would come within one line of
  // the bottom.
  const std::vector<testprint::PdfPage> words = testprint::ReadWords(server.OutputOf("Office"));
  ASSERT_THAT(words, SizeIs(2));
  double lowest = 0;
  for (const testprint::Word& word : words[0].words) lowest = std::max(lowest, word.yMin);
  const double dot = 72.0 / layout.dotsPerInch;
  EXPECT_GE(lowest / dot + 2 * layout.lineHeight, layout.pageHeight - 8);
  EXPECT_LT(lowest / dot + layout.lineHeight, layout.pageHeight);
  // The second page starts one line down, and blank rows there count.
  EXPECT_NEAR(words[1].words[0].yMin / dot, (1 + blankAtTop) * layout.lineHeight, 2);
}

TEST_F(WorkbookPrintTest, BlankRowsAfterABreakNeverComeOutAsABlankSheet) {
  const Layout layout = PageLayout();
  const int rowsOnFirst = RowsOnFirstPage(layout);
  {
    // The page is full, and only the separating blank row is left.
    StatisticsWorkbook workbook(StatisticsPath(), kPupil);
    for (int i = 0; i < rowsOnFirst; ++i) workbook.AddRow(u"Строка", u"1", kNumberType);
    workbook.AddEmptyRow();
    workbook.AddEmptyRow();
    EXPECT_THAT(PrintedPages(workbook), SizeIs(1));
  }
  {
    // A row with text after the blank one: the second page keeps its place
    // one line down.
    StatisticsWorkbook workbook(Scratch().u16string() + u"/other.xls", kPupil);
    for (int i = 0; i < rowsOnFirst; ++i) workbook.AddRow(u"Строка", u"1", kNumberType);
    workbook.AddEmptyRow();
    workbook.AddRow(u"Последняя", u"2", kNumberType);
    const auto pages = PrintedPages(workbook);
    ASSERT_THAT(pages, SizeIs(2));
    EXPECT_THAT(pages[1], ElementsAre(ElementsAre("Последняя", "2")));
    const std::vector<testprint::PdfPage> words = testprint::ReadWords(server.OutputOf("Office"));
    ASSERT_THAT(words, SizeIs(2));
    ASSERT_THAT(words[1].words, SizeIs(2));
    EXPECT_NEAR(words[1].words[0].yMin * layout.dotsPerInch / 72.0, 2 * layout.lineHeight, 2);
  }
}

TEST_F(WorkbookPrintTest, NothingIsPrintedWithoutAWorkbookAPrinterOrATableAndTheProgramGoesOn) {
  StatisticsWorkbook workbook(StatisticsPath(), kPupil);
  RecordFinishedRun(workbook, 0, 10);
  EXPECT_FALSE(
      PrintStatistics(nullptr, platform::CreateDCW(u"Office"), kNumber, kWindowTitle, kPupil));
  // No line of the printer list chosen: no device context.
  EXPECT_FALSE(PrintStatistics(&workbook, nullptr, kNumber, kWindowTitle, kPupil));
  EXPECT_FALSE(workbook.Print(nullptr, MakePrintHeader(kNumber, kWindowTitle, kPupil)));

  // A worksheet someone left without its table.
  const fs::path file = Scratch() / "no-table.xls";
  std::string xml(EmptyXml().substr(0, EmptyXml().size() - 1));
  xml.insert(xml.rfind("</Workbook>"), "<Worksheet ss:Name=\"Маша\"/>");
  WriteFile(file, xml);
  const StatisticsWorkbook tableless(platform::Utf8ToUtf16(file.string()), kPupil);
  ASSERT_THAT(tableless.Rows(), IsEmpty());
  EXPECT_FALSE(Print(&tableless));

  // A queue that takes no jobs.
  ASSERT_TRUE(server.RejectJobs("Office")) << server.Problem();
  EXPECT_FALSE(Print(&workbook));

  EXPECT_THAT(server.Jobs("Office"), IsEmpty());
  EXPECT_FALSE(fs::exists(server.OutputOf("Office")));
  // And the statistics are still there to be saved.
  EXPECT_TRUE(workbook.Save());
}

}  // namespace
}  // namespace results::testing
