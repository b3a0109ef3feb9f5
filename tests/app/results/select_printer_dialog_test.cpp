// The printer dialog: where it stands, the printers it lists with the
// default chosen and in view, and what its buttons print, driven by
// clicks. Its calls to the spooler run on spooler tasks: the tests let
// them finish (tasks.Wait) and then run a pass, in which the dialog takes
// their answers. Most cases run against a print server of the test's own,
// the rest on the headless spooler, which can also be a server that never
// answers.

#include <cups/cups.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/results/endscreen/SelectPrinterDialog.h"
#include "app/results/workbook/WorkbookPrint.h"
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
using State = IMSelectPrinterDialog::State;

constexpr char16_t kNumber[] = u"00517";

class PrinterDialogFixture : public DialogFixture {
 protected:
  // Opens the dialog as the end screen's Print button does, printing the
  // shell's statistics, and lets the list come.
  IMSelectPrinterDialog* Open() {
    IMSelectPrinterDialog* dialog = OpenWithoutAnswer();
    Answer();
    return dialog;
  }
  IMSelectPrinterDialog* OpenWithoutAnswer() {
    IMSelectPrinterDialog* dialog = OpenPrintDialog(root, workbook.get(), tasks, [this] {
      return StatisticsPrintJob(workbook.get(), kNumber, kWindowTitle, kPupil);
    });
    Step();
    return dialog;
  }
  // Lets every spooler task finish, then a pass takes the answers.
  void Answer() {
    tasks.Wait();
    Step();
  }
  // Lets `ms` pass on the manual clock, a pass after each tenth of it.
  void Wait(int64_t ms) {
    for (int i = 0; i < 10; ++i) {
      clock.Advance(ms / 10);
      Step();
    }
  }
  static std::vector<std::u16string> Lines(const IMSelectPrinterDialog* dialog) {
    std::vector<std::u16string> lines;
    for (const IMList::Item* item : dialog->printerList->items) {
      lines.push_back(dialog->printerList->TextOf(item));
    }
    return lines;
  }
  static std::u16string Chosen(const IMSelectPrinterDialog* dialog) {
    const std::u16string chosen = dialog->ChosenPrinter();
    return chosen.empty() ? u"(none)" : chosen;
  }
  static IMList::Item* Line(const IMSelectPrinterDialog* dialog, std::u16string_view text) {
    for (IMList::Item* item : dialog->printerList->items) {
      if (dialog->printerList->TextOf(item) == text) return item;
    }
    ADD_FAILURE() << "no line " << platform::Utf16ToUtf8(text);
    return nullptr;
  }
  // Whether the whole of `item`'s line shows inside the list.
  static bool InView(const IMSelectPrinterDialog* dialog, const IMList::Item* item) {
    const IMList* list = dialog->printerList;
    const RECT line = OffsetRect(item->GetRect(), 0, list->inner->GetRect().top);
    return line.top >= 1 && line.bottom <= list->GetHeight() - 1;
  }
  // Brings `text`'s line into view with the bar's track, as a pupil does,
  // and clicks it.
  void ChooseByClicks(IMSelectPrinterDialog* dialog, std::u16string_view text) {
    IMList::Item* item = Line(dialog, text);
    if (!item) return;
    IMScroll* bar = dialog->printerList->scrollBar;
    for (int clicks = 0; !InView(dialog, item) && clicks < 20; ++clicks) {
      const bool below = item->GetRect().top > bar->GetScrollPos();
      Click(below ? bar->pageDownArea : bar->pageUpArea);
    }
    ASSERT_TRUE(InView(dialog, item)) << platform::Utf16ToUtf8(text);
    const RECT line = ScreenRect(item);
    ClickAt(POINT{line.left + 3, (line.top + line.bottom) / 2});
    EXPECT_EQ(Chosen(dialog), text);
  }
  // The dialog says the printer does not answer and still lets the pupil
  // try again, and its Close closes it.
  void ExpectNoAnswerThenClose(IMSelectPrinterDialog* dialog) {
    EXPECT_EQ(dialog->GetState(), State::NoAnswer);
    EXPECT_EQ(Status(dialog), u"Принтер не отвечает");
    EXPECT_TRUE(dialog->printButton->IsEnabled());
    Click(dialog->closeButton);
    Step();
    EXPECT_FALSE(OnScreen(dialog));
  }
  // The status line, or "" while it is hidden.
  static std::u16string Status(const IMSelectPrinterDialog* dialog) {
    return dialog->status->IsHidden() ? u"" : dialog->status->GetPlainText();
  }

