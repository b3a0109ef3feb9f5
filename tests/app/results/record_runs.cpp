// A program of the class as the machines test runs it, without a window:
// records runs through the statistics session, each with one row that
// names it, exactly as the shell records a pupil's run.
//
//   record_runs --folder CLASS --outbox OUTBOX --pupil NAME --runs N --id PREFIX
//       records runs PREFIX-0 ... PREFIX-(N-1), each under the caption
//       "Прогон", and waits until the delivery has ended; exit status 0
//       when every run reached the class's records folder;
//   record_runs --folder CLASS --pupil NAME --save
//       one more save of the class's workbook (the view brought up to date
//       from every record), as the next pupil's program does.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/results/records/StatisticsSession.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/StatisticsWorkbook.h"
#include "app/results/workbook/XercesSession.h"
#include "engine/platform/text/Utf.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  fs::path folder, outbox;
  std::string pupil = "Аня", id = "run";
  int runs = 0;
  bool save = false;
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    const auto next = [&]() -> std::string {
      if (n + 1 >= argc) std::exit(2);
      return argv[++n];
    };
    if (argument == "--folder") folder = next();
    else if (argument == "--outbox") outbox = next();
    else if (argument == "--pupil") pupil = next();
    else if (argument == "--runs") runs = std::atoi(next().c_str());
    else if (argument == "--id") id = next();
    else if (argument == "--save") save = true;
    else return 2;
  }
  const std::u16string title = u"Игра «Пестрель»";
  if (save) {
    const results::XercesSession xerces;
    StatisticsWorkbook workbook(platform::Utf8ToUtf16((folder / "Игра «Пестрель».xls").native()),
                                platform::Utf8ToUtf16(pupil));
    return workbook.Save() ? 0 : 1;
  }
  fs::create_directories(outbox.parent_path());
  results::StatisticsSession session(title, {folder, outbox, true}, nullptr);
  for (int run = 0; run < runs; ++run) {
    session.Open(platform::Utf8ToUtf16(pupil));
    session.AddRow(u"Прогон", platform::Utf8ToUtf16(id + "-" + std::to_string(run)),
                   results::kStringType);
    session.AddEmptyRow();
    if (!session.Record()) std::fprintf(stderr, "record_runs: run %d kept in memory only\n", run);
  }
  session.WaitForDelivery();
  const bool delivered = runs == 0 || session.LastRunPlace() == results::StatisticsSession::RunPlace::kDelivered;
  session.Finish(std::chrono::seconds(30));
  std::error_code error;
  const bool outboxEmpty = !fs::exists(outbox, error) || fs::is_empty(outbox, error);
  if (!delivered || !outboxEmpty) {
    std::fprintf(stderr, "record_runs: %s: runs left undelivered\n", id.c_str());
    return 1;
  }
  return 0;
}
