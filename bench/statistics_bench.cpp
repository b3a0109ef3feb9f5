// The class's statistics with a class of 30 pupils x 100 runs already in the
// records folder: recording one more run (the outbox write, its delivery
// into the records folder and the view brought up to date, all as the
// session's thread does them), also among 97 000 files a pupil planted in
// the records folder (records of other exercises, files that are no record,
// records in a classmate's name); the class's view built again from records
// of 1 000 to 8 000 distinct pupils, which must grow with the records, not
// their square; and the teacher's workbook built from the 3 000 records and
// written, as pestrel-statistics --output does.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/results/records/RecordsFolder.h"
#include "app/results/records/StatisticsSession.h"
#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/ClassWorkbook.h"
#include "app/results/workbook/LocalTimeText.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/WorkbookView.h"
#include "app/results/workbook/XercesSession.h"
#include "engine/platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kTitle[] = u"Игра «Пестрель»";
constexpr int kPupils = 30;
constexpr int kRunsEach = 100;

std::u16string Pupil(int n) { return u"Ученик " + platform::Utf8ToUtf16(std::to_string(n + 1)); }

results::RunRecord Run(int pupil, int run, int pupils = kPupils) {
  results::RunRecord record;
  record.exercise = kTitle;
  record.pupil = Pupil(pupil);
  record.machine = "class-3";
  record.user = 1000 + static_cast<std::uint32_t>(pupil);
  record.started = 1'765'000'000 + (run * pupils + pupil) * 600;
  record.written = record.started + 120;
  record.order = static_cast<std::uint64_t>(run);
  const std::u16string s = u"String", n = u"Number";
  record.rows = {{{s, std::u16string(results::kStartTimeCaption)},
                  {s, results::FormatStartTime(record.started)}},
                 {{s, std::u16string(results::kExtraInstructionCallsCaption)}, {n, u"1"}},
                 {{s, std::u16string(results::kTotalSecondsCaption)}, {n, u"120"}},
                 {}};
  return record;
}

// Written plainly, to make a folder quickly.
std::string Put(const fs::path& records, const results::RunRecord& record) {
  const std::string name = results::NewRunRecordName(record);
  std::ofstream(records / name) << results::FormatRunRecord(record);
  return name;
}

// The process's CPU time in the kernel and in the program, to tell a listing
// of the records folder (the kernel's) from the program's own work on a
// machine whose other loads stretch the wall time.
class CpuSplit {
 public:
  explicit CpuSplit(benchmark::State& state) : state_(state) { ::getrusage(RUSAGE_SELF, &start_); }
  ~CpuSplit() {
    rusage end{};
    ::getrusage(RUSAGE_SELF, &end);
    const auto ms = [](const timeval& a, const timeval& b) {
      return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_usec - a.tv_usec) / 1e3;
    };
    const double runs = static_cast<double>(state_.iterations());
    state_.counters["user_ms"] = ms(start_.ru_utime, end.ru_utime) / runs;
    state_.counters["kernel_ms"] = ms(start_.ru_stime, end.ru_stime) / runs;
  }
  CpuSplit(const CpuSplit&) = delete;
  CpuSplit& operator=(const CpuSplit&) = delete;

 private:
  benchmark::State& state_;
  rusage start_{};
};

// A class's folder in the temporary folder with its 3 000 records, `planted`
// files a pupil added among them (a third each: records of another
// exercise, files that are no record, records in a classmate's name owned
// by another account), and its view.
struct ClassFolder {
  explicit ClassFolder(int planted = 0) {
    std::string pattern = (fs::temp_directory_path() / "statistics-bench-XXXXXX").native();
    root = ::mkdtemp(pattern.data());
    folder = root / "vanto";
    const fs::path records = folder / "records";
    fs::create_directories(records);
    for (int run = 0; run < kRunsEach; ++run) {
      for (int pupil = 0; pupil < kPupils; ++pupil) Put(records, Run(pupil, run));
    }
    for (int n = 0; n < planted; ++n) {
      results::RunRecord record = Run(n % kPupils, n / kPupils);
      switch (n % 3) {
        case 0:
          record.exercise = u"Другое упражнение";
          Put(records, record);
          break;
        case 1:
          std::ofstream(records / ("planted-" + std::to_string(n) + ".run"))
              << "pestrel-run 1\njunk\n";
          break;
        case 2: {
          // In a classmate's name, by another account (as root only).
          const std::string name = Put(records, record);
          if (::geteuid() == 0) (void)!::chown((records / name).c_str(), 2000, 2000);
          break;
        }
      }
    }
    const results::XercesSession xerces;
    results::UpdateWorkbookView(folder / "Игра «Пестрель».xls", records, kTitle);
  }
  ~ClassFolder() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  fs::path folder;
};

