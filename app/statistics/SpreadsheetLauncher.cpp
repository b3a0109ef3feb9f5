#include "app/statistics/SpreadsheetLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace statistics {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How long a helper of the desktop (a query, a launcher) may take: they
// answer at once, but one waiting on a session bus that is not there must
// not keep the teacher's copy unopened for ever.
constexpr auto kHelperLimit = std::chrono::seconds(15);

std::optional<fs::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The environment of this process with `name` set to `value`.
std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, (name + "=").c_str(), name.size() + 1) != 0)
      entries.emplace_back(*entry);
  }
  entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// Waits for `child` until `deadline`; its exit status, or nothing when it
// has not ended by then (it is then left to run, or ended when `end`).
std::optional<int> WaitFor(pid_t child, Clock::time_point deadline, bool end) {
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (end) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  return std::nullopt;
}

// Runs a query of the desktop and gives what it printed, when it ended
// well within the limit.
std::optional<std::string> Query(std::vector<std::string> arguments,
                                 std::vector<std::string> environment) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  FileActions actions;
  posix_spawn_file_actions_adddup2(actions.Get(), pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, argv[0], actions.Get(), nullptr, argv.data(), envp.data());
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }
  const Clock::time_point deadline = Clock::now() + kHelperLimit;
  std::string out;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready{pipeEnds[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
    if (out.size() > 65536) break;  // no answer of a query is that long
  }
  ::close(pipeEnds[0]);
  const std::optional<int> status = WaitFor(child, deadline, true);
  if (status != 0) return std::nullopt;
  return out;
}

std::string Trimmed(std::string text) {
  const auto space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && space(text[start])) ++start;
  return text.substr(start);
}

// A desktop entry's id as a query may print it: one name ending in
// ".desktop", which is all that is passed on.
bool IsEntryId(const std::string& id) {
  return id.size() > 8 && id.ends_with(".desktop") && id.find('/') == std::string::npos &&
         id.front() != '-' && id.find_first_of(" \t\n") == std::string::npos;
}

// The default application's entry for the workbook's type, as the desktop
// names it; empty when it names none.
std::string DefaultEntry() {
  if (const std::optional<fs::path> xdgMime = FindProgram("xdg-mime")) {
    if (const auto answer = Query({xdgMime->native(), "query", "default", kWorkbookType},
                                  EnvironmentWith("LC_ALL", "C.UTF-8"))) {
      // Several may be listed, separated by ";": the first is the default.
      std::string id = Trimmed(*answer);
      id = id.substr(0, id.find(';'));
      if (IsEntryId(id)) return id;
    }
  }
  if (const std::optional<fs::path> gio = FindProgram("gio")) {
    // "Default application for “TYPE”: ID", untranslated in this locale.
    if (const auto answer =
            Query({gio->native(), "mime", kWorkbookType}, EnvironmentWith("LC_ALL", "C.UTF-8"))) {
      std::istringstream lines(*answer);
      for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Default application for")) continue;
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos) continue;
        const std::string id = Trimmed(line.substr(colon + 2));
        if (IsEntryId(id)) return id;
      }
    }
  }
  return {};
}

// Starts a launcher that returns once the application is started, and
// waits for its word (within the limit; past it, it is taken as started).
bool RunLauncher(std::vector<std::string> arguments) {
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = Pointers(arguments);
  pid_t child = 0;
  if (::posix_spawn(&child, argv[0], actions.Get(), nullptr, argv.data(), environ) != 0) {
    return false;
  }
  const std::optional<int> status = WaitFor(child, Clock::now() + kHelperLimit, false);
  return !status || *status == 0;
}

// Starts `arguments` as a program of its own session, which outlives this
// one and does not write into its output.
bool StartDetached(std::vector<std::string> arguments) {
  FileActions actions;
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> argv = Pointers(arguments);
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, argv[0], actions.Get(), &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0;
}

std::vector<fs::path> DataFolders() {
  std::vector<fs::path> folders;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (dataHome != nullptr && dataHome[0] == '/') {
    folders.emplace_back(dataHome);
  } else if (home != nullptr && home[0] == '/') {
    folders.push_back(fs::path(home) / ".local/share");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream dirs(
      dataDirs != nullptr && dataDirs[0] != '\0' ? dataDirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && dir.front() == '/') folders.emplace_back(dir);
  }
  return folders;
}

}  // namespace

fs::path FindDesktopEntry(const std::string& id) {
  if (!IsEntryId(id)) return {};
  for (const fs::path& folder : DataFolders()) {
    const fs::path applications = folder / "applications";
    std::error_code error;
    if (fs::is_regular_file(applications / id, error)) return applications / id;
    // An id "vendor-name.desktop" may stand for vendor/name.desktop.
    if (const std::size_t dash = id.find('-'); dash != std::string::npos) {
      const fs::path nested = applications / id.substr(0, dash) / id.substr(dash + 1);
      if (fs::is_regular_file(nested, error)) return nested;
    }
  }
  return {};
}

Launch OpenInSpreadsheetProgram(const fs::path& file) {
  const std::string id = DefaultEntry();
  if (!id.empty()) {
    const fs::path entry = FindDesktopEntry(id);
    const std::optional<fs::path> gio = FindProgram("gio");
    if (gio && !entry.empty() &&
        RunLauncher({gio->native(), "launch", entry.native(), file.native()})) {
      return {true, "gio launch " + entry.native()};
    }
    if (const std::optional<fs::path> gtkLaunch = FindProgram("gtk-launch")) {
      if (RunLauncher({gtkLaunch->native(), id, file.native()})) return {true, "gtk-launch " + id};
    }
  }
  // No default for the type (a desktop that was never set up): the
  // spreadsheet programs Debian packages, each of which edits the file
  // itself.
  const std::vector<std::vector<std::string>> programs = {
      {"localc"}, {"libreoffice", "--calc"}, {"soffice", "--calc"}, {"gnumeric"}};
  for (const std::vector<std::string>& program : programs) {
    const std::optional<fs::path> found = FindProgram(program[0]);
    if (!found) continue;
    std::vector<std::string> arguments = program;
    arguments[0] = found->native();
    arguments.push_back(file.native());
    if (StartDetached(arguments)) return {true, found->native()};
  }
  return {false, id.empty() ? "no spreadsheet program is set for " + std::string(kWorkbookType) +
                                  " or installed"
                            : "the desktop's " + id + " could not be started"};
}

}  // namespace statistics
