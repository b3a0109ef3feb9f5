// Six programs record runs into one shared statistics folder at once, as
// the pupils of a computer room do at the bell: real processes under three
// accounts of one group (when the test runs as root; otherwise all under its
// own), each recording its runs at random moments through the program's own
// statistics code, with no lock anywhere, two of them killed with SIGKILL,
// one of those in the middle of a save. A reader process parses the class's
// workbook throughout.
//
// It guards against lost runs (a run whose save returned true missing from
// the records, or from the workbook after one more save), runs recorded
// twice or into another pupil's sheet, a workbook that is not whole but for
// the moment of an in-place write, files another account cannot replace or
// may change, and the
// leftovers of killed saves. PESTREL_STRESS_FOLDER names a folder to use in
// place of a temporary one (a share mounted over sshfs, say).

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "app/results/records/RecordsFolder.h"
#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/ClassWorkbook.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/StatisticsWorkbook.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/WorkbookReader.h"
#include "app/results/workbook/WorkbookView.h"
#include "app/results/workbook/XercesSession.h"
#include "tests/app/results/SpreadsheetProgram.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::IsEmpty;

constexpr int kWriters = 6;
constexpr int kRunsEach = 50;
constexpr char16_t kRunCaption[] = u"Прогон";
const std::vector<std::u16string> kPupils = {u"Аня", u"Борис", u"Вера"};
// The class's group and three pupils' accounts, used when running as root.
constexpr gid_t kClassGroup = 2000;
constexpr uid_t kFirstAccount = 2001;
// Writers 1 and 5 are killed: 1 inside a save, 5 at any moment.
constexpr int kKilledInSave = 1;
constexpr int kKilledAnyTime = 5;

int PupilOf(int writer) { return writer % 3; }
// Each pupil saves from two accounts, each account for two pupils.
uid_t AccountOf(int writer) { return kFirstAccount + (writer / 2 + writer % 2) % 3; }

std::string RunId(int writer, int run) {
  return "w" + std::to_string(writer) + "-r" + std::to_string(run);
}

fs::path AcknowledgementFile(const fs::path& acks, int writer) {
  return acks / ("w" + std::to_string(writer));
}

// What the processes tell the test, in memory they all share.
struct Shared {
  std::atomic<int> runsDone[kWriters];  // runs acknowledged
  std::atomic<int> stopReader;
  std::atomic<int> reads;        // times the reader found a file and parsed it
  std::atomic<int> badReads;     // ... and it was not a workbook
  std::atomic<int> readErrors;   // ... or could not read it (a share renamed it away meanwhile)
  std::atomic<int> failedSaves;  // saves that returned false (tried again)
};

void Pause(std::mt19937& random, int maxMilliseconds) {
  std::this_thread::sleep_for(std::chrono::microseconds(
      std::uniform_int_distribution<int>(0, maxMilliseconds * 1000)(random)));
}

// Makes this process one of the pupils' accounts in the class's group.
bool SwitchToAccount(uid_t account) {
  // The group first: once the account is changed, it could not be.
  const gid_t group = kClassGroup;
  return ::setgroups(1, &group) == 0 && ::setgid(kClassGroup) == 0 && ::setuid(account) == 0;
}

