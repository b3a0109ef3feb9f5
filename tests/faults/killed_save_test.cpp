// The program killed while it writes a large workbook view (SIGKILL from
// outside, at moments the test picks by watching the file system): whenever
// it dies, the statistics file holds either its old content, byte for byte,
// or the whole new document, and the next save shows every run, the killed
// program's too, since its record was written before the view.
//
// The save that the kernel stops at a file size limit, inside one write,
// is workbook_save_test's CutOffBeforeTheRenameLeavesTheOldFileWhole; this
// one kills from another process at any point of the write, the flush and
// the rename, with several megabytes on their way.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ostream>
#include <cstdlib>
#include <string>

#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

constexpr int kRuns = 1'000;  // each four rows, and a record each: a view of 300 KB

// The moment of the kill, as the watched folder shows it: the new file is
// made, written (in one go) and flushed, closed, then renamed over the old.
struct Moment {
  const char* name;
  uint32_t event;  // inotify event on the new file that triggers the kill
  int count;       // the how-many-th such event

  friend void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.name; }
};

class KilledSaveTest : public StatisticsTest, public ::testing::WithParamInterface<Moment> {
 protected:
  void SetUp() override {
    StatisticsWorkbook workbook(StatisticsPath(), u"Аня");
    for (int run = 0; run < kRuns; ++run) RecordFinishedRun(workbook, run % 3, run);
    ASSERT_TRUE(workbook.Save());
    old_ = ReadFile(StatisticsFile());
    ASSERT_GT(old_.size(), 250'000u);
  }

  // Forks a child that saves the workbook with one more run, kills it at
  // the moment, and returns how it ended (-1: it ended by itself first).
  int SaveKilledAt(const Moment& moment) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(::inotify_add_watch(watch, StatisticsFile().parent_path().c_str(),
                                  IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO),
              0);
    // Opened before the fork, so the child spends its time saving.
    auto workbook = std::make_unique<StatisticsWorkbook>(StatisticsPath(), u"Аня");
    RecordFinishedRun(*workbook, 1, 12);
    const pid_t child = ::fork();
    if (child == 0) {
      workbook->Save();
      std::_Exit(0);
    }
    const std::string fileName = StatisticsFile().filename();
    int seen = 0;
    bool killed = false;
    alignas(inotify_event) char buffer[64 * 1024];
    while (!killed) {
      // A child that ends before the moment (it should not) ends the watch
      // too; the poll's limit only lets the test see that.
      pollfd ready{watch, POLLIN, 0};
      if (::poll(&ready, 1, 500) == 0) {
        if (::waitpid(child, nullptr, WNOHANG) == child) return -1;
        continue;
      }
      const ssize_t got = ::read(watch, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got && !killed;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const std::string name = event->len > 0 ? event->name : "";
        // The new content goes to a file of its own beside the old one;
        // the rename over the old one ends the save.
        const bool onNewFile = name != fileName && name.find(".saving-") != std::string::npos;
        const bool renamed = name == fileName && (event->mask & IN_MOVED_TO);
        if ((onNewFile && (event->mask & moment.event) && ++seen == moment.count) || renamed) {
          ::kill(child, SIGKILL);
          killed = true;
        }
      }
    }
    ::close(watch);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  std::string old_;
};

INSTANTIATE_TEST_SUITE_P(
    Moments, KilledSaveTest,
    ::testing::Values(Moment{"WhenTheNewFileIsMade", IN_CREATE, 1},
                      Moment{"WhileItIsWrittenAndFlushed", IN_MODIFY, 1},
                      Moment{"OnceItIsWrittenAndClosed", IN_CLOSE_WRITE, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(KilledSaveTest, LeavesTheOldFileOrTheWholeNewOne) {
  const int status = SaveKilledAt(GetParam());
  // The earlier moments come long before the save could have finished.
  if (GetParam().event != IN_CLOSE_WRITE) {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  }
  const std::string now = ReadFile(StatisticsFile());
  const size_t rows = StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size();
  if (now == old_) {
    EXPECT_EQ(rows, size_t{4} * kRuns);
  } else {
    EXPECT_EQ(rows, size_t{4} * kRuns + 4) << "a changed file holds the whole new document";
  }
  EXPECT_THAT(DebugLines(), ::testing::IsEmpty()) << "the file reads as a workbook";
  // Another save after the crash works and keeps everything, the killed
  // program's run included.
  StatisticsWorkbook again(StatisticsPath(), u"Аня");
  RecordStart(again);
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(StatisticsWorkbook(StatisticsPath(), u"Аня").Rows().size(), size_t{4} * kRuns + 5);
}

}  // namespace
}  // namespace results::testing