void BM_RecordARun(benchmark::State& state) {
  const ClassFolder classFolder(static_cast<int>(state.range(0)));
  // Delivered in Record itself, so that the whole of it is timed.
  const results::StatisticsSession::ScopedInlineDelivery inline_;
  results::StatisticsSession session(
      kTitle, {classFolder.folder, classFolder.root / "outbox", true}, nullptr);
  session.Open(Pupil(7));
  int run = 0;
  const CpuSplit split(state);
  for (auto _ : state) {
    session.AddRow(results::kStartTimeCaption, u"14-December-2026 09:00", results::kStringType);
    session.AddRow(results::kExtraInstructionCallsCaption, u"0", results::kNumberType);
    session.AddRow(results::kTotalSecondsCaption, platform::Utf8ToUtf16(std::to_string(run++)),
                   results::kNumberType);
    session.AddEmptyRow();
    session.Record();
    if (session.LastRunPlace() != results::StatisticsSession::RunPlace::kDelivered) {
      state.SkipWithError("the run was not delivered");
      break;
    }
  }
}
// 3 000 runs of the class alone, and among 97 000 planted files: 100 000.
BENCHMARK(BM_RecordARun)->Arg(0)->Arg(97'000)->Unit(benchmark::kMillisecond)->Iterations(50);

// The view's share of it: one record stored, the view brought up to date.
void BM_UpdateTheViewAfterOneRecord(benchmark::State& state) {
  const ClassFolder classFolder(static_cast<int>(state.range(0)));
  const fs::path records = classFolder.folder / "records";
  const results::XercesSession xerces;
  int run = kRunsEach;
  const CpuSplit split(state);
  for (auto _ : state) {
    state.PauseTiming();
    results::StoreRecord(records, results::NewRunRecordName(Run(7, run)), Run(7, run));
    ++run;
    state.ResumeTiming();
    if (results::UpdateWorkbookView(classFolder.folder / "Игра «Пестрель».xls", records, kTitle)
            .outcome != results::ViewUpdate::Outcome::kUpdated) {
      state.SkipWithError("the view was not appended to");
      break;
    }
  }
}
BENCHMARK(BM_UpdateTheViewAfterOneRecord)
    ->Arg(0)
    ->Arg(97'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// The view built again (its index lost) from one run each of `pupils`
// distinct pupils.
void BM_RebuildTheViewOfDistinctPupils(benchmark::State& state) {
  const int pupils = static_cast<int>(state.range(0));
  const ClassFolder classFolder;
  const fs::path records = classFolder.folder / "records";
  for (const auto& entry : fs::directory_iterator(records)) fs::remove(entry.path());
  for (int pupil = 0; pupil < pupils; ++pupil) Put(records, Run(pupil, 0, pupils));
  const fs::path workbook = classFolder.folder / "Игра «Пестрель».xls";
  const results::XercesSession xerces;
  for (auto _ : state) {
    fs::remove(results::ViewIndexPath(workbook));
    if (results::UpdateWorkbookView(workbook, records, kTitle).outcome !=
        results::ViewUpdate::Outcome::kRebuilt) {
      state.SkipWithError("the view was not built again");
      break;
    }
  }
}
BENCHMARK(BM_RebuildTheViewOfDistinctPupils)
    ->Arg(1'000)
    ->Arg(2'000)
    ->Arg(4'000)
    ->Arg(8'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_TeachersWorkbookOf3000Records(benchmark::State& state) {
  const ClassFolder classFolder;
  const results::XercesSession xerces;
  int copy = 0;
  for (auto _ : state) {
    const results::ClassWorkbook workbook =
        results::BuildClassWorkbook(classFolder.folder / "records", kTitle);
    std::string bytes;
    results::SerializeWorkbook(workbook.document.get(), bytes);
    results::CreateFileOnce(classFolder.root, "copy-" + std::to_string(copy++) + ".xls", bytes,
                            0644);
    if (workbook.runs != kPupils * kRunsEach) state.SkipWithError("runs missing");
  }
}
BENCHMARK(BM_TeachersWorkbookOf3000Records)->Unit(benchmark::kMillisecond)->Iterations(5);

// The teacher's copy of a folder of 100 000 records (a school's years of
// runs, or what a pupil planted), built and written as pestrel-statistics
// --output does: target 10 s. Records of 30 pupils from 30 accounts, so
// that the names of the accounts are looked up as the program does.
struct HundredThousandRecords {
  static constexpr int kRecords = 100'000;
  HundredThousandRecords() {
    std::string pattern = (fs::temp_directory_path() / "statistics-bench-XXXXXX").native();
    root = ::mkdtemp(pattern.data());
    records = root / "records";
    fs::create_directories(records);
    for (int n = 0; n < kRecords; ++n) {
      const results::RunRecord record = Run(n % kPupils, n / kPupils);
      std::ofstream(records / results::NewRunRecordName(record)) << results::FormatRunRecord(record);
    }
  }
  ~HundredThousandRecords() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  fs::path records;
};

void BM_TeachersCopyOf100000Records(benchmark::State& state) {
  const HundredThousandRecords folder;
  const results::XercesSession xerces;
  int copy = 0;
  for (auto _ : state) {
    const results::ClassWorkbook workbook = results::BuildClassWorkbook(folder.records, kTitle);
    std::string bytes;
    results::SerializeWorkbook(workbook.document.get(), bytes);
    results::CreateFileOnce(folder.root, "copy-" + std::to_string(copy++) + ".xls", bytes, 0644);
    if (workbook.runs != HundredThousandRecords::kRecords) state.SkipWithError("runs missing");
  }
}
BENCHMARK(BM_TeachersCopyOf100000Records)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
