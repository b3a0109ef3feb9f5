// The printer dialog: where it stands, the printers it lists with the
// default chosen, and what its buttons print, driven by clicks. Most cases
// run against a print server of the test's own, a few naming cases on the
// headless spooler.

#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/results/SelectPrinterDialog.h"
#include "app/results/WorkbookPrint.h"
#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/print/headless/HeadlessSpooler.h"
#include "tests/app/results/dialog_fixture.h"
#include "tests/platform/print/cups_server.h"
#include "tests/platform/print/pdf_text.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr char16_t kNumber[] = u"00517";

class PrinterDialogFixture : public DialogFixture {
 protected:
  // Opens the dialog as the end screen's Print button does, printing the
  // way the shell does.
  IMSelectPrinterDialog* Open() {
    IMSelectPrinterDialog* dialog =
        OpenPrintDialog(root, workbook.get(), [this](std::unique_ptr<platform::PrinterDC> dc) {
          printers.push_back(dc ? dc->DeviceName() : u"");
          printed.push_back(
              PrintStatistics(workbook.get(), std::move(dc), kNumber, kWindowTitle, kPupil));
        });
    Step();
    return dialog;
  }
  static std::vector<std::u16string> Lines(const IMSelectPrinterDialog* dialog) {
    std::vector<std::u16string> lines;
    for (const IMList::Item* item : dialog->printerList->items) lines.push_back(item->GetPlainText());
    return lines;
  }
  static std::u16string Chosen(const IMSelectPrinterDialog* dialog) {
    const IMList::Item* chosen = dialog->printerList->selected;
    return chosen ? chosen->GetPlainText() : u"(none)";
  }
  static IMList::Item* Line(const IMSelectPrinterDialog* dialog, std::u16string_view text) {
    for (IMList::Item* item : dialog->printerList->items) {
      if (item->GetPlainText() == text) return item;
    }
    ADD_FAILURE() << "no line " << platform::Utf16ToUtf8(text);
    return nullptr;
  }

  std::vector<std::u16string> printers;  // the device context each print got
  std::vector<bool> printed;
};

class SelectPrinterDialogTest : public PrinterDialogFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started()) << server.Problem();
    // The program's own backend, whatever another test installed.
    platform::InstallSpoolerBackend(nullptr);
  }
  void AddQueue(const testprint::QueueSpec& queue) {
    ASSERT_TRUE(server.AddQueue(queue)) << server.Problem();
  }
  // Waits for the one job of `queue` and gives its PDF's lines.
  std::vector<std::string> PrintedLines(const std::string& queue) {
    const std::vector<testprint::JobRecord> jobs = server.Jobs(queue);
    EXPECT_THAT(jobs, SizeIs(1));
    if (jobs.empty()) return {};
    EXPECT_EQ(jobs[0].title, "Print1: Printing");
    EXPECT_EQ(server.WaitForJob(queue, jobs[0].id), IPP_JSTATE_COMPLETED) << server.ErrorLog();
    std::vector<std::string> lines;
    for (const auto& page : testprint::LayoutLines(server.OutputOf(queue))) {
      lines.insert(lines.end(), page.begin(), page.end());
    }
    return lines;
  }

  testprint::CupsServer server;
};

TEST_F(SelectPrinterDialogTest, ListsTheQueuesWithTheDefaultChosen) {
  AddQueue({.name = "Office"});
  AddQueue({.name = "Library"});
  AddQueue({.name = "Classroom"});
  ASSERT_TRUE(server.SetDefault("Library")) << server.Problem();

  IMSelectPrinterDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(OnScreen(dialog));
  EXPECT_THAT(Lines(dialog), ElementsAre(u"Classroom", u"Library", u"Office"));
  EXPECT_EQ(Chosen(dialog), u"Library");
  EXPECT_FALSE(dialog->printerList->highlight->IsHidden());

  EXPECT_EQ(dialog->GetRect(), (RECT{220, 125, 580, 375}));
  EXPECT_EQ(dialog->background->GetRect(), (RECT{0, 0, 360, 250}));
  EXPECT_EQ(dialog->frameLines[0]->GetRect(), (RECT{0, 0, 1, 250}));
  EXPECT_EQ(dialog->frameLines[1]->GetRect(), (RECT{0, 0, 360, 1}));
  EXPECT_EQ(dialog->frameLines[2]->GetRect(), (RECT{0, 249, 360, 250}));
  EXPECT_EQ(dialog->frameLines[3]->GetRect(), (RECT{359, 0, 360, 250}));
  EXPECT_EQ(dialog->caption->GetPlainText(), u"Выберите принтер:");
  EXPECT_EQ(dialog->caption->GetRect().left, 30);
  EXPECT_EQ(dialog->caption->GetRect().top, 38);
  EXPECT_EQ(dialog->caption->GetItemColour(0), 0xFF000000u);
  EXPECT_EQ(dialog->printerList->GetRect(), (RECT{30, 58, 330, 158}));
  EXPECT_EQ(dialog->printButton->GetRect(), (RECT{30, 179, 114, 226}));
  EXPECT_EQ(dialog->closeButton->GetRect(), (RECT{221, 179, 332, 226}));
  // On screen: the dialog's frame and the list's.
  EXPECT_EQ(device->PixelAt(220, 200), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(579, 200), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(400, 125), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(400, 374), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(250, 220), 0xFF000000u);
}

