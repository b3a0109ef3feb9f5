// pestrel-statistics, the teacher's view of a class's results: builds a
// workbook from the run records of the statistics folder into the teacher's
// own folder, under a new name each time, and opens it with the desktop's
// spreadsheet program.
//
//   pestrel-statistics [--folder DIR] [--output FILE]
//
// --folder DIR   reads DIR's records (a share mounted elsewhere) instead of
//                the folder the program writes on this machine
// --output FILE  writes FILE (never over an existing file) and opens nothing
//
// One line on stderr for each record file skipped, and why. Exit status 0
// when the workbook was written, 1 when it could not be, 2 for a wrong
// command line.

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/results/ClassWorkbook.h"
#include "app/results/RecordsFolder.h"
#include "app/results/StatisticsLocation.h"
#include "app/results/WorkbookDocument.h"
#include "app/results/WorkbookFile.h"
#include "app/results/XercesSession.h"
#include "engine/platform/text/Utf.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The exercise whose records it reads: the program's window title.
constexpr char16_t kExercise[] = u"Игра «Пестрель»";
// The teacher's folder for the copies, in the home folder.
constexpr char kCopiesFolder[] = "Статистика ВАНТО";

int Usage() {
  std::fputs("usage: pestrel-statistics [--folder DIR] [--output FILE]\n", stderr);
  return 2;
}

std::string Stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  char text[32] = "";
  if (::localtime_r(&now, &parts) != nullptr) {
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &parts);
  }
  return text;
}

fs::path Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? fs::path(home) : fs::current_path();
}

// Writes `bytes` as a new file: at `output` when given, else in the
// teacher's folder under the exercise, the date and the time, with " (2)",
// " (3)", ... when a copy of that second exists. Never replaces a file.
std::optional<fs::path> WriteCopy(const std::optional<fs::path>& output, const std::string& bytes) {
  if (output) {
    const fs::path folder = output->parent_path().empty() ? fs::path(".") : output->parent_path();
    if (const auto failure = results::CreateFileOnce(folder, output->filename(), bytes, 0644)) {
      std::fprintf(stderr, "pestrel-statistics: %s\n",
                   platform::Utf16ToUtf8(failure->Describe()).c_str());
      return std::nullopt;
    }
    return *output;
  }
  const fs::path folder = Home() / kCopiesFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  const std::string base = platform::Utf16ToUtf8(kExercise) + " " + Stamp();
  for (int n = 1; n < 100; ++n) {
    const std::string name = base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".xls";
    const auto failure = results::CreateFileOnce(folder, name, bytes, 0644);
    if (!failure) return folder / name;
    if (failure->error != std::errc::file_exists) {
      std::fprintf(stderr, "pestrel-statistics: %s\n",
                   platform::Utf16ToUtf8(failure->Describe()).c_str());
      return std::nullopt;
    }
  }
  return std::nullopt;
}

void Open(const fs::path& file) {
  char program[] = "xdg-open";
  std::string path = file.native();
  char* arguments[] = {program, path.data(), nullptr};
  pid_t child = 0;
  if (::posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0) {
    std::fprintf(stderr, "pestrel-statistics: cannot run xdg-open; the workbook is %s\n",
                 file.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> folder;
  std::optional<fs::path> output;
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    if ((argument == "--folder" || argument == "--output") && n + 1 < argc) {
      (argument == "--folder" ? folder : output) = fs::path(argv[++n]);
    } else if (argument == "--help" || argument == "-h") {
      Usage();
      return 0;
    } else {
      return Usage();
    }
  }
  if (!folder) folder = results::ReadableStatisticsFolder();
  const fs::path records = *folder / results::kRecordsFolderName;

  const results::XercesSession xerces;
  results::ClassWorkbook workbook = results::BuildClassWorkbook(
      records, results::ForWorkbook(kExercise));
  for (const std::string& line : workbook.skipped) {
    std::fprintf(stderr, "pestrel-statistics: skipped %s\n", line.c_str());
  }
  if (!workbook.problem.empty()) {
    std::fprintf(stderr, "pestrel-statistics: cannot read %s: %s\n", records.c_str(),
                 workbook.problem.c_str());
  }
  std::string bytes;
  if (!results::SerializeWorkbook(workbook.document.get(), bytes)) {
    std::fputs("pestrel-statistics: the workbook cannot be written as XML\n", stderr);
    return 1;
  }
  const std::optional<fs::path> written = WriteCopy(output, bytes);
  if (!written) return 1;
  std::fprintf(stderr, "pestrel-statistics: %zu runs from %s written to %s\n", workbook.runs,
               records.c_str(), written->c_str());
  if (!output) Open(*written);
  return 0;
}