// Root may lack the right to change accounts (in some containers); then
// every program runs under the test's own.
bool CanSwitchAccounts() {
  if (::geteuid() != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) std::_Exit(SwitchToAccount(kFirstAccount) ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One program: opens the workbook for its pupil at each run, adds the run's
// row, saves, and once the save returned true notes the run in its own
// acknowledgement file, flushed to the disk.
[[noreturn]] void Writer(int writer, const fs::path& workbook, const fs::path& acks, Shared& shared,
                         bool asPupilsAccount) {
  if (asPupilsAccount && !SwitchToAccount(AccountOf(writer))) std::_Exit(10);
  ::umask(077);  // the strictest a pupil's session may have
  const int ack = ::open(AcknowledgementFile(acks, writer).c_str(),
                         O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (ack < 0) std::_Exit(11);
  std::mt19937 random(1000 + writer);
  const std::u16string path = platform::Utf8ToUtf16(workbook.native());
  for (int run = 0; run < kRunsEach; ++run) {
    Pause(random, 20);
    StatisticsWorkbook statistics(path, kPupils[PupilOf(writer)]);
    const std::string id = RunId(writer, run);
    statistics.AddRow(kRunCaption, platform::Utf8ToUtf16(id), kStringType);
    bool saved = statistics.Save();
    for (int retry = 0; !saved && retry < 5; ++retry) {
      ++shared.failedSaves;
      saved = statistics.Save();
    }
    if (!saved) std::_Exit(12);
    const std::string line = id + "\n";
    if (::write(ack, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fsync(ack) != 0) {
      std::_Exit(13);
    }
    ++shared.runsDone[writer];
  }
  std::_Exit(0);
}

// Parses the file with the program's own reader whenever it can until told
// to stop, counting what it found.
[[noreturn]] void Reader(const fs::path& workbook, Shared& shared) {
  const XercesSession xerces;
  while (shared.stopReader == 0) {
    const FileContents file = ReadWholeFile(workbook);
    if (file.status == FileContents::Status::kFailed) {
      // Over sshfs a file renamed over while it is read reads as gone: a
      // read error, which says nothing of what the file holds.
      ++shared.readErrors;
    } else if (file.status != FileContents::Status::kMissing) {
      ++shared.reads;
      const ParsedWorkbook parsed = file.status == FileContents::Status::kRead
                                        ? ParseWorkbook(file.bytes, u"workbook")
                                        : ParsedWorkbook{nullptr, u"not a file"};
      // A view may miss a run another machine added a moment before (the
      // next save puts it back), but it is always whole.
      if (parsed.document == nullptr) ++shared.badReads;
    }
    std::this_thread::sleep_for(2ms);
  }
  std::_Exit(0);
}

// Names of files made in a folder since the last look.
class TemporaryFileWatch {
 public:
  explicit TemporaryFileWatch(const fs::path& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~TemporaryFileWatch() { ::close(fd_); }
  TemporaryFileWatch(const TemporaryFileWatch&) = delete;
  TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;

  // A file whose name starts with `prefix` was made since the last call.
  bool Created(const std::string& prefix) {
    bool created = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len > 0 && std::string_view(event->name).starts_with(prefix)) created = true;
      }
    }
    return created;
  }

 private:
  int fd_;
};

long CountEntries(const fs::path& folder, const std::string& part) {
  return std::count_if(fs::directory_iterator(folder), fs::directory_iterator(),
                       [&part](const fs::directory_entry& entry) {
                         return entry.path().filename().native().find(part) != std::string::npos;
                       });
}

template <typename Body>
pid_t Fork(Body&& body) {
  const pid_t child = ::fork();
  if (child == 0) body();
  return child;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(WorkbookStressTest, SixProgramsUnderThreeAccountsKeepEveryAcknowledgedRunOnce) {
  const auto started = std::chrono::steady_clock::now();
  // On a share the files belong to the server's account, whoever writes
  // them: there every program runs under this one, and owners and modes
  // are the server's affair.
  const char* sharedFolder = std::getenv("PESTREL_STRESS_FOLDER");
  const bool onShare = sharedFolder != nullptr && *sharedFolder != '\0';
  const bool asPupilsAccounts = !onShare && CanSwitchAccounts();
  if (!asPupilsAccounts) {
    std::printf("[   NOTE   ] %s: all programs run under this account\n",
                onShare ? "on a share" : "accounts cannot be changed");
  }
  const TemporaryFolder temporary;
  // Like the machine-wide folder as the package makes it: the class's
  // group, writable by it, new files taking the folder's group, sticky; and
  // its records folder made with it, since no pupil may make that one.
  ::chmod(temporary.path().c_str(), 0755);
  const fs::path folder = onShare ? fs::path(sharedFolder) / "vanto" : temporary.path() / "vanto";
  const fs::path acks = temporary.path() / "acks";
  fs::create_directories(folder / "records");
  fs::create_directory(acks);
  for (const fs::path& made : {folder, folder / "records"}) {
    if (asPupilsAccounts) {
      ASSERT_EQ(::chown(made.c_str(), 0, kClassGroup), 0);
    }
    ASSERT_EQ(::chmod(made.c_str(), 03775), 0);
  }
  ASSERT_EQ(::chmod(acks.c_str(), 0777), 0);
  const fs::path workbook = folder / "Игра «Пестрель».xls";

  auto* shared = static_cast<Shared*>(
      ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  new (shared) Shared{};

  const pid_t reader = Fork([&] { Reader(workbook, *shared); });
  std::vector<pid_t> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.push_back(Fork([&] { Writer(writer, workbook, acks, *shared, asPupilsAccounts); }));
  }

  // The kills, each after a random number of runs: one the moment its
  // program has made the temporary file of a save (so that it dies while
  // writing it), the other a random moment later, wherever it is.
  std::mt19937 random(42);
  const int killInSaveAfter = std::uniform_int_distribution<int>(5, 40)(random);
  const int killAnyTimeAfter = std::uniform_int_distribution<int>(5, 40)(random);
  const auto anyTimeDelay =
      std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random));
  const std::string victimsTemporary = "." + workbook.filename().native() + ".saving-" +
                                       std::to_string(writers[kKilledInSave]) + "-";
  TemporaryFileWatch watch(folder);
  std::optional<std::chrono::steady_clock::time_point> anyTimeAt;
  bool killedInSave = false, killedAnyTime = false;
  long temporariesOfTheKill = 0;
  std::map<int, int> status;
  const auto deadline = started + 60s;
  while (status.size() < writers.size() && std::chrono::steady_clock::now() < deadline) {
    if (watch.Created(victimsTemporary) && !killedInSave &&
        shared->runsDone[kKilledInSave] >= killInSaveAfter) {
      ::kill(writers[kKilledInSave], SIGKILL);
      killedInSave = true;
      // Until it is reaped no other program takes it for gone, so what it
      // left is still there.
      temporariesOfTheKill = CountEntries(folder, victimsTemporary);
    }
    if (!anyTimeAt && shared->runsDone[kKilledAnyTime] >= killAnyTimeAfter) {
      anyTimeAt = std::chrono::steady_clock::now() + anyTimeDelay;
    }
    if (!killedAnyTime && anyTimeAt && std::chrono::steady_clock::now() >= *anyTimeAt) {
      ::kill(writers[kKilledAnyTime], SIGKILL);
      killedAnyTime = true;
    }
    for (int writer = 0; writer < kWriters; ++writer) {
      int ended = 0;
      if (!status.contains(writer) && ::waitpid(writers[writer], &ended, WNOHANG) > 0) {
        status[writer] = ended;
      }
    }
    std::this_thread::sleep_for(200us);
  }
  for (int writer = 0; writer < kWriters; ++writer) {
    if (status.contains(writer)) continue;
    ::kill(writers[writer], SIGKILL);
    ::waitpid(writers[writer], &status[writer], 0);
    ADD_FAILURE() << "writer " << writer << " did not finish within a minute";
  }
  shared->stopReader = 1;
  int readerStatus = 0;
  ::waitpid(reader, &readerStatus, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  for (int writer = 0; writer < kWriters; ++writer) {
    const bool victim = writer == kKilledInSave || writer == kKilledAnyTime;
    if (victim) {
      EXPECT_TRUE(WIFSIGNALED(status[writer]) && WTERMSIG(status[writer]) == SIGKILL)
          << "writer " << writer << " ended with " << status[writer];
    } else {
      EXPECT_TRUE(WIFEXITED(status[writer]) && WEXITSTATUS(status[writer]) == 0)
          << "writer " << writer << " ended with " << status[writer];
    }
  }
  EXPECT_EQ(readerStatus, 0);
  EXPECT_GE(shared->reads, 20) << "the reader hardly looked";
  // The class folder is sticky, so a pupil who did not make the view writes
  // it in place rather than renaming a new one over it, and a reader that
  // meets such a write while its bytes are copied reads a mix. That is rare
  // (one read in hundreds here, in a reader that does nothing else); a view
  // left broken would fail most reads.
  EXPECT_LE(shared->badReads, shared->reads / 50)
      << "the reader found a file that is not a workbook too often";

  // The teacher's copy, from the records alone, holds every run once.
  {
    const XercesSession xerces;
    const ClassWorkbook teachers =
        BuildClassWorkbook(folder / "records", platform::Utf8ToUtf16(workbook.stem().native()));
    EXPECT_EQ(teachers.skipped.size(), 0u);
    std::map<std::u16string, int> recorded;
    for (const std::u16string& pupil : kPupils) {
      xercesc::DOMElement* sheet = FindPupilWorksheet(*teachers.document, pupil);
      ASSERT_NE(sheet, nullptr);
      for (const auto& row : RowTextsBelow(sheet)) ++recorded[row.at(1)];
    }
    int acknowledgedRuns = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
      for (const std::string& id : Lines(ReadFile(AcknowledgementFile(acks, writer)))) {
        ++acknowledgedRuns;
        EXPECT_EQ(recorded[platform::Utf8ToUtf16(id)], 1) << id << " in the records";
      }
    }
    EXPECT_GE(teachers.runs, static_cast<std::size_t>(acknowledgedRuns));
    EXPECT_LE(teachers.runs, static_cast<std::size_t>(acknowledgedRuns + 2));
  }

  // One more save, by a pupil's program like the others (a save by the test
  // itself would rightly leave the view this account's), brings the class's
  // workbook up to date: every acknowledged run is in its pupil's sheet
  // exactly once; a killed program may also have recorded the run it did
  // not live to acknowledge. The class folder is sticky, so only the
  // account that wrote the view last may replace it: the save is that
  // account's.
  struct stat viewInfo {};
  ASSERT_EQ(::stat(workbook.c_str(), &viewInfo), 0);
  {
    const pid_t lastSave = Fork([&] {
      if (asPupilsAccounts && !SwitchToAccount(viewInfo.st_uid)) std::_Exit(10);
      ::umask(077);
      StatisticsWorkbook again(platform::Utf8ToUtf16(workbook.native()), kPupils[0]);
      std::_Exit(again.Save() ? 0 : 12);
    });
    int ended = 0;
    ::waitpid(lastSave, &ended, 0);
    ASSERT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0)
        << "the last save ended with " << ended;
  }
  std::map<std::string, int> copies;
  std::map<std::string, std::u16string> sheetOf;
  for (const std::u16string& pupil : kPupils) {
    for (const auto& row :
         StatisticsWorkbook(platform::Utf8ToUtf16(workbook.native()), pupil).Rows()) {
      ASSERT_EQ(row.size(), 2u);
      ASSERT_EQ(row[0], kRunCaption);
      const std::string id = platform::Utf16ToUtf8(row[1]);
      ++copies[id];
      sheetOf[id] = pupil;
    }
  }
  const std::string file = ReadFile(workbook);
  std::size_t sheets = 0;
  for (std::size_t at = file.find("<Worksheet "); at != std::string::npos;
       at = file.find("<Worksheet ", at + 1)) {
    ++sheets;
  }
  EXPECT_EQ(sheets, kPupils.size()) << "one sheet per pupil";
  int acknowledged = 0;
  std::vector<std::string> missing, misfiled, unacknowledged;
  for (int writer = 0; writer < kWriters; ++writer) {
    const std::vector<std::string> acked = Lines(ReadFile(AcknowledgementFile(acks, writer)));
    acknowledged += static_cast<int>(acked.size());
    const bool victim = writer == kKilledInSave || writer == kKilledAnyTime;
    if (!victim) {
      EXPECT_EQ(acked.size(), std::size_t{kRunsEach}) << "writer " << writer;
    }
    const std::set<std::string> expected(acked.begin(), acked.end());
    const std::string cutShort = RunId(writer, static_cast<int>(acked.size()));
    for (int run = 0; run < kRunsEach; ++run) {
      const std::string id = RunId(writer, run);
      if (!copies.contains(id)) {
        if (expected.contains(id)) missing.push_back(id);
      } else if (sheetOf[id] != kPupils[PupilOf(writer)]) {
        misfiled.push_back(id);
      } else if (!expected.contains(id) && !(victim && id == cutShort)) {
        unacknowledged.push_back(id);
      }
    }
  }
  EXPECT_THAT(missing, IsEmpty()) << "acknowledged, but not in the file";
  EXPECT_THAT(misfiled, IsEmpty()) << "in another pupil's sheet";
  EXPECT_THAT(unacknowledged, IsEmpty()) << "in the file, but never saved";
  std::vector<std::string> twice;
  for (const auto& [id, count] : copies) {
    if (count != 1) twice.push_back(id);
  }
  EXPECT_THAT(twice, IsEmpty()) << "in the file more than once";

  // A killed save leaves at most its hidden half-written file, which no
  // reader takes for anything; the view the accounts share is the group's
  // to replace, the records folder sticky, and each record its writer's.
  EXPECT_LE(CountEntries(folder, ".saving-") + CountEntries(folder / "records", ".saving-"), 2);
  std::vector<std::pair<fs::path, mode_t>> modes = {
      {workbook, 0664}, {ViewIndexPath(workbook), 0664}, {folder / "records", 03775}};
  for (const auto& entry : fs::directory_iterator(folder / "records")) {
    if (!entry.path().filename().native().starts_with(".")) modes.emplace_back(entry.path(), 0644);
  }
  for (const auto& [file, mode] : modes) {
    if (onShare) break;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << file;
    if (asPupilsAccounts) {
      EXPECT_EQ(info.st_gid, kClassGroup) << file;
      if (file == folder / "records") {
        EXPECT_EQ(info.st_uid, 0u) << file << " is still root's";
      } else {
        EXPECT_GE(info.st_uid, kFirstAccount) << file << " was made by a pupil's account";
      }
    }
  }

  // A spreadsheet program reads the result: one sheet per pupil, each with
  // a line per run.
  if (const std::optional<fs::path> ssconvert = FindProgram("ssconvert")) {
    const fs::path out = temporary.path() / "sheets";
    fs::create_directory(out);
    const fs::path log = temporary.path() / "ssconvert.log";
    ASSERT_EQ(RunProgram({ssconvert->native(), "--export-file-per-sheet", workbook.native(),
                          (out / "%s.csv").native()},
                         log),
              0)
        << ReadFile(log);
    for (const std::u16string& pupil : kPupils) {
      const std::size_t runs = std::count_if(
          sheetOf.begin(), sheetOf.end(), [&](const auto& entry) { return entry.second == pupil; });
      EXPECT_EQ(ReadCsv(out / (platform::Utf16ToUtf8(pupil) + ".csv")).size(), runs)
          << ReadFile(log);
    }
  } else {
    ADD_FAILURE() << "ssconvert is not installed (tools/install-deps.sh adds gnumeric)";
  }

  std::printf(
      "[   NOTE   ] %d runs acknowledged by %d programs, 2 of them killed (%ld half-written "
      "file%s left by the kill in a save), %d saves tried again, %d reads by the reader (%d read "
      "errors), %.1f s\n",
      acknowledged, kWriters, temporariesOfTheKill, temporariesOfTheKill == 1 ? "" : "s",
      shared->failedSaves.load(), shared->reads.load(), shared->readErrors.load(), seconds);
  ::munmap(shared, sizeof(Shared));
}

}  // namespace
}  // namespace results::testing