// Print with the default chosen, or another line clicked first: the job
// goes to that queue with the statistics in it, and the dialog closes.
TEST_F(SelectPrinterDialogTest, PrintSendsTheStatisticsToTheChosenQueue) {
  AddQueue({.name = "Office"});
  AddQueue({.name = "Library"});
  ASSERT_TRUE(server.SetDefault("Library")) << server.Problem();

  IMSelectPrinterDialog* dialog = Open();
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(printers, ElementsAre(u"Library"));
  EXPECT_THAT(printed, ElementsAre(true));
  const std::vector<std::string> lines = PrintedLines("Library");
  ASSERT_THAT(lines, SizeIs(::testing::Ge(7u)));
  EXPECT_THAT(lines[0], ::testing::StartsWith("Название"));
  EXPECT_THAT(lines[1], ::testing::StartsWith("Номер ЦОР"));
  EXPECT_THAT(lines[2], ::testing::StartsWith("Ученик"));
  EXPECT_THAT(lines[2], ::testing::EndsWith(platform::Utf16ToUtf8(kPupil)));
  EXPECT_THAT(lines[6], ::testing::EndsWith("75"));
  EXPECT_THAT(server.Jobs("Office"), IsEmpty());

  dialog = Open();
  Click(Line(dialog, u"Office"));
  EXPECT_EQ(Chosen(dialog), u"Office");
  Click(dialog->printButton);
  EXPECT_THAT(printers, ElementsAre(u"Library", u"Office"));
  EXPECT_THAT(PrintedLines("Office"), SizeIs(lines.size()));
}

TEST_F(SelectPrinterDialogTest, PrintWithNothingChosenPrintsNothingAndCloses) {
  AddQueue({.name = "Office"});
  AddQueue({.name = "Library"});
  IMSelectPrinterDialog* dialog = Open();
  EXPECT_THAT(Lines(dialog), ElementsAre(u"Library", u"Office"));
  EXPECT_EQ(Chosen(dialog), u"(none)");
  EXPECT_EQ(dialog->GetPrinterDC(), nullptr);
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(printers, ElementsAre(u""));
  EXPECT_THAT(printed, ElementsAre(false));
  EXPECT_THAT(server.Jobs("Office"), IsEmpty());
  EXPECT_THAT(server.Jobs("Library"), IsEmpty());
}

TEST_F(SelectPrinterDialogTest, ClosePrintsNothing) {
  AddQueue({.name = "Office"});
  ASSERT_TRUE(server.SetDefault("Office")) << server.Problem();
  IMSelectPrinterDialog* dialog = Open();
  Click(dialog->closeButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(printers, IsEmpty());
  EXPECT_THAT(server.Jobs("Office"), IsEmpty());
}

// No server, no queue, or a server that goes away while the dialog is
// open: an empty list or a refused job, the dialog closes, and the program
// goes on (the statistics can still be saved).
TEST_F(SelectPrinterDialogTest, NoServerOrNoQueueGivesAnEmptyListAndNoCrash) {
  IMSelectPrinterDialog* dialog = Open();
  EXPECT_THAT(Lines(dialog), IsEmpty());
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));

  AddQueue({.name = "Office"});
  ASSERT_TRUE(server.SetDefault("Office")) << server.Problem();
  dialog = Open();
  EXPECT_EQ(Chosen(dialog), u"Office");
  server.Kill();
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));

  dialog = Open();
  EXPECT_THAT(Lines(dialog), IsEmpty());
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(printed, ElementsAre(false, false, false));
  EXPECT_TRUE(workbook->Save());
}

