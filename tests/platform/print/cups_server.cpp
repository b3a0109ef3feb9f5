/*
 * Runs a private CUPS scheduler for print tests. The constructor makes a temporary folder, writes
 * configuration files and two shell filters into it, spawns cupsd, and polls its Unix socket until
 * it accepts; only then does it point CUPS_SERVER and libcups at that socket. AddQueue and the
 * other queue calls run the admin tools through Run, which puts the tool's new log output in
 * problem_ when it fails. Jobs and WaitForJob query the scheduler through libcups. The destructor
 * stops the scheduler, restores the environment and deletes the folder.
 */
#include "tests/platform/print/cups_server.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Passed to posix_spawn so the admin tools, spawned after construction, inherit CUPS_SERVER and
// reach this scheduler.
extern char** environ;

namespace testprint {

namespace {

using Clock = std::chrono::steady_clock;

// Absolute paths are needed because posix_spawn, unlike posix_spawnp, does not search PATH.
constexpr const char* kScheduler = "/usr/sbin/cupsd";
constexpr const char* kAdmin = "/usr/sbin/lpadmin";
constexpr const char* kEnable = "/usr/sbin/cupsenable";
constexpr const char* kDisable = "/usr/sbin/cupsdisable";
constexpr const char* kReject = "/usr/sbin/cupsreject";
// The constructor's socket poll and WaitForJob's job poll are bounded by these timeouts, and both
// poll every 20 ms.
constexpr auto kStartTimeout = std::chrono::seconds(20);
constexpr auto kJobTimeout = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(20);

// The temporary stream is closed at the end of the statement, so the permissions are set on the
// complete file; fs::permissions throws if it fails.
void WriteText(const fs::path& path, const std::string& text, fs::perms perms) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::permissions(path, perms);
}

// A missing file reads as an empty string, so ErrorLog works even when a log was never written.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Probes whether the scheduler is listening by connecting and closing at once; the zeroed address
// keeps the path's terminating byte.
bool Accepts(const std::string& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

// Runs `command` with its output appended to `log`; its exit status, or -1.
int Spawn(const std::vector<std::string>& command, const fs::path& log, pid_t* pidOut) {
  // posix_spawn takes non-const argv; the strings outlive the call, so their c_str pointers stay
  // valid.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdin comes from /dev/null so no tool waits for input. Stderr is duplicated from the reopened
  // stdout, so the dup2 must come after the open or errors would miss the log.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Any spawn failure gives -1, which never matches a tool's 0 success.
  if (error != 0) return -1;
  // With pidOut, the child is left running and 0 means only that it started; the caller must reap
  // it, as Kill does.
  if (pidOut != nullptr) {
    *pidOut = pid;
    return 0;
  }
  int status = 0;
  // Retries when a signal interrupts the wait, so the status is that of the exited child.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A PostScript printer description that takes PDF as it is: the queue's
// one filter copies the document to the device unchanged.
std::string Description(const QueueSpec& queue, const fs::path& filter) {
  struct Sheet {
    const char* name;
    int width, height;
  };
  // Sizes are in PostScript points (1/72 inch).
  const Sheet sheets[] = {{"A4", 595, 842}, {"Letter", 612, 792}};
  // The same margin applies on all four sides: with m = 18, A4's ImageableArea is "18 18 577 824".
  const int m = queue.marginPoints;
  std::ostringstream ppd;
  ppd << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      << "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
      << "*PCFileName: \"PDFCOPY.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(PDF copy)\"\n"
      << "*ModelName: \"PDF copy\"\n*ShortNickName: \"PDF copy\"\n*NickName: \"PDF copy\"\n"
      << "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
      << "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
      << "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
      << "*cupsFilter: \"application/pdf 0 " << filter.string() << "\"\n";
  for (const char* option : {"PageSize", "PageRegion"}) {
    ppd << "*OpenUI *" << option << ": PickOne\n*OrderDependency: 10 AnySetup *" << option
        << "\n*Default" << option << ": " << queue.pageSize << "\n";
    for (const Sheet& s : sheets) {
      ppd << "*" << option << " " << s.name << "/" << s.name << ": \"<</PageSize[" << s.width << " "
          << s.height << "]>>setpagedevice\"\n";
    }
    ppd << "*CloseUI: *" << option << "\n";
  }
  ppd << "*DefaultImageableArea: " << queue.pageSize << "\n";
  for (const Sheet& s : sheets) {
    ppd << "*ImageableArea " << s.name << "/" << s.name << ": \"" << m << " " << m << " "
        << s.width - m << " " << s.height - m << "\"\n";
  }
  ppd << "*DefaultPaperDimension: " << queue.pageSize << "\n";
  for (const Sheet& s : sheets) {
    ppd << "*PaperDimension " << s.name << "/" << s.name << ": \"" << s.width << " " << s.height
        << "\"\n";
  }
  // A Resolution option is written only for a positive dotsPerInch; otherwise the description has
  // none.
  if (queue.dotsPerInch > 0) {
    ppd << "*OpenUI *Resolution: PickOne\n*OrderDependency: 10 AnySetup *Resolution\n"
        << "*DefaultResolution: " << queue.dotsPerInch << "dpi\n*Resolution " << queue.dotsPerInch
        << "dpi/" << queue.dotsPerInch << " DPI: \"\"\n"
        << "*CloseUI: *Resolution\n";
  }
  return ppd.str();
}

}  // namespace

// All three variables are saved and unset, so no destination from the caller's environment reaches
// the tests; only CUPS_SERVER is then set.
ScopedCupsServerVariable::ScopedCupsServerVariable(const std::string& server) {
  for (const char* name : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
    const char* value = std::getenv(name);
    saved_.push_back(
        Saved{name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    ::unsetenv(name);
  }
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  // libcups remembers its server; it has to be told of the change.
  cupsSetServer(server.c_str());
}

// Each variable gets back its old value, or is removed if it had none; passing null makes libcups
// return to its default server lookup.
ScopedCupsServerVariable::~ScopedCupsServerVariable() {
  for (const Saved& s : saved_) {
    if (s.value) {
      ::setenv(s.name.c_str(), s.value->c_str(), 1);
    } else {
      ::unsetenv(s.name.c_str());
    }
  }
  cupsSetServer(nullptr);
}

// On any failure the constructor sets problem_ and returns with started_ false; an already created
// folder is still removed by the destructor.
CupsServer::CupsServer() {
  std::string pattern = (fs::temp_directory_path() / "pestrel-cups-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the real folder path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = "no temporary folder: " + std::string(std::strerror(errno));
    return;
  }
  folder_ = pattern;
  socket_ = (folder_ / "cups.sock").string();
  if (::access(kScheduler, X_OK) != 0) {
    problem_ =
        std::string(kScheduler) + " is missing: install the CUPS scheduler (tools/install-deps.sh)";
    return;
  }
  WriteConfiguration();
  const fs::path conf = folder_ / "conf";
  // -f keeps cupsd in the foreground, so pid_ is the scheduler itself, which Kill can stop and
  // reap.
  if (Spawn({kScheduler, "-f", "-c", (conf / "cupsd.conf").string(), "-s",
             (conf / "cups-files.conf").string()},
            folder_ / "log" / "cupsd.out", &pid_) != 0) {
    problem_ = "cannot run " + std::string(kScheduler);
    return;
  }
  const auto deadline = Clock::now() + kStartTimeout;
  while (!Accepts(socket_)) {
    int status = 0;
    // WNOHANG reaps a scheduler that died during startup without blocking; clearing pid_ keeps
    // Kill from signalling a reaped process.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      problem_ = "the scheduler ended at once:\n" + ErrorLog();
      return;
    }
    if (Clock::now() > deadline) {
      problem_ = "the scheduler did not open its socket:\n" + ErrorLog();
      return;
    }
    std::this_thread::sleep_for(kPoll);
  }
  // Clients are pointed at the socket only once it accepts connections.
  variable_.emplace(socket_);
  started_ = true;
}

// The scheduler is stopped before its folder is removed; the error_code keeps remove_all from
// throwing out of the destructor.
CupsServer::~CupsServer() {
  Kill();
  variable_.reset();
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

void CupsServer::WriteConfiguration() {
  // These directories are the ones that cups-files.conf names below.
  for (const char* sub : {"conf", "spool", "spool/tmp", "cache", "state", "log", "out", "filters"})
    fs::create_directories(folder_ / sub);
  // When the tests run as root, the scheduler runs filters as its own
  // unprivileged user, which must be able to reach them.
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                    fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(folder_, open);
  fs::permissions(folder_ / "filters", open);
  // The pdf-copy filter copies the file named by its sixth argument, or stdin when none is given;
  // pdf-fail reports an ERROR line and exits 1.
  WriteText(folder_ / "filters" / "pdf-copy",
            "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n", open);
  WriteText(folder_ / "filters" / "pdf-fail", "#!/bin/sh\necho 'ERROR: out of order' >&2\nexit 1\n",
            open);

  const fs::path& f = folder_;
  std::ostringstream files;
  files << "ServerRoot " << (f / "conf").string() << "\nRequestRoot " << (f / "spool").string()
        << "\nTempDir " << (f / "spool/tmp").string() << "\nCacheDir " << (f / "cache").string()
        << "\nStateDir " << (f / "state").string() << "\nServerBin /usr/lib/cups"
        << "\nDataDir /usr/share/cups\nAccessLog " << (f / "log/access_log").string()
        << "\nErrorLog " << (f / "log/error_log").string() << "\nPageLog "
        << (f / "log/page_log").string() << "\nFileDevice Yes\n";
  WriteText(f / "conf" / "cups-files.conf", files.str(),
            fs::perms::owner_read | fs::perms::owner_write);
  // The scheduler listens only on the folder's socket and lets every request through without
  // authentication.
  const std::string scheduler =
      "Listen " + socket_ +
      "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  WriteText(f / "conf" / "cupsd.conf", scheduler, fs::perms::owner_read | fs::perms::owner_write);
}

// The log size is taken first, so on failure problem_ holds only this command's output; command
// must not be empty.
bool CupsServer::Run(const std::vector<std::string>& command) {
  const fs::path log = folder_ / "log" / "commands.log";
  const std::size_t before = fs::exists(log) ? fs::file_size(log) : 0;
  if (Spawn(command, log, nullptr) == 0) return true;
  problem_ = command[0] + " failed: " + ReadText(log).substr(before);
  return false;
}

// Each queue gets its own description file in the folder. Without an explicit device, output goes
// to out/<name>.pdf, and -E enables the queue and makes it accept jobs.
bool CupsServer::AddQueue(const QueueSpec& queue) {
  const fs::path filter = folder_ / "filters" / (queue.failing ? "pdf-fail" : "pdf-copy");
  const fs::path ppd = folder_ / (queue.name + ".ppd");
  WriteText(ppd, Description(queue, filter),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  const std::string device =
      queue.device.empty() ? "file://" + OutputOf(queue.name).string() : queue.device;
  return Run({kAdmin, "-p", queue.name, "-E", "-v", device, "-P", ppd.string()});
}

// Each of these sets problem_ through Run when its tool exits nonzero.
bool CupsServer::SetDefault(const std::string& name) { return Run({kAdmin, "-d", name}); }
bool CupsServer::StopQueue(const std::string& name) { return Run({kDisable, name}); }
bool CupsServer::StartQueue(const std::string& name) { return Run({kEnable, name}); }
bool CupsServer::RejectJobs(const std::string& name) { return Run({kReject, name}); }
bool CupsServer::RemoveQueue(const std::string& name) { return Run({kAdmin, "-x", name}); }

// Does nothing if the scheduler never started or was already reaped; otherwise it sends SIGTERM
// and blocks until the process exits.
void CupsServer::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

fs::path CupsServer::OutputOf(const std::string& name) const {
  return folder_ / "out" / (name + ".pdf");
}

// The default connection uses the server given to cupsSetServer. All users' jobs, completed ones
// included, are returned sorted by ascending id; a failed query gives an empty list.
std::vector<JobRecord> CupsServer::Jobs(const std::string& name) const {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.c_str(), 0, CUPS_WHICHJOBS_ALL);
  std::vector<JobRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(
        JobRecord{jobs[i].id, jobs[i].title ? jobs[i].title : "", static_cast<int>(jobs[i].state)});
  }
  cupsFreeJobs(count, jobs);
  std::sort(records.begin(), records.end(),
            [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
  return records;
}

// Polls at least once, until the job reaches IPP_JSTATE_STOPPED or a later state, or until 30
// seconds pass. It returns the last state seen, or 0 if the job was never listed.
int CupsServer::WaitForJob(const std::string& name, int id) const {
  const auto deadline = Clock::now() + kJobTimeout;
  int state = 0;
  do {
    // Reset on every pass, so a job missing from the latest list reads as 0.
    state = 0;
    for (const JobRecord& job : Jobs(name)) {
      if (job.id == id) state = job.state;
    }
    if (state >= IPP_JSTATE_STOPPED) return state;
    std::this_thread::sleep_for(kPoll);
  } while (Clock::now() < deadline);
  return state;
}

// Combines cupsd's own console output with its error_log for problem_ messages.
std::string CupsServer::ErrorLog() const {
  return ReadText(folder_ / "log" / "cupsd.out") + ReadText(folder_ / "log" / "error_log");
}

}  // namespace testprint
