// Printer device contexts on the headless spooler: device units on the
// printer's paper and resolution, the default font's metrics and extents,
// text that lands on the sheet where it was measured, the order of a
// document's calls, and a job that reaches the spooler once, at EndDoc.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/fonts/FontLibrary.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/print/headless/HeadlessSpooler.h"
#include "engine/platform/text/Cp1251.h"
#include "tests/platform/print/pdf_text.h"

namespace {

namespace fs = std::filesystem;
using platform::DocInfo;
using platform::HeadlessSpooler;
using platform::PaperSetup;
using platform::PrinterDC;
using platform::SP_ERROR;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A Letter sheet in hundredths of a millimetre, 21590 x 27940 (8.5 x 11 inches), with one margin
// on all four sides; dpi 0 names no resolution. A margin of 635 is a quarter inch and 1270 a half.
PaperSetup Letter(int dpi = 0, int margin = 0) {
  return PaperSetup{21590, 27940, margin, margin, margin, margin, dpi};
}

// Each test installs a HeadlessSpooler of its own as the backend and gets a temporary folder for
// the PDFs poppler reads; the destructor installs nullptr again before the folder is removed.
class PrinterDCTest : public ::testing::Test {
 protected:
  PrinterDCTest() {
    std::string pattern = (fs::temp_directory_path() / "printer-dc-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    platform::InstallSpoolerBackend(spooler);
  }
  ~PrinterDCTest() override {
    platform::InstallSpoolerBackend(nullptr);
    std::error_code ignored;
    // This overload of remove_all reports failure in `ignored` instead of throwing, so the
    // destructor does not throw.
    fs::remove_all(folder_, ignored);
  }

  void AddPrinter(const std::u16string& name, PaperSetup paper = {}) {
    spooler->AddPrinter(HeadlessSpooler::Printer{name, paper, true, {}});
  }
  // The PDF of the job, where poppler can read it.
  fs::path Saved(const HeadlessSpooler::Job& job) {
    // Named by the job's id, so two jobs of one test get two files; binary mode writes the PDF's
    // bytes unchanged.
    const fs::path path = folder_ / ("job" + std::to_string(job.id) + ".pdf");
    std::ofstream(path, std::ios::binary) << job.pdf;
    return path;
  }

  std::shared_ptr<HeadlessSpooler> spooler = std::make_shared<HeadlessSpooler>();
  platform::DebugOutputCapture debugLines;

 private:
  fs::path folder_;
};

TEST_F(PrinterDCTest, DeviceUnitsAreThePrintersDotsOnItsDefaultPaper) {
  // Worked: A4 is 210 x 297 mm, and at the default 300 dpi 210 / 25.4 * 300 = 2480.3 and 297 /
  // 25.4 * 300 = 3507.9, giving 2480 x 3508; Letter at 600 dpi is 8.5 * 600 = 5100 by 11 * 600 =
  // 6600. A million dpi, a sheet with no size and margins wider than the sheet are expected to
  // fall back to 300 dpi, to A4 and to no margins.
  struct Case {
    const char* what;
    PaperSetup paper;
    int dpi, horzRes, vertRes, physicalWidth, physicalHeight, offsetX, offsetY;
  } cases[] = {
      {"A4, no resolution said", PaperSetup{}, 300, 2480, 3508, 2480, 3508, 0, 0},
      {"Letter at 600 dpi", Letter(600), 600, 5100, 6600, 5100, 6600, 0, 0},
      // A quarter-inch strip all round is 75 dots at 300 dpi.
      {"Letter with margins", Letter(0, 635), 300, 2400, 3150, 2550, 3300, 75, 75},
      {"an impossible resolution", PaperSetup{21000, 29700, 0, 0, 0, 0, 1'000'000}, 300, 2480, 3508,
       2480, 3508, 0, 0},
      {"no sheet at all", PaperSetup{0, -5, 0, 0, 0, 0, 300}, 300, 2480, 3508, 2480, 3508, 0, 0},
      {"margins wider than the sheet", Letter(300, 20000), 300, 2550, 3300, 2550, 3300, 0, 0},
  };
  // Every case adds the name P again, and each new context is expected to follow the paper of the
  // latest one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddPrinter(u"P", c.paper);
    const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"P");
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->GetDeviceCaps(platform::LOGPIXELSX), c.dpi);
    EXPECT_EQ(dc->GetDeviceCaps(platform::LOGPIXELSY), c.dpi);
    EXPECT_EQ(dc->GetDeviceCaps(platform::HORZRES), c.horzRes);
    EXPECT_EQ(dc->GetDeviceCaps(platform::VERTRES), c.vertRes);
    EXPECT_EQ(dc->GetDeviceCaps(platform::PHYSICALWIDTH), c.physicalWidth);
    EXPECT_EQ(dc->GetDeviceCaps(platform::PHYSICALHEIGHT), c.physicalHeight);
    EXPECT_EQ(dc->GetDeviceCaps(platform::PHYSICALOFFSETX), c.offsetX);
    EXPECT_EQ(dc->GetDeviceCaps(platform::PHYSICALOFFSETY), c.offsetY);
    EXPECT_EQ(dc->GetDeviceCaps(12345), 0);
  }
}

