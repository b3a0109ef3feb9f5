// A statistics file as the shell finds it at start: opened as the pupil's
// workbook (read, or read as nothing when unreadable), given one more run,
// recorded (the class's workbook then a view of the records, built on the
// file as it was) and opened again. Whatever the file held, the run that
// was recorded must read back.

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/results/workbook/StatisticsWorkbook.h"
#include "app/results/workbook/XercesSession.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/text/Utf.h"
#include "fuzz/FuzzEntries.h"
#include "fuzz/Require.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// A folder of the entry's own: PESTREL_FUZZ_SCRATCH when the fuzz script
// names one (and removes it afterwards, since a fuzzer ends without
// running destructors), else a new one, in memory where the system has
// such a folder: every run saves, and a save flushes the file to its disk.
const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    if (const char* given = std::getenv("PESTREL_FUZZ_SCRATCH"); given != nullptr && *given) {
      return fs::path(given);
    }
    std::error_code error;
    const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm")
                                                              : fs::temp_directory_path();
    std::string pattern = (base / "pestrel-fuzz-XXXXXX").native();
    Require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    return fs::path(pattern);
  }();
  return folder;
}

// Removes the scratch folder's contents, including the records and the
// files moved aside.
void EmptyScratchFolder() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), error)) {
    fs::remove_all(entry.path(), error);
  }
}

}  // namespace

void WorkbookFile(Bytes bytes) {
  // The library stays initialised between runs, as it does while the
  // program shows its screens.
  static const results::XercesSession session;
  const platform::DebugOutputCapture quiet;
  const fs::path file = ScratchFolder() / "Игра «Пестрель».xls";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Require(out.good(), "the file is written");
  }
  const std::u16string path = platform::Utf8ToUtf16(file.native());
  {
    StatisticsWorkbook workbook(path, u"Аня");
    const size_t rows = workbook.Rows().size();
    workbook.AddRow(u"Начало работы", u"12:00:00", u"String");
    workbook.AddRow(u"Время работы", u"35", u"Number");
    workbook.AddEmptyRow();
    Require(workbook.Rows().size() == rows + 3, "the rows are added to the pupil's table");
    if (workbook.Save()) {
      // The class's workbook is a view of the records: what the file held
      // that was no run's is kept beside it, not in it, and runs read from
      // an earlier workbook stand by their own dates, so what is sure is the
      // new run's rows, together, in the pupil's sheet.
      const StatisticsWorkbook again(path, u"Аня");
      const std::vector<std::vector<std::u16string>> read = again.Rows();
      const std::vector<std::vector<std::u16string>> added = {
          {u"Начало работы", u"12:00:00"}, {u"Время работы", u"35"}, {}};
      Require(std::search(read.begin(), read.end(), added.begin(), added.end()) != read.end(),
              "a saved workbook reads back with the new run");
    }
  }
  EmptyScratchFolder();
}

}  // namespace fuzz
