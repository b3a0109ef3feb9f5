// pestrel-statistics, the teacher's view of a class's results: builds a
// workbook from the run records of the class folder into the teacher's own
// folder, under a new name each time, and opens it with the desktop's
// spreadsheet program (SpreadsheetLauncher.h).
//
//   pestrel-statistics [--folder DIR] [--output FILE] [--window]
//
// --folder DIR   reads the class folder DIR (the folder that holds
//                `records`, a share mounted elsewhere) instead of the one
//                the program writes on this machine
// --output FILE  writes FILE (never over an existing file) and opens nothing
// --window       shows its messages in a window as well as on stderr (the
//                menu entry passes it). Without it they go to a window only
//                when there is a display and stderr is not a terminal;
//                with no display (DISPLAY and WAYLAND_DISPLAY unset) never.
//
// The class folder is judged as the program judges it (FolderTrust.h)
// before anything is read: a folder the program would refuse (a symbolic
// link, a records folder a pupil owns, one others may write that is not
// sticky) is refused here too, with the commands that mend it, since its
// records may be planted. A folder that keeps no modes (a share whose
// server decides) is read, with a note of what the server must ensure.
//
// Messages for the teacher are in Russian; one line on stderr for each
// record file skipped, and why. Exit status 0 when the workbook was
// written, 1 when it was not (a refused or unreadable folder, no records
// of the exercise there, a file that cannot be written), 2 for a wrong
// command line. No workbook is written when there is nothing to show.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/results/records/FolderTrust.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/records/StatisticsLocation.h"
#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/ClassWorkbook.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/XercesSession.h"
#include "app/statistics/SpreadsheetLauncher.h"
#include "app/statistics/TeacherMessages.h"
#include "engine/platform/text/Utf.h"

namespace fs = std::filesystem;