  platform::SpoolerTasks tasks{[this] { window->PostMessage(WM_NULL, 0, 0); }};
};

class SelectPrinterDialogTest : public PrinterDialogFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started()) << server.Problem();
    // The program's own backend, whatever another test installed.
    platform::InstallSpoolerBackend(nullptr);
  }
  // The tasks end before the server and its variable go.
  void TearDown() override { tasks.Stop(); }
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
  EXPECT_EQ(dialog->GetState(), State::Choosing);
  EXPECT_EQ(Status(dialog), u"");
  EXPECT_THAT(Lines(dialog), ElementsAre(u"Classroom", u"Library", u"Office"));
  EXPECT_EQ(Chosen(dialog), u"Library");
  EXPECT_FALSE(dialog->printerList->highlight->IsHidden());
  EXPECT_TRUE(dialog->printerList->scrollBar->IsHidden());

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
// goes to that queue with the statistics in it, and once the server has
// taken it the dialog closes.
TEST_F(SelectPrinterDialogTest, PrintSendsTheStatisticsToTheChosenQueue) {
  AddQueue({.name = "Office"});
  AddQueue({.name = "Library"});
  ASSERT_TRUE(server.SetDefault("Library")) << server.Problem();

  IMSelectPrinterDialog* dialog = Open();
  Click(dialog->printButton);
  EXPECT_EQ(dialog->GetState(), State::Printing);
  EXPECT_FALSE(dialog->printButton->IsEnabled());
  Answer();
  EXPECT_FALSE(OnScreen(dialog));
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
  Answer();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(PrintedLines("Office"), SizeIs(lines.size()));
}

// A school's server with fourteen queues, the default the eleventh: the
// sixth and those after it could not be chosen. Each is brought into view
// with the bar, clicked and printed to.
TEST_F(SelectPrinterDialogTest, EveryOneOfFourteenQueuesCanBeChosenAndPrintedTo) {
  std::vector<std::string> names;
  for (int i = 1; i <= 14; ++i) names.push_back("Room" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  for (const std::string& name : names) AddQueue({.name = name});
  ASSERT_TRUE(server.SetDefault("Room11")) << server.Problem();

  IMSelectPrinterDialog* dialog = Open();
  ASSERT_THAT(Lines(dialog), SizeIs(14));
  EXPECT_EQ(Chosen(dialog), u"Room11");
  EXPECT_TRUE(InView(dialog, dialog->printerList->selected));
  EXPECT_FALSE(dialog->printerList->scrollBar->IsHidden());
  Click(dialog->closeButton);
  Step();

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    dialog = Open();
    ChooseByClicks(dialog, platform::Utf8ToUtf16(name));
    Click(dialog->printButton);
    Answer();
    EXPECT_FALSE(OnScreen(dialog));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<testprint::JobRecord> jobs = server.Jobs(name);
    ASSERT_THAT(jobs, SizeIs(1));
    EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED);
  }
}

