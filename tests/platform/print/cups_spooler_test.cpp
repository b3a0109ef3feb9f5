// The CUPS backend against a scheduler of the test's own: the queues and
// the default it lists, the paper and resolution each queue reports, a
// document that comes out of the queue as one PDF job, and every way a
// print can go wrong without ending the program: no server, no queue, a
// stopped queue, a queue that rejects jobs, a job whose filter fails, a
// queue or a server that goes away between choosing and printing.

#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stop_token>
#include <string>

#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/text/Utf.h"
#include "tests/platform/print/cups_server.h"
#include "tests/platform/print/pdf_text.h"

namespace {

using platform::DocInfo;
using platform::PrinterDC;
using platform::SP_ERROR;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using testprint::CupsServer;
using testprint::QueueSpec;

class CupsSpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started()) << server.Problem();
    // The program's own backend, whatever another test installed.
    platform::InstallSpoolerBackend(nullptr);
  }
  void AddQueue(const QueueSpec& queue) { ASSERT_TRUE(server.AddQueue(queue)) << server.Problem(); }
  // One page with one line on `dc`; EndDoc's answer.
  static int PrintLine(PrinterDC& dc, std::u16string_view text) {
    if (dc.StartDocW(DocInfo{u"Print1: Printing"}) <= 0) return SP_ERROR;
    dc.StartPage();
    dc.TextOutW(100, 100, text);
    dc.EndPage();
    return dc.EndDoc();
  }

  CupsServer server;
  platform::DebugOutputCapture debugLines;
};

TEST_F(CupsSpoolerTest, ListsTheQueuesInTheServersOrderWithTheDefaultMarked) {
  EXPECT_THAT(platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL), IsEmpty());
  EXPECT_EQ(platform::GetProfileStringW(u"windows", u"device", u",,,"), u",,,");

  AddQueue({.name = "Office"});
  AddQueue({.name = "Library"});
  AddQueue({.name = "Classroom"});
  ASSERT_TRUE(server.SetDefault("Library")) << server.Problem();
  ASSERT_TRUE(server.StopQueue("Classroom")) << server.Problem();

  const std::vector<platform::PrinterInfo2> printers =
      platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL);
  ASSERT_THAT(printers, SizeIs(3));
  EXPECT_EQ(printers[0].printerName, u"Classroom");
  EXPECT_EQ(printers[1].printerName, u"Library");
  EXPECT_EQ(printers[2].printerName, u"Office");
  EXPECT_EQ(printers[1].attributes, platform::PRINTER_ATTRIBUTE_DEFAULT);
  EXPECT_EQ(printers[0].attributes | printers[2].attributes, 0u);
  EXPECT_EQ(printers[0].status, platform::PRINTER_STATUS_PAUSED);
  EXPECT_EQ(printers[1].status | printers[2].status, 0u);
  EXPECT_EQ(printers[2].driverName, u"PDF copy");
  EXPECT_EQ(platform::GetProfileStringW(u"windows", u"device", u",,,"), u"Library,winspool,CUPS:");
}

TEST_F(CupsSpoolerTest, NoServerOrNoQueueGivesAnEmptyListAndNoDeviceContext) {
  EXPECT_THAT(platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL), IsEmpty());
  EXPECT_EQ(platform::CreateDCW(u"Office"), nullptr);
  {
    const testprint::ScopedCupsServerVariable nowhere(server.Socket() + ".missing");
    EXPECT_THAT(platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL), IsEmpty());
    EXPECT_EQ(platform::GetProfileStringW(u"windows", u"device", u",,,"), u",,,");
    EXPECT_EQ(platform::CreateDCW(u"Office"), nullptr);
  }
  AddQueue({.name = "Office"});
  EXPECT_EQ(platform::CreateDCW(u"Elsewhere"), nullptr);
  EXPECT_NE(platform::CreateDCW(u"Office"), nullptr);
}