TEST_F(PrinterDCTest, TheDefaultFontIsLiberationSansAtTwelvePoints) {
  const std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::Create();
  ASSERT_TRUE(fonts);
  for (const int dpi : {300, 600}) {
    SCOPED_TRACE(dpi);
    AddPrinter(u"P", Letter(dpi));
    const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"P");
    ASSERT_TRUE(dc);
    // 12 points are a sixth of an inch of em square.
    platform::FontRequest request;
    request.faceName = u"Liberation Sans";
    // A negative height asks for the em height rather than the cell: 300 / 6 = 50 dots at 300 dpi,
    // 100 at 600, so tmHeight should be near 50 * 2288 / 2048 = 55.9 and 111.7 dots.
    request.height = -dpi / 6;
    const std::unique_ptr<platform::Font> font = fonts->CreateFont(request);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FamilyName(), "Liberation Sans");
    platform::TextMetrics metrics;
    ASSERT_TRUE(dc->GetTextMetricsW(&metrics));
    // Matching the metrics of the font built here is how the test shows that the context's default
    // font is Liberation Sans at 12 points.
    EXPECT_EQ(metrics.tmHeight, font->Metrics().tmHeight);
    EXPECT_EQ(metrics.tmAscent, font->Metrics().tmAscent);
    EXPECT_EQ(metrics.tmExternalLeading, font->Metrics().tmExternalLeading);
    EXPECT_EQ(metrics.tmAveCharWidth, font->Metrics().tmAveCharWidth);
    // Liberation Sans' cell is 2288 of its 2048 units per em.
    EXPECT_NEAR(metrics.tmHeight, dpi / 6.0 * 2288 / 2048, 1.0);

    platform::SIZE whole, left, right;
    ASSERT_TRUE(dc->GetTextExtentPoint32W(u"Количество", &whole));
    ASSERT_TRUE(dc->GetTextExtentPoint32W(u"Колич", &left));
    ASSERT_TRUE(dc->GetTextExtentPoint32W(u"ество", &right));
    // The two halves must add up exactly to the whole, so widths are expected to be a plain sum of
    // advances, with no kerning or rounding across the split.
    EXPECT_EQ(whole.cx, left.cx + right.cx);
    EXPECT_EQ(whole.cy, metrics.tmHeight);
    EXPECT_GT(whole.cx, 0);
    platform::SIZE ansi, empty;
    // The same word as code page 1251 bytes through the A entry point must measure as wide as the
    // UTF-16 one.
    ASSERT_TRUE(dc->GetTextExtentPoint32A(platform::ToCp1251(u"Количество"), &ansi));
    EXPECT_EQ(ansi.cx, whole.cx);
    ASSERT_TRUE(dc->GetTextExtentPoint32W(u"", &empty));
    EXPECT_EQ(empty.cx, 0);
  }
}