// A stopped queue keeps the job; a queue that rejects jobs and a printer
// whose driver fails lose it. Either way the dialog closes and the program
// goes on.
TEST_F(SelectPrinterDialogTest, AQueueInTroubleLeavesTheProgramRunning) {
  AddQueue({.name = "Stopped"});
  AddQueue({.name = "Rejecting"});
  AddQueue({.name = "Broken", .failing = true});
  ASSERT_TRUE(server.StopQueue("Stopped")) << server.Problem();
  ASSERT_TRUE(server.RejectJobs("Rejecting")) << server.Problem();
  for (const char16_t* queue : {u"Stopped", u"Rejecting", u"Broken"}) {
    IMSelectPrinterDialog* dialog = Open();
    Click(Line(dialog, queue));
    Click(dialog->printButton);
    Step();
    EXPECT_FALSE(OnScreen(dialog));
  }
  EXPECT_THAT(printers, ElementsAre(u"Stopped", u"Rejecting", u"Broken"));
  EXPECT_THAT(printed, ElementsAre(true, false, true));
  const std::vector<testprint::JobRecord> held = server.Jobs("Stopped");
  ASSERT_THAT(held, SizeIs(1));
  EXPECT_EQ(held[0].state, IPP_JSTATE_PENDING);
  EXPECT_THAT(server.Jobs("Rejecting"), IsEmpty());
  const std::vector<testprint::JobRecord> broken = server.Jobs("Broken");
  ASSERT_THAT(broken, SizeIs(1));
  EXPECT_NE(server.WaitForJob("Broken", broken[0].id), IPP_JSTATE_COMPLETED);
  // Still running: a dialog opens and closes as before.
  IMSelectPrinterDialog* dialog = Open();
  EXPECT_THAT(Lines(dialog), SizeIs(3));
  Click(dialog->closeButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
}

TEST_F(SelectPrinterDialogTest, NoWorkbookOpensNoDialog) {
  AddQueue({.name = "Office"});
  EXPECT_EQ(OpenPrintDialog(root, nullptr, [](std::unique_ptr<platform::PrinterDC>) {}), nullptr);
  Step();
  EXPECT_EQ(root->GetLayers().at(0).size(), 1u);
}

// --- Names the spooler may give ----------------------------------------------

class PrinterNamesTest : public PrinterDialogFixture {
 protected:
  PrinterNamesTest() { platform::InstallSpoolerBackend(spooler); }
  ~PrinterNamesTest() override { platform::InstallSpoolerBackend(nullptr); }

  void AddPrinter(const std::u16string& name) {
    spooler->AddPrinter({.name = name, .paper = {}, .acceptsJobs = true, .output = {}});
  }

  std::shared_ptr<platform::HeadlessSpooler> spooler =
      std::make_shared<platform::HeadlessSpooler>();
};

// The default is found whatever its length and even with commas in its
// name, which the profile entry also separates its fields with.
TEST_F(PrinterNamesTest, TheDefaultIsChosenWhateverItsName) {
  const std::u16string longName(120, u'П');
  const std::vector<std::u16string> names = {u"Кабинет 5, второй этаж", longName, u"Office"};
  for (const std::u16string& name : names) AddPrinter(name);
  for (const std::u16string& name : names) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    spooler->SetDefault(name);
    IMSelectPrinterDialog* dialog = Open();
    EXPECT_EQ(Chosen(dialog), name);
    Click(dialog->printButton);
    Step();
    EXPECT_FALSE(OnScreen(dialog));
  }
  EXPECT_EQ(printers, names);
  const std::vector<platform::HeadlessSpooler::Job> jobs = spooler->Jobs();
  ASSERT_THAT(jobs, SizeIs(3));
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].printer, names[i]);
    EXPECT_EQ(jobs[i].title, u"Print1: Printing");
  }
}

// The printer chosen goes away before Print is pressed: nothing is
// printed, and the dialog closes.
TEST_F(PrinterNamesTest, APrinterThatWentAwayPrintsNothing) {
  AddPrinter(u"Office");
  spooler->SetDefault(u"Office");
  IMSelectPrinterDialog* dialog = Open();
  spooler->RemovePrinter(u"Office");
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(printers, ElementsAre(u""));
  EXPECT_THAT(spooler->Jobs(), IsEmpty());
}

TEST(DefaultPrinterOfProfile, IsWhatStandsBeforeTheDriverAndThePort) {
  EXPECT_EQ(DefaultPrinterOfProfile(u"Office,winspool,CUPS:"), u"Office");
  EXPECT_EQ(DefaultPrinterOfProfile(u"5, second floor,winspool,CUPS:"), u"5, second floor");
  EXPECT_EQ(DefaultPrinterOfProfile(u",winspool,CUPS:"), u"");
  EXPECT_EQ(DefaultPrinterOfProfile(u"Office"), u"");
  EXPECT_EQ(DefaultPrinterOfProfile(u"Office,"), u"");
  EXPECT_EQ(DefaultPrinterOfProfile(u""), u"");
}

}  // namespace
}  // namespace results::testing
