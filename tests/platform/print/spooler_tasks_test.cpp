// Spooler calls on tasks of their own: the result comes back once, the
// wake-up follows it, a task stopped while its call waits on a server that
// does not answer gives up, and Stop joins every task. The headless
// spooler's hold stands for a server that does not answer; one case uses
// a real socket that accepts and never answers, with the CUPS backend.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/print/PrinterDC.h"
#include "engine/platform/print/Spooler.h"
#include "engine/platform/print/SpoolerTasks.h"
#include "engine/platform/print/headless/HeadlessSpooler.h"
#include "tests/platform/print/cups_server.h"

namespace {

using platform::PrinterInfo2;
using platform::SpoolerTasks;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::vector<PrinterInfo2> ListPrinters() { return platform::EnumPrintersW(platform::PRINTER_ENUM_LOCAL); }

class SpoolerTasksTest : public ::testing::Test {
 protected:
  SpoolerTasksTest() {
    spooler->AddPrinter({.name = u"Office", .paper = {}, .acceptsJobs = true, .output = {}});
    platform::InstallSpoolerBackend(spooler);
  }
  ~SpoolerTasksTest() override {
    tasks.Stop();
    platform::InstallSpoolerBackend(nullptr);
  }

  std::shared_ptr<platform::HeadlessSpooler> spooler =
      std::make_shared<platform::HeadlessSpooler>();
  std::atomic<int> wakes{0};
  SpoolerTasks tasks{[this] { ++wakes; }};
};

TEST_F(SpoolerTasksTest, TheResultIsTakenOnceAfterTheWakeUp) {
  auto task = tasks.Start<std::vector<PrinterInfo2>>(ListPrinters);
  tasks.Wait();
  EXPECT_EQ(wakes.load(), 1);
  const std::optional<std::vector<PrinterInfo2>> printers = task->Take();
  ASSERT_TRUE(printers.has_value());
  EXPECT_THAT(*printers, SizeIs(1));
  EXPECT_FALSE(task->Take().has_value());
}

// A held spooler answers nothing until released: the result is not there,
// and then it is, with the list as it stands at the answer.
TEST_F(SpoolerTasksTest, NothingComesWhileTheSpoolerIsHeld) {
  spooler->Hold();
  auto task = tasks.Start<std::vector<PrinterInfo2>>(ListPrinters);
  EXPECT_FALSE(task->Take().has_value());
  spooler->AddPrinter({.name = u"Library", .paper = {}, .acceptsJobs = true, .output = {}});
  spooler->Release();
  tasks.Wait();
  const std::optional<std::vector<PrinterInfo2>> printers = task->Take();
  ASSERT_TRUE(printers.has_value());
  EXPECT_THAT(*printers, SizeIs(2));
}

// An abandoned task, and every task at Stop, gives up a call that waits
// for the server: nothing is left waiting and Stop returns.
TEST_F(SpoolerTasksTest, AbandonAndStopEndCallsThatWaitForTheServer) {
  spooler->Hold();
  auto abandoned = tasks.Start<std::vector<PrinterInfo2>>(ListPrinters);
  auto stopped = tasks.Start<std::optional<platform::PaperSetup>>(
      [] { return platform::CurrentSpoolerBackend()->DefaultPaper(u"Office"); });
  abandoned->Abandon();
  EXPECT_TRUE(abandoned->Abandoned());
  tasks.Stop();
  EXPECT_EQ(spooler->Waiting(), 0);
  // What they brought is what a missing server gives.
  EXPECT_THAT(abandoned->Take().value_or(std::vector<PrinterInfo2>{{}}), IsEmpty());
  const std::optional<std::optional<platform::PaperSetup>> paper = stopped->Take();
  ASSERT_TRUE(paper.has_value());
  EXPECT_FALSE(paper->has_value());
  // The spooler still answers the next task once released.
  spooler->Release();
  auto next = tasks.Start<std::vector<PrinterInfo2>>(ListPrinters);
  tasks.Wait();
  EXPECT_THAT(next->Take().value_or(std::vector<PrinterInfo2>{}), SizeIs(1));
}

// One page on the printer "Office"; EndDoc's answer.
int PrintOnePage() {
  const std::unique_ptr<platform::PrinterDC> dc = platform::CreateDCW(u"Office");
  if (!dc || dc->StartDocW(platform::DocInfo{u"Статистика"}) <= 0) return platform::SP_ERROR;
  dc->StartPage();
  dc->TextOutW(10, 10, u"Аня");
  dc->EndPage();
  return dc->EndDoc();
}

// The id came in time, but the caller gave up before it took it (the
// dialog's bound passed first), or dropped the task: nobody saw the id, so
// the job is cancelled all the same. A job whose id was taken stays.
TEST_F(SpoolerTasksTest, AJobWhoseResultIsNeverTakenIsCancelled) {
  auto taken = tasks.Start<int>(PrintOnePage);
  tasks.Wait();
  const int takenId = taken->Take().value_or(0);
  ASSERT_GT(takenId, 0);
  auto abandoned = tasks.Start<int>(PrintOnePage);
  tasks.Wait();
  abandoned->Abandon();
  auto dropped = tasks.Start<int>(PrintOnePage);
  tasks.Wait();
  dropped.reset();
  tasks.Stop();  // joins the threads, which cancel first

  const std::vector<platform::HeadlessSpooler::Job> jobs = spooler->Jobs();
  ASSERT_THAT(jobs, SizeIs(3));
  EXPECT_EQ(jobs[0].id, takenId);
  EXPECT_FALSE(jobs[0].cancelled);
  EXPECT_TRUE(jobs[1].cancelled);
  EXPECT_TRUE(jobs[2].cancelled);
}

// A server that takes the job at once and answers late: the caller gives
// up first (the dialog's bound passes and the pupil is told the printer
// does not answer). The id that comes then is no one's, so the job is
// cancelled, and Print pressed again prints once.
TEST_F(SpoolerTasksTest, AJobWhoseIdComesAfterItWasAbandonedIsCancelled) {
  const auto print = PrintOnePage;
  spooler->HoldAnswers();
  auto abandoned = tasks.Start<int>(print);
  ASSERT_TRUE(spooler->WaitForJobs(1));
  abandoned->Abandon();
  spooler->Release();
  tasks.Wait();
  EXPECT_EQ(abandoned->Take(), platform::SP_ERROR);

  auto again = tasks.Start<int>(print);
  tasks.Wait();
  const std::optional<int> job = again->Take();
  ASSERT_TRUE(job.has_value());
  const std::vector<platform::HeadlessSpooler::Job> jobs = spooler->Jobs();
  ASSERT_THAT(jobs, SizeIs(2));
  EXPECT_TRUE(jobs[0].cancelled);
  EXPECT_FALSE(jobs[1].cancelled);
  EXPECT_EQ(jobs[1].id, *job);
}

// A result that comes after its taker is gone is dropped with the task.
TEST_F(SpoolerTasksTest, AResultNobodyTakesIsDropped) {
  spooler->Hold();
  {
    auto task = tasks.Start<std::vector<PrinterInfo2>>(ListPrinters);
  }
  spooler->Release();
  tasks.Wait();
  EXPECT_EQ(wakes.load(), 1);
}

// A socket that takes connections and never answers, as a print server
// that hangs. The CUPS backend's call on a task waits for it; stopping the
// task ends the wait long before the backend's own limits (5 s to connect,
// 20 s for an answer), which would hold the program's end that long.
TEST(CupsSpoolerOnAServerThatNeverAnswers, StoppingTheTaskEndsTheWait) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pestrel-silent-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "cups.sock").string();
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listener, 8), 0);  // connections are taken, never read
  {
    const testprint::ScopedCupsServerVariable variable(path);
    platform::InstallSpoolerBackend(nullptr);
    SpoolerTasks tasks({});
    auto task = tasks.Start<std::vector<PrinterInfo2>>(ListPrinters);
    // Once the task is connected, it waits for the answer.
    const int connection = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    const auto stopping = std::chrono::steady_clock::now();
    tasks.Stop();
    // libcups gives each request a second for its first answer whatever it
    // is told, and the listing makes two; the rest of every wait ends at
    // the stop.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
    EXPECT_THAT(task->Take().value_or(std::vector<PrinterInfo2>{{}}), IsEmpty());
    ::close(connection);
  }
  ::close(listener);
  std::filesystem::remove_all(folder);
}

}  // namespace