TEST_F(CupsSpoolerTest, DeviceUnitsFollowTheQueuesPaperAndResolution) {
  AddQueue({.name = "A4Fine", .pageSize = "A4", .dotsPerInch = 600});
  // A quarter-inch strip the printer cannot print on, and no resolution.
  AddQueue({.name = "LetterPlain", .pageSize = "Letter", .marginPoints = 18});
  const std::unique_ptr<PrinterDC> a4 = platform::CreateDCW(u"A4Fine");
  const std::unique_ptr<PrinterDC> letter = platform::CreateDCW(u"LetterPlain");
  ASSERT_TRUE(a4);
  ASSERT_TRUE(letter);
  // A4 as a printer description gives it: 595 x 842 points.
  EXPECT_EQ(a4->GetDeviceCaps(platform::LOGPIXELSY), 600);
  EXPECT_NEAR(a4->GetDeviceCaps(platform::HORZRES), 4958, 1);
  EXPECT_NEAR(a4->GetDeviceCaps(platform::VERTRES), 7017, 1);
  EXPECT_EQ(a4->GetDeviceCaps(platform::PHYSICALOFFSETX), 0);
  EXPECT_EQ(letter->GetDeviceCaps(platform::LOGPIXELSY), 300);
  EXPECT_EQ(letter->GetDeviceCaps(platform::PHYSICALWIDTH), 2550);
  EXPECT_EQ(letter->GetDeviceCaps(platform::PHYSICALHEIGHT), 3300);
  EXPECT_EQ(letter->GetDeviceCaps(platform::PHYSICALOFFSETX), 75);
  EXPECT_EQ(letter->GetDeviceCaps(platform::PHYSICALOFFSETY), 75);
  EXPECT_EQ(letter->GetDeviceCaps(platform::HORZRES), 2400);
  EXPECT_EQ(letter->GetDeviceCaps(platform::VERTRES), 3150);
}

TEST_F(CupsSpoolerTest, ADocumentComesOutOfTheQueueAsOnePdfJob) {
  AddQueue({.name = "Office", .pageSize = "Letter", .dotsPerInch = 600});
  const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"Office");
  ASSERT_TRUE(dc);
  ASSERT_GT(dc->StartDocW(DocInfo{u"Print1: Printing"}), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->TextOutW(600, 600, u"Первая страница");
  ASSERT_GT(dc->EndPage(), 0);
  // Nothing reaches the queue until the document ends.
  EXPECT_THAT(server.Jobs("Office"), IsEmpty());
  ASSERT_GT(dc->StartPage(), 0);
  dc->TextOutW(600, 600, u"Вторая страница");
  ASSERT_GT(dc->EndPage(), 0);
  const int job = dc->EndDoc();
  ASSERT_GT(job, 0);

  EXPECT_EQ(server.WaitForJob("Office", job), IPP_JSTATE_COMPLETED) << server.ErrorLog();
  const std::vector<testprint::JobRecord> jobs = server.Jobs("Office");
  ASSERT_THAT(jobs, SizeIs(1));
  EXPECT_EQ(jobs[0].id, job);
  EXPECT_EQ(jobs[0].title, "Print1: Printing");
  const auto pages = testprint::LayoutLines(server.OutputOf("Office"));
  ASSERT_THAT(pages, SizeIs(2));
  EXPECT_THAT(pages[0], ElementsAre(HasSubstr("Первая страница")));
  EXPECT_THAT(pages[1], ElementsAre(HasSubstr("Вторая страница")));
  EXPECT_EQ(testprint::PdfTitle(server.OutputOf("Office")), "Print1: Printing");
}

TEST_F(CupsSpoolerTest, AStoppedQueueKeepsTheJobUntilItIsStartedAgain) {
  AddQueue({.name = "Office"});
  ASSERT_TRUE(server.StopQueue("Office")) << server.Problem();
  const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"Office");
  ASSERT_TRUE(dc);
  const int job = PrintLine(*dc, u"Ждёт");
  ASSERT_GT(job, 0);
  const std::vector<testprint::JobRecord> jobs = server.Jobs("Office");
  ASSERT_THAT(jobs, SizeIs(1));
  EXPECT_EQ(jobs[0].state, IPP_JSTATE_PENDING);
  EXPECT_FALSE(std::filesystem::exists(server.OutputOf("Office")));

  ASSERT_TRUE(server.StartQueue("Office")) << server.Problem();
  EXPECT_EQ(server.WaitForJob("Office", job), IPP_JSTATE_COMPLETED) << server.ErrorLog();
  EXPECT_THAT(testprint::LayoutLines(server.OutputOf("Office")),
              ElementsAre(ElementsAre(HasSubstr("Ждёт"))));
}