TEST_F(SelectPrinterDialogTest, PrintWithNothingChosenPrintsNothingAndCloses) {
  AddQueue({.name = "Office"});
  AddQueue({.name = "Library"});
  IMSelectPrinterDialog* dialog = Open();
  EXPECT_THAT(Lines(dialog), ElementsAre(u"Library", u"Office"));
  EXPECT_EQ(Chosen(dialog), u"(none)");
  Click(dialog->printButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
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
  EXPECT_THAT(server.Jobs("Office"), IsEmpty());
}

// No server or no queue gives an empty list; a server that goes away while
// the dialog is open refuses the job, which the dialog says in its line.
// Either way the program goes on (the statistics can still be saved).
TEST_F(SelectPrinterDialogTest, NoServerOrNoQueueGivesAnEmptyListAndNoCrash) {
  IMSelectPrinterDialog* dialog = Open();
  EXPECT_EQ(dialog->GetState(), State::Choosing);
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
  Answer();
  EXPECT_TRUE(OnScreen(dialog));
  ExpectNoAnswerThenClose(dialog);

  dialog = Open();
  EXPECT_THAT(Lines(dialog), IsEmpty());
  Click(dialog->closeButton);
  Step();
  EXPECT_TRUE(workbook->Save());
}

// A queue that rejects jobs gives no job number: the dialog says that the
// printer does not answer, and the program goes on. A stopped queue and a
// printer whose driver fails both take the job: the server has it, the
// dialog closes, and the job is the server's, sent once.
TEST_F(SelectPrinterDialogTest, AQueueInTroubleSaysSoOnlyWhenItTakesNoJob) {
  AddQueue({.name = "Stopped"});
  AddQueue({.name = "Rejecting"});
  AddQueue({.name = "Broken", .failing = true});
  ASSERT_TRUE(server.StopQueue("Stopped")) << server.Problem();
  ASSERT_TRUE(server.RejectJobs("Rejecting")) << server.Problem();

  IMSelectPrinterDialog* dialog = Open();
  Click(Line(dialog, u"Rejecting"));
  Click(dialog->printButton);
  Answer();
  ExpectNoAnswerThenClose(dialog);
  EXPECT_THAT(server.Jobs("Rejecting"), IsEmpty());

  for (const char16_t* queue : {u"Stopped", u"Broken"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(queue));
    dialog = Open();
    Click(Line(dialog, queue));
    Click(dialog->printButton);
    Answer();
    EXPECT_FALSE(OnScreen(dialog));
  }
  const std::vector<testprint::JobRecord> held = server.Jobs("Stopped");
  ASSERT_THAT(held, SizeIs(1));
  EXPECT_EQ(held[0].state, IPP_JSTATE_PENDING);
  const std::vector<testprint::JobRecord> broken = server.Jobs("Broken");
  ASSERT_THAT(broken, SizeIs(1));
  EXPECT_NE(server.WaitForJob("Broken", broken[0].id), IPP_JSTATE_COMPLETED);
}

// A loopback port where nothing listens: a printer that is switched off.
int UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// The server takes the job, and its device never answers: a job queued
// behind the class's other jobs. A pupil who pressed Print again got it
// twice, because the dialog waited for the job to print and then said the
// printer did not answer. Now the job's number closes the dialog, and the
// one job waits in the queue.
TEST_F(SelectPrinterDialogTest, AJobQueuedBehindOthersIsSentOnce) {
  AddQueue({.name = "Off",
            .device = "ipp://127.0.0.1:" + std::to_string(UnusedPort()) + "/ipp/print"});
  ASSERT_TRUE(server.SetDefault("Off")) << server.Problem();
  IMSelectPrinterDialog* dialog = Open();
  Click(dialog->printButton);
  EXPECT_EQ(dialog->GetState(), State::Printing);
  Answer();
  EXPECT_FALSE(OnScreen(dialog));
  Wait(IMSelectPrinterDialog::kAnswerBoundMs);
  const std::vector<testprint::JobRecord> jobs = server.Jobs("Off");
  ASSERT_THAT(jobs, SizeIs(1));
  EXPECT_LT(jobs[0].state, IPP_JSTATE_STOPPED);
  EXPECT_EQ(root->GetLayers().at(0).size(), 1u);
}

TEST_F(SelectPrinterDialogTest, NoWorkbookOpensNoDialog) {
  AddQueue({.name = "Office"});
  EXPECT_EQ(OpenPrintDialog(root, nullptr, tasks, {}), nullptr);
  Step();
  EXPECT_EQ(root->GetLayers().at(0).size(), 1u);
}

// --- On the headless spooler -------------------------------------------------

class HeadlessPrinterDialog : public PrinterDialogFixture {
 protected:
  HeadlessPrinterDialog() { platform::InstallSpoolerBackend(spooler); }
  ~HeadlessPrinterDialog() override {
    // A held call gives up when its task is stopped.
    tasks.Stop();
    platform::InstallSpoolerBackend(nullptr);
  }

  void AddPrinter(const std::u16string& name) {
    spooler->AddPrinter({.name = name, .paper = {}, .acceptsJobs = true, .output = {}});
  }

  std::shared_ptr<platform::HeadlessSpooler> spooler =
      std::make_shared<platform::HeadlessSpooler>();
};

// The default is found whatever its length and even with commas in its
// name, which the profile entry also separates its fields with.
TEST_F(HeadlessPrinterDialog, TheDefaultIsChosenWhateverItsName) {
  const std::u16string longName(120, u'П');
  const std::vector<std::u16string> names = {u"Кабинет 5, второй этаж", longName, u"Office"};
  for (const std::u16string& name : names) AddPrinter(name);
  for (const std::u16string& name : names) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    spooler->SetDefault(name);
    IMSelectPrinterDialog* dialog = Open();
    EXPECT_EQ(Chosen(dialog), name);
    Click(dialog->printButton);
    Answer();
    EXPECT_FALSE(OnScreen(dialog));
  }
  const std::vector<platform::HeadlessSpooler::Job> jobs = spooler->Jobs();
  ASSERT_THAT(jobs, SizeIs(3));
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_EQ(jobs[i].printer, names[i]);
    EXPECT_EQ(jobs[i].title, u"Print1: Printing");
  }
}