namespace {

using results::FolderTrust;
using statistics::TeacherMessages;

// The exercise whose records it reads: the program's window title.
constexpr char16_t kExercise[] = u"Игра «Пестрель»";
// The teacher's folder for the copies, in the home folder.
constexpr char kCopiesFolder[] = "Статистика ВАНТО";

int Usage() {
  std::fputs("usage: pestrel-statistics [--folder DIR] [--output FILE] [--window]\n", stderr);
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

std::string Exercise() { return platform::Utf16ToUtf8(kExercise); }

// Why a file or folder could not be used, as the teacher reads it.
std::string Reason(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return "её нет";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return "нет прав";
  }
  if (error == std::errc::not_a_directory) return "это не папка";
  if (error == std::errc::file_exists) return "такой файл уже есть";
  if (error == std::errc::no_space_on_device) return "на диске нет места";
  if (error == std::errc::read_only_file_system) return "диск только для чтения";
  return "ошибка системы: " + error.message();
}

// How to point the program at the right folder.
std::string PointElsewhere() {
  return "Если результаты класса в другой папке, укажите её — ту, в которой лежит папка «" +
         std::string(results::kRecordsFolderName) +
         "»:\n  pestrel-statistics --folder ПАПКА_КЛАССА";
}

// Whether `folder` looks like the records folder itself rather than the
// class folder above it.
bool LooksLikeRecordsFolder(const fs::path& folder) {
  if (folder.filename() == results::kRecordsFolderName) return true;
  std::optional<results::FileFailure> failure;
  return !results::ListRecordNames(folder, failure).empty();
}

std::string WhereItLooked(const fs::path& folder, bool given) {
  return (given ? "Папка класса " : "Папка класса на этом компьютере ") + folder.native();
}

std::string NoRecordsFolderText(const fs::path& folder, const FolderTrust& trust, bool given) {
  std::string text = WhereItLooked(folder, given) + ": в ней нет папки с результатами «" +
                     std::string(results::kRecordsFolderName) + "».\n";
  if (LooksLikeRecordsFolder(folder)) {
    text +=
        "Похоже, указана сама папка с результатами; укажите папку над ней:\n  pestrel-statistics "
        "--folder " +
        folder.parent_path().native();
    return text;
  }
  text += "Ученики ещё не сохранили сюда ни одного результата. " + PointElsewhere();
  if (!trust.mend.empty()) {
    text += "\nЧтобы класс сохранял результаты сюда, администратор создаёт эту папку командой:";
    for (const std::string& command : trust.mend) text += "\n  " + command;
  }
  return text;
}

std::string UnreachableText(const fs::path& folder, const FolderTrust& trust, bool given) {
  const std::error_code error = trust.failure ? trust.failure->error : std::error_code();
  const std::string what = trust.folder == folder ? WhereItLooked(folder, given)
                                                  : "Папка с результатами " + trust.folder.native();
  const std::string why = error == std::errc::no_such_file_or_directory
                              ? " не найдена.\n"
                              : " не открывается: " + Reason(error) + ".\n";
  return what + why + PointElsewhere();
}

std::string RefusedText(const FolderTrust& trust) {
  std::string text = "Результаты класса не прочитаны: папке нельзя доверять.\n" +
                     platform::Utf16ToUtf8(trust.teacherProblem) + ".\n";
  if (trust.mend.empty()) {
    return text +
           "Укажите настоящую папку класса (не ссылку):\n  pestrel-statistics --folder "
           "ПАПКА_КЛАССА";
  }
  text += "Администратор исправит это командами:";
  for (const std::string& command : trust.mend) text += "\n  " + command;
  return text;
}

std::string ServerDecidesText(const fs::path& folder) {
  return "Папка " + folder.native() +
         " лежит на файловой системе, которая не хранит права доступа (например, общая папка "
         "SMB): проверить её здесь нельзя, результаты прочитаны как есть. Чтобы ученики не могли "
         "удалять и подменять чужие результаты, администратор должен задать права на самом "
         "сервере: папка класса и папка «" +
         std::string(results::kRecordsFolderName) +
         "» в ней принадлежат root и имеют sticky-бит (chown root:users ПАПКА && chmod 3775 "
         "ПАПКА).";
}

// Writes `bytes` as a new file: at `output` when given, else in the
// teacher's folder under the exercise, the date and the time, with " (2)",
// " (3)", ... when a copy of that second exists. Never replaces a file.
std::optional<fs::path> WriteCopy(const std::optional<fs::path>& output, const std::string& bytes,
                                  const TeacherMessages& tell) {
  const auto cannotWrite = [&](const results::FileFailure& failure) {
    std::fprintf(stderr, "pestrel-statistics: %s\n",
                 platform::Utf16ToUtf8(failure.Describe()).c_str());
    tell.Error("Рабочая книга не записана в " + failure.path.native() + ": " +
               Reason(failure.error) + ".");
    return std::nullopt;
  };
  if (output) {
    const fs::path folder = output->parent_path().empty() ? fs::path(".") : output->parent_path();
    if (const auto failure = results::CreateFileOnce(folder, output->filename(), bytes, 0644)) {
      return cannotWrite(*failure);
    }
    return *output;
  }
  const fs::path folder = Home() / kCopiesFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  const std::string base = Exercise() + " " + Stamp();
  for (int n = 1; n < 100; ++n) {
    const std::string name = base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".xls";
    const auto failure = results::CreateFileOnce(folder, name, bytes, 0644);
    if (!failure) return folder / name;
    if (failure->error != std::errc::file_exists) return cannotWrite(*failure);
  }
  tell.Error("Рабочая книга не записана: в папке " + folder.native() +
             " уже есть сто копий этой секунды.");
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<fs::path> folder;
  std::optional<fs::path> output;
  bool windows = false;
  for (int n = 1; n < argc; ++n) {
    const std::string_view argument = argv[n];
    if ((argument == "--folder" || argument == "--output") && n + 1 < argc) {
      (argument == "--folder" ? folder : output) = fs::path(argv[++n]);
    } else if (argument == "--window") {
      windows = true;
    } else if (argument == "--help" || argument == "-h") {
      Usage();
      return 0;
    } else {
      return Usage();
    }
  }
  const TeacherMessages tell(windows || TeacherMessages::WindowsByDefault());
  const bool given = folder.has_value();
  if (!folder) folder = results::ReadableStatisticsFolder();
  // "class/records/" names the folder "records", as the hints need it.
  if (!folder->has_filename() && folder->has_relative_path()) folder = folder->parent_path();

  // What the teacher should know although the workbook was made.
  std::vector<std::string> notes;
  const FolderTrust trust = results::CheckClassFolder(*folder);
  switch (trust.verdict) {
    case FolderTrust::Verdict::kTrusted:
      break;
    case FolderTrust::Verdict::kServerDecides:
      notes.push_back(ServerDecidesText(trust.folder));
      break;
    case FolderTrust::Verdict::kNoRecords:
      tell.Error(NoRecordsFolderText(*folder, trust, given));
      return 1;
    case FolderTrust::Verdict::kRefused:
      std::fprintf(stderr, "pestrel-statistics: refused: %s\n", trust.problem.c_str());
      tell.Error(RefusedText(trust));
      return 1;
    case FolderTrust::Verdict::kUnreachable:
      tell.Error(UnreachableText(*folder, trust, given));
      return 1;
  }
  const fs::path records = *folder / results::kRecordsFolderName;

  const results::XercesSession xerces;
  results::ClassWorkbook workbook =
      results::BuildClassWorkbook(records, results::ForWorkbook(kExercise));
  for (const std::string& line : workbook.skipped) {
    std::fprintf(stderr, "pestrel-statistics: %s\n", line.c_str());
  }
  if (workbook.failure) {
    tell.Error("Папка с результатами " + records.native() +
               " не читается: " + Reason(workbook.failure->error) + ".\n" + PointElsewhere());
    return 1;
  }
  if (workbook.runs == 0 && workbook.suspects == 0) {
    std::string text = "В папке с результатами " + records.native() +
                       " нет результатов упражнения «" + Exercise() + "».";
    if (!workbook.skipped.empty()) {
      text += " Пропущено файлов, которые не читаются как результаты: " +
              std::to_string(workbook.skipped.size()) + ".";
    }
    tell.Error(text + "\n" + PointElsewhere());
    return 1;
  }
  if (workbook.suspects > 0) {
    notes.push_back("Записей, сделанных не той учётной записью, что в них указана: " +
                    std::to_string(workbook.suspects) + ". Они не учтены и перечислены на листе «" +
                    platform::Utf16ToUtf8(results::kSuspectSheetName) + "».");
  }
  if (!workbook.ownersKept) {
    notes.push_back("Файловая система папки " + records.native() +
                    " не хранит владельцев файлов: кто записал каждый запуск, проверить нельзя.");
  }
  if (workbook.unread > 0) {
    notes.push_back("Записей в папке больше предела: " + std::to_string(workbook.unread) +
                    " не прочитаны.");
  }

  std::string bytes;
  if (!results::SerializeWorkbook(workbook.document.get(), bytes)) {
    std::fputs("pestrel-statistics: the workbook cannot be written as XML\n", stderr);
    tell.Error("Рабочая книга не записана: её не удалось составить.");
    return 1;
  }
  const std::optional<fs::path> written = WriteCopy(output, bytes, tell);
  if (!written) return 1;
  std::fprintf(stderr, "pestrel-statistics: запусков: %zu, из %s записаны в %s\n", workbook.runs,
               records.c_str(), written->c_str());
  if (!output) {
    const statistics::Launch launch = statistics::OpenInSpreadsheetProgram(*written);
    std::fprintf(stderr, "pestrel-statistics: %s\n", launch.how.c_str());
    if (!launch.started) {
      notes.push_back("Программа для таблиц не найдена. Рабочая книга сохранена здесь:\n" +
                      written->native());
    }
  }
  if (!notes.empty()) {
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "\n\n") + note;
    tell.Note(text);
  }
  return 0;
}