TEST_F(PrinterDCTest, TextLandsOnTheSheetWhereItWasMeasured) {
  // Letter at 600 dpi with half-inch margins: device (0, 0) is 36 points
  // into the sheet, and a dot is 0.12 points.
  AddPrinter(u"P", Letter(600, 1270));
  const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"P");
  ASSERT_TRUE(dc);
  platform::TextMetrics metrics;
  // Metrics are read before StartDocW, on a context with no document yet; tmHeight is used below
  // for the bottom of the first word's box.
  dc->GetTextMetricsW(&metrics);
  ASSERT_GT(dc->StartDocW(DocInfo{u"Print1: Printing"}), 0);
  ASSERT_GT(dc->StartPage(), 0);
  ASSERT_TRUE(dc->TextOutW(1000, 2000, u"Ученик"));
  // TextOutA takes code page 1251 bytes, and the PDF is expected to show the same Cyrillic word a
  // W call would.
  ASSERT_TRUE(dc->TextOutA(3000, 2000, platform::ToCp1251(u"Маша")));
  ASSERT_GT(dc->EndPage(), 0);
  ASSERT_GT(dc->StartPage(), 0);
  // The second page is never closed with EndPage; EndDoc closes it, and its word must still reach
  // the PDF.
  ASSERT_TRUE(dc->TextOutW(0, 0, u"Второй"));
  ASSERT_GT(dc->EndDoc(), 0);

  ASSERT_THAT(spooler->Jobs(), SizeIs(1));
  const fs::path pdf = Saved(spooler->Jobs()[0]);
  EXPECT_EQ(testprint::PdfTitle(pdf), "Print1: Printing");
  const std::vector<testprint::PdfPage> pages = testprint::ReadWords(pdf);
  ASSERT_THAT(pages, SizeIs(2));
  EXPECT_NEAR(pages[0].width, 612, 0.5);
  EXPECT_NEAR(pages[0].height, 792, 0.5);
  ASSERT_THAT(pages[0].words, SizeIs(2));
  ASSERT_THAT(pages[1].words, SizeIs(1));

  // Worked: a dot is 0.12 points, so (1000, 2000) lands 36 + 120 = 156 points across and 36 + 240
  // = 276 down; with tmHeight near 112 dots, yMax is near 276 + 13.4 = 289.4.
  const double dot = 72.0 / 600;
  const testprint::Word& caption = pages[0].words[0];
  EXPECT_EQ(caption.text, "Ученик");
  platform::SIZE extent;
  // Measured after EndDoc on the same context; the width is expected to match the drawn word's
  // box.
  dc->GetTextExtentPoint32W(u"Ученик", &extent);
  // poppler's box spans the glyphs' advances and the font's cell.
  EXPECT_NEAR(caption.xMin, 36 + 1000 * dot, 0.5);
  EXPECT_NEAR(caption.xMax - caption.xMin, extent.cx * dot, 0.5);
  EXPECT_NEAR(caption.yMin, 36 + 2000 * dot, 1.5);
  EXPECT_NEAR(caption.yMax, 36 + (2000 + metrics.tmHeight) * dot, 1.5);
  EXPECT_EQ(pages[0].words[1].text, "Маша");
  EXPECT_NEAR(pages[0].words[1].xMin, 36 + 3000 * dot, 0.5);
  EXPECT_EQ(pages[1].words[0].text, "Второй");
  EXPECT_NEAR(pages[1].words[0].xMin, 36, 0.5);
}

TEST_F(PrinterDCTest, CallsOutOfOrderFailAndChangeNothing) {
  AddPrinter(u"P");
  const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"P");
  ASSERT_TRUE(dc);
  // With no document open, each page and document call fails with SP_ERROR and TextOutW returns
  // false.
  EXPECT_EQ(dc->StartPage(), SP_ERROR);
  EXPECT_EQ(dc->EndPage(), SP_ERROR);
  EXPECT_EQ(dc->EndDoc(), SP_ERROR);
  EXPECT_FALSE(dc->TextOutW(10, 10, u"вне страницы"));

  ASSERT_GT(dc->StartDocW(DocInfo{u"first"}), 0);
  // A second StartDocW while the first is open fails and leaves the first in place: the one job
  // spooled below is titled "first".
  EXPECT_EQ(dc->StartDocW(DocInfo{u"second"}), SP_ERROR);
  // Between StartDocW and StartPage there is no page for text to land on.
  EXPECT_FALSE(dc->TextOutW(10, 10, u"before the page"));
  ASSERT_GT(dc->StartPage(), 0);
  EXPECT_EQ(dc->StartPage(), SP_ERROR);
  EXPECT_TRUE(dc->TextOutW(10, 10, u"on the page"));
  // Nothing is spooled before the document ends.
  EXPECT_THAT(spooler->Jobs(), IsEmpty());
  // EndDoc ends the open page itself.
  EXPECT_GT(dc->EndDoc(), 0);
  EXPECT_EQ(dc->EndDoc(), SP_ERROR);

  ASSERT_THAT(spooler->Jobs(), SizeIs(1));
  EXPECT_EQ(spooler->Jobs()[0].title, u"first");
  const std::vector<testprint::PdfPage> pages = testprint::ReadWords(Saved(spooler->Jobs()[0]));
  ASSERT_THAT(pages, SizeIs(1));
  // The three words are those of "on the page"; neither refused line left a word.
  ASSERT_THAT(pages[0].words, SizeIs(3));
  EXPECT_EQ(pages[0].words[0].text, "on");

  // The same device context prints a second document as a second job.
  ASSERT_GT(dc->StartDocW(DocInfo{u"again"}), 0);
  ASSERT_GT(dc->StartPage(), 0);
  ASSERT_GT(dc->EndDoc(), 0);
  ASSERT_THAT(spooler->Jobs(), SizeIs(2));
  EXPECT_EQ(spooler->Jobs()[1].title, u"again");
}

