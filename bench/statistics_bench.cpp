// The class's statistics with a class of 30 pupils x 100 runs already in the
// records folder: recording one more run (the outbox write, its delivery
// into the records folder and the view brought up to date, all as the
// session's thread does them), and the teacher's workbook built from the
// 3 000 records and written, as pestrel-statistics --output does.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/results/ClassWorkbook.h"
#include "app/results/LocalTimeText.h"
#include "app/results/RecordsFolder.h"
#include "app/results/StatisticsCaptions.h"
#include "app/results/StatisticsSession.h"
#include "app/results/WorkbookDocument.h"
#include "app/results/WorkbookFile.h"
#include "app/results/WorkbookView.h"
#include "app/results/XercesSession.h"
#include "engine/platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kTitle[] = u"Игра «Пестрель»";
constexpr int kPupils = 30;
constexpr int kRunsEach = 100;

std::u16string Pupil(int n) { return u"Ученик " + platform::Utf8ToUtf16(std::to_string(n + 1)); }

results::RunRecord Run(int pupil, int run) {
  results::RunRecord record;
  record.exercise = kTitle;
  record.pupil = Pupil(pupil);
  record.machine = "class-3";
  record.user = 1000 + static_cast<std::uint32_t>(pupil);
  record.started = 1'765'000'000 + (run * kPupils + pupil) * 600;
  record.written = record.started + 120;
  record.order = static_cast<std::uint64_t>(run);
  const std::u16string s = u"String", n = u"Number";
  record.rows = {{{s, std::u16string(results::kStartTimeCaption)}, {s, results::FormatStartTime(record.started)}},
                 {{s, std::u16string(results::kExtraInstructionCallsCaption)}, {n, u"1"}},
                 {{s, std::u16string(results::kTotalSecondsCaption)}, {n, u"120"}},
                 {}};
  return record;
}

// A class's folder in the temporary folder with its 3 000 records (written
// plainly, to make it quickly) and its view.
struct ClassFolder {
  ClassFolder() {
    std::string pattern = (fs::temp_directory_path() / "statistics-bench-XXXXXX").native();
    root = ::mkdtemp(pattern.data());
    folder = root / "vanto";
    fs::create_directories(folder / "records");
    for (int run = 0; run < kRunsEach; ++run) {
      for (int pupil = 0; pupil < kPupils; ++pupil) {
        const results::RunRecord record = Run(pupil, run);
        std::ofstream(folder / "records" / results::NewRunRecordName(record))
            << results::FormatRunRecord(record);
      }
    }
    const results::XercesSession xerces;
    results::UpdateWorkbookView(folder / "Игра «Пестрель».xls", folder / "records", kTitle);
  }
  ~ClassFolder() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  fs::path folder;
};

void BM_RecordARunIntoAClassOf3000Runs(benchmark::State& state) {
  const ClassFolder classFolder;
  // Delivered in Record itself, so that the whole of it is timed.
  const results::StatisticsSession::ScopedInlineDelivery inline_;
  results::StatisticsSession session(kTitle, {classFolder.folder, classFolder.root / "outbox", true},
                                     nullptr);
  session.Open(Pupil(7));
  int run = 0;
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
BENCHMARK(BM_RecordARunIntoAClassOf3000Runs)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_TeachersWorkbookOf3000Records(benchmark::State& state) {
  const ClassFolder classFolder;
  const results::XercesSession xerces;
  int copy = 0;
  for (auto _ : state) {
    const results::ClassWorkbook workbook =
        results::BuildClassWorkbook(classFolder.folder / "records", kTitle);
    std::string bytes;
    results::SerializeWorkbook(workbook.document.get(), bytes);
    results::CreateFileOnce(classFolder.root, "copy-" + std::to_string(copy++) + ".xls", bytes, 0644);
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