// The printer chosen goes away before Print is pressed: nothing is
// printed, and the dialog says the printer does not answer.
TEST_F(HeadlessPrinterDialog, APrinterThatWentAwayPrintsNothing) {
  AddPrinter(u"Office");
  spooler->SetDefault(u"Office");
  IMSelectPrinterDialog* dialog = Open();
  spooler->RemovePrinter(u"Office");
  Click(dialog->printButton);
  Answer();
  EXPECT_EQ(dialog->GetState(), State::NoAnswer);
  EXPECT_EQ(Status(dialog), u"Принтер не отвечает");
  EXPECT_THAT(spooler->Jobs(), IsEmpty());
}

// A print server that takes the connection and never answers froze the
// whole program. The dialog opens at once, searching; the loop keeps
// running; after the bound it says so; and closing it waits for nothing.
TEST_F(HeadlessPrinterDialog, AServerThatNeverAnswersLeavesTheDialogSearchingThenSaysSo) {
  AddPrinter(u"Office");
  spooler->SetDefault(u"Office");
  spooler->Hold();
  int fired = 0;
  const uint32_t timer = root->AddTimer(100);
  root->ConnectTimer(timer, [&fired](const IMEvent&) { return ++fired, 0L; });

  IMSelectPrinterDialog* dialog = OpenWithoutAnswer();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(OnScreen(dialog));
  EXPECT_EQ(dialog->GetState(), State::Searching);
  EXPECT_EQ(Status(dialog), u"Поиск принтеров…");
  EXPECT_THAT(Lines(dialog), IsEmpty());
  EXPECT_FALSE(dialog->printButton->IsEnabled());

  Wait(IMSelectPrinterDialog::kAnswerBoundMs - 1000);
  EXPECT_EQ(dialog->GetState(), State::Searching);
  EXPECT_GE(fired, 10);
  Wait(1000);
  EXPECT_THAT(Lines(dialog), IsEmpty());
  ExpectNoAnswerThenClose(dialog);
  // The abandoned call has given up: nothing is left waiting.
  tasks.Wait();
  EXPECT_EQ(spooler->Waiting(), 0);
}

// The list comes late, but within the bound: it fills then.
TEST_F(HeadlessPrinterDialog, AListThatComesLateFillsTheDialog) {
  AddPrinter(u"Office");
  AddPrinter(u"Library");
  spooler->SetDefault(u"Library");
  spooler->Hold();
  IMSelectPrinterDialog* dialog = OpenWithoutAnswer();
  Wait(5000);
  EXPECT_EQ(dialog->GetState(), State::Searching);
  spooler->Release();
  Answer();
  EXPECT_EQ(dialog->GetState(), State::Choosing);
  EXPECT_EQ(Status(dialog), u"");
  EXPECT_THAT(Lines(dialog), ElementsAre(u"Office", u"Library"));
  EXPECT_EQ(Chosen(dialog), u"Library");
  EXPECT_TRUE(dialog->printButton->IsEnabled());
  // The bound's timer went with the search.
  Wait(IMSelectPrinterDialog::kAnswerBoundMs);
  EXPECT_EQ(dialog->GetState(), State::Choosing);
}

// The answer comes after the dialog has closed: it is dropped, and the
// end screen's tree is as it was.
TEST_F(HeadlessPrinterDialog, AnAnswerAfterTheDialogClosedIsDropped) {
  AddPrinter(u"Office");
  spooler->Hold();
  IMSelectPrinterDialog* dialog = OpenWithoutAnswer();
  Click(dialog->closeButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  spooler->Release();
  Answer();
  EXPECT_EQ(root->GetLayers().at(0).size(), 1u);
}

// A server that stops answering after the list came: the job's number
// never comes, the dialog waits no longer than the bound, and the
// program's end does not wait for the spooler.
TEST_F(HeadlessPrinterDialog, AJobTheServerDoesNotTakeSaysSoAfterTheBound) {
  AddPrinter(u"Office");
  spooler->SetDefault(u"Office");
  IMSelectPrinterDialog* dialog = Open();
  spooler->Hold();
  Click(dialog->printButton);
  EXPECT_EQ(dialog->GetState(), State::Printing);
  Wait(IMSelectPrinterDialog::kAnswerBoundMs - 1000);
  EXPECT_EQ(dialog->GetState(), State::Printing);
  Wait(1000);
  ExpectNoAnswerThenClose(dialog);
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
