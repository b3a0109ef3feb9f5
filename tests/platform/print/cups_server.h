#pragma once
// A print server of the test's own: a CUPS scheduler started as the current
// user in a fresh temporary folder, with its own configuration, spool and
// logs, listening only on a socket in that folder. Its queues print to
// file: devices, so every job's PDF lands in the folder where the test can
// read it. While it lives, CUPS_SERVER points this process (and every
// command it runs) at that socket; the destructor stops the scheduler,
// puts CUPS_SERVER back and removes the folder.
//
// Nothing here skips: a machine without the scheduler fails the test with
// the reason (tools/install-deps.sh installs it).

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testprint {

namespace fs = std::filesystem;

// Points CUPS_SERVER and libcups at `server` for as long as it lives, and
// hides the variables that name a default printer of the machine's user.
class ScopedCupsServerVariable {
 public:
  explicit ScopedCupsServerVariable(const std::string& server);
  ~ScopedCupsServerVariable();
  ScopedCupsServerVariable(const ScopedCupsServerVariable&) = delete;
  ScopedCupsServerVariable& operator=(const ScopedCupsServerVariable&) = delete;

 private:
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved_;
};

struct QueueSpec {
  std::string name;
  std::string pageSize = "A4";  // "A4" or "Letter"
  int dotsPerInch = 0;          // 0: the queue names no resolution
  // The strip of the sheet the printer cannot print on, in points.
  int marginPoints = 0;
  // The queue's filter fails every job, as a broken printer driver does.
  bool failing = false;
  // Where the queue sends its jobs; empty: a file OutputOf(name).
  std::string device = "";
};

struct JobRecord {
  int id = 0;
  std::string title;
  int state = 0;  // IPP job state: 3 pending ... 9 completed
};

class CupsServer {
 public:
  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  // Whether the scheduler runs; why not, when it does not.
  bool Started() const { return started_; }
  const std::string& Problem() const { return problem_; }
  const std::string& Socket() const { return socket_; }

  // Adds a queue whose PDFs go to OutputOf(name). False (with Problem())
  // when the scheduler refuses it.
  bool AddQueue(const QueueSpec& queue);
  bool SetDefault(const std::string& name);
  // A stopped queue keeps the jobs it is sent until it is started again.
  bool StopQueue(const std::string& name);
  bool StartQueue(const std::string& name);
  // A rejecting queue refuses new jobs.
  bool RejectJobs(const std::string& name);
  bool RemoveQueue(const std::string& name);
  // Stops the scheduler now, as a server that goes away.
  void Kill();

  fs::path OutputOf(const std::string& name) const;
  // Every job the queue was sent, oldest first.
  std::vector<JobRecord> Jobs(const std::string& name) const;
  // Waits until job `id` has finished one way or another (completed,
  // stopped, cancelled or aborted) and returns its last state; 0 when it
  // could not be found. The scheduler runs the job on its own processes, so
  // this is the one place the tests wait on real time, for at most 30 s.
  int WaitForJob(const std::string& name, int id) const;
  // The scheduler's log, to show why something failed.
  std::string ErrorLog() const;

 private:
  bool Run(const std::vector<std::string>& command);
  void WriteConfiguration();

  fs::path folder_;
  std::string socket_;
  pid_t pid_ = -1;
  bool started_ = false;
  std::string problem_;
  std::optional<ScopedCupsServerVariable> variable_;
};

}  // namespace testprint