// A job whose id came after its caller gave up is no one's: the backend
// cancels it over a connection of its own, although the calling thread's
// stop is requested, and the queue started again prints nothing of it.
TEST_F(CupsSpoolerTest, AJobNobodyWaitsForIsCancelledWhateverTheStop) {
  AddQueue({.name = "Office"});
  ASSERT_TRUE(server.StopQueue("Office")) << server.Problem();
  const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"Office");
  ASSERT_TRUE(dc);
  const int job = PrintLine(*dc, u"Поздно");
  ASSERT_GT(job, 0);
  std::stop_source gaveUp;
  gaveUp.request_stop();
  {
    const platform::ScopedSpoolerStop scope(gaveUp.get_token());
    EXPECT_TRUE(platform::CurrentSpoolerBackend()->Cancel(u"Office", job));
  }
  ASSERT_TRUE(server.StartQueue("Office")) << server.Problem();
  EXPECT_EQ(server.WaitForJob("Office", job), IPP_JSTATE_CANCELED) << server.ErrorLog();
  EXPECT_FALSE(std::filesystem::exists(server.OutputOf("Office")));
}

TEST_F(CupsSpoolerTest, AJobThatCannotBePrintedLeavesTheProgramRunning) {
  AddQueue({.name = "Rejecting"});
  AddQueue({.name = "Broken", .failing = true});
  AddQueue({.name = "Removed"});
  ASSERT_TRUE(server.RejectJobs("Rejecting")) << server.Problem();
  const std::unique_ptr<PrinterDC> rejecting = platform::CreateDCW(u"Rejecting");
  const std::unique_ptr<PrinterDC> broken = platform::CreateDCW(u"Broken");
  const std::unique_ptr<PrinterDC> removed = platform::CreateDCW(u"Removed");
  ASSERT_TRUE(rejecting && broken && removed);

  EXPECT_EQ(PrintLine(*rejecting, u"refused"), SP_ERROR);
  EXPECT_THAT(server.Jobs("Rejecting"), IsEmpty());

  // The spooler takes the job; the printer's driver then fails it.
  const int job = PrintLine(*broken, u"fails");
  ASSERT_GT(job, 0);
  const int state = server.WaitForJob("Broken", job);
  EXPECT_TRUE(state == IPP_JSTATE_STOPPED || state == IPP_JSTATE_ABORTED) << state;

  ASSERT_TRUE(server.RemoveQueue("Removed")) << server.Problem();
  EXPECT_EQ(PrintLine(*removed, u"nowhere"), SP_ERROR);

  const std::vector<std::u16string> lines = debugLines.Lines();
  ASSERT_THAT(lines, SizeIs(2));
  EXPECT_THAT(platform::Utf16ToUtf8(lines[0]), HasSubstr("was not printed on Rejecting: "));
  EXPECT_THAT(platform::Utf16ToUtf8(lines[1]), HasSubstr("was not printed on Removed: "));
}

TEST_F(CupsSpoolerTest, AServerThatGoesAwayBeforeTheDocumentEndsRefusesIt) {
  AddQueue({.name = "Office"});
  const std::unique_ptr<PrinterDC> dc = platform::CreateDCW(u"Office");
  ASSERT_TRUE(dc);
  ASSERT_GT(dc->StartDocW(DocInfo{u"Print1: Printing"}), 0);
  ASSERT_GT(dc->StartPage(), 0);
  dc->TextOutW(0, 0, u"text");
  server.Kill();
  EXPECT_EQ(dc->EndDoc(), SP_ERROR);
  EXPECT_THAT(platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL), IsEmpty());
}

}  // namespace