TEST_F(PrinterDCTest, ADocumentDeletedUnfinishedIsNeverSpooled) {
  AddPrinter(u"P");
  std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"P");
  ASSERT_TRUE(dc);
  ASSERT_GT(dc->StartDocW(DocInfo{u"dropped"}), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->TextOutW(0, 0, u"text");
  // DeleteDC gets the context with its document and page still open; nothing reaches the spooler.
  platform::DeleteDC(std::move(dc));
  EXPECT_THAT(spooler->Jobs(), IsEmpty());
}

TEST_F(PrinterDCTest, AJobThePrinterRefusesFailsAtEndDocWithOneDebugLine) {
  AddPrinter(u"Refusing");
  AddPrinter(u"Gone");
  spooler->SetAcceptsJobs(u"Refusing", false);
  // Refusing takes no jobs from the start, and Gone is removed only after its context exists. For
  // both, StartDocW and StartPage still succeed; failure shows only at EndDoc, with one debug line
  // each, in this order.
  for (const std::u16string name : {u"Refusing", u"Gone"}) {
    SCOPED_TRACE(platform::ToCp1251(name));
    const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(name);
    ASSERT_TRUE(dc);
    if (name == u"Gone") spooler->RemovePrinter(u"Gone");
    ASSERT_GT(dc->StartDocW(DocInfo{u"Print1: Printing"}), 0);
    ASSERT_GT(dc->StartPage(), 0);
    EXPECT_EQ(dc->EndDoc(), SP_ERROR);
  }
  EXPECT_THAT(spooler->Jobs(), IsEmpty());
  EXPECT_THAT(debugLines.Lines(),
              ElementsAre(u"Printing: \"Print1: Printing\" was not printed on Refusing: the "
                          u"printer takes no jobs",
                          u"Printing: \"Print1: Printing\" was not printed on Gone: no such "
                          u"printer"));
}

TEST_F(PrinterDCTest, TheSpoolerListsItsPrintersAndNamesTheDefault) {
  // With no printers, the list is empty, the profile lookup returns the caller's default and no
  // context can be made.
  EXPECT_THAT(platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL), IsEmpty());
  EXPECT_EQ(platform::GetProfileStringW(u"windows", u"device", u",,,"), u",,,");
  EXPECT_EQ(platform::CreateDCW(u"Office"), nullptr);

  AddPrinter(u"Office");
  AddPrinter(u"Кабинет 12");
  spooler->SetDefault(u"Кабинет 12");
  const std::vector<platform::PrinterInfo2> printers =
      platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL);
  ASSERT_THAT(printers, SizeIs(2));
  EXPECT_EQ(printers[0].printerName, u"Office");
  EXPECT_EQ(printers[0].attributes & platform::PRINTER_ATTRIBUTE_DEFAULT, 0u);
  EXPECT_EQ(printers[1].printerName, u"Кабинет 12");
  EXPECT_NE(printers[1].attributes & platform::PRINTER_ATTRIBUTE_DEFAULT, 0u);
  // The default's device entry reads name,winspool,CUPS:.
  EXPECT_EQ(platform::GetProfileStringW(u"windows", u"device", u",,,"),
            u"Кабинет 12,winspool,CUPS:");
  // Section and key match in any case; a key with no entry gives the default passed in.
  EXPECT_EQ(platform::GetProfileStringW(u"WINDOWS", u"Device", u",,,"),
            u"Кабинет 12,winspool,CUPS:");
  EXPECT_EQ(platform::GetProfileStringW(u"windows", u"printer", u"none"), u"none");
  EXPECT_THAT(platform::EnumPrintersW(0x00000004), IsEmpty());
  EXPECT_NE(platform::CreateDCW(u"Кабинет 12"), nullptr);
  // Printer names, unlike profile keys, match only in the same case: "office" finds no Office.
  EXPECT_EQ(platform::CreateDCW(u"office"), nullptr);
}

}  // namespace
