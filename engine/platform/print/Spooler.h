#pragma once
// The print spooler: which printers there are, which one is the default,
// the paper each prints on, and the jobs handed to them.
//
// Two backends exist. The CUPS backend (cups/) asks the print server that
// libcups finds (CUPS_SERVER, client.conf, the local scheduler) and is the
// one the program uses. The headless backend (headless/) keeps a list of
// printers the test sets up and collects the jobs they are sent.
//
// The Win32-shaped calls below all go to the current backend:
//
//   for (const PrinterInfo2& p : EnumPrintersW(PRINTER_ENUM_LOCAL)) ...
//   GetProfileStringW(u"windows", u"device", u",,,")  // "<default>,winspool,CUPS:"
//   std::unique_ptr<PrinterDC> dc = CreateDCW(u"Office");  // null: no such printer
//   ... StartDocW, StartPage, TextOutW, EndPage, EndDoc on the dc (PrinterDC.h)
//   DeleteDC(std::move(dc));
//
// None of them ever throws or ends the program: a missing server, an
// unknown printer or a refused job come back as an empty list, a null
// device context or SP_ERROR, with one debug line for what went wrong.
//
// A print server may take long to answer, or never answer, so the window's
// thread makes none of these calls: SpoolerTasks runs them on threads of
// their own. A thread may name a stop token (ScopedSpoolerStop); once it
// is requested, the calls that thread is in give up within a fraction of
// a second and later ones fail at once, as if there were no server.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/print/PrintTypes.h"

namespace platform {

class PrinterDC;

class SpoolerBackend {
 public:
  SpoolerBackend() = default;
  SpoolerBackend(const SpoolerBackend&) = delete;
  SpoolerBackend& operator=(const SpoolerBackend&) = delete;
  virtual ~SpoolerBackend() = default;

  // The printers in the spooler's order; empty when there is no server or
  // it has no queues.
  virtual std::vector<PrinterInfo2> Printers() = 0;
  // The paper of the printer named `printer`; nothing when there is no such
  // printer (or no server to ask).
  virtual std::optional<PaperSetup> DefaultPaper(std::u16string_view printer) = 0;

  // What became of a job handed to the spooler: its id (> 0) once the
  // spooler has the whole document, or 0 and why not.
  struct Submission {
    int jobId = 0;
    std::u16string problem;
  };
  // Spools one job of one PDF document titled `title` to `printer`.
  virtual Submission Submit(std::u16string_view printer, std::u16string_view title,
                            std::string_view pdf) = 0;
  // Cancels job `jobId` of `printer`, one that nobody waits for any more:
  // its id came after the call that sent it was given up, so it would
  // print beside the job sent again. Whatever the calling thread's stop,
  // within a short bound of its own. Whether the spooler cancelled it.
  virtual bool Cancel(std::u16string_view printer, int jobId) = 0;
};

// The jobs the spooler took from one task's calls (SpoolerTasks.h), kept
// until the task's result is taken: the id of a job is the caller's word
// that it prints, so a job whose task was given up before its result was
// taken is nobody's, and is cancelled rather than printed beside the job
// sent again. Thread-safe.
class SpooledJobs {
 public:
  struct Job {
    std::shared_ptr<SpoolerBackend> spooler;
    std::u16string printer;
    int id = 0;
  };
  // A job the spooler took on the task's thread.
  void Record(Job job);
  // The task's result was taken: its jobs are the taker's.
  void HandOver();
  // Waits, once the task's work is done, until its result is taken (then
  // nothing) or `stop` is requested first (then the jobs to cancel). At
  // once when the task sent no job.
  std::vector<Job> AwaitHandOver(const std::stop_token& stop);

 private:
  std::mutex mutex_;
  std::condition_variable_any handedOver_;
  std::vector<Job> jobs_;
  bool taken_ = false;
};

// Names the stop token of the spooler calls this thread makes while it
// lives (one at a time per thread), and where the jobs it sends are
// recorded (none: not recorded).
class ScopedSpoolerStop {
 public:
  explicit ScopedSpoolerStop(std::stop_token stop, std::shared_ptr<SpooledJobs> jobs = nullptr);
  ~ScopedSpoolerStop();
  ScopedSpoolerStop(const ScopedSpoolerStop&) = delete;
  ScopedSpoolerStop& operator=(const ScopedSpoolerStop&) = delete;
};
// This thread's stop token; one that is never requested where none was
// named.
const std::stop_token& CurrentSpoolerStop();
// Where this thread's jobs are recorded; null where nothing was named.
SpooledJobs* CurrentSpooledJobs();

// The backend the calls below use: the one installed last, or else CUPS.
// Safe from any thread.
std::shared_ptr<SpoolerBackend> CurrentSpoolerBackend();
// Installs `backend`; null goes back to CUPS. Device contexts made on the
// previous backend keep it alive and keep spooling to it, and so do calls
// in progress on other threads.
void InstallSpoolerBackend(std::shared_ptr<SpoolerBackend> backend);

// The printers of this machine, in the spooler's order. Only
// PRINTER_ENUM_LOCAL is known; any other flags give an empty list.
std::vector<PrinterInfo2> EnumPrintersW(uint32_t flags);

// The one profile entry this system keeps: section "windows", key "device"
// (both in any case) is "<default printer>,winspool,CUPS:". Any other
// entry, or no default printer, gives `defaultValue`.
std::u16string GetProfileStringW(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view defaultValue);

// A device context for the printer named `device`, on its default paper
// and resolution (PrinterDC.h). Null when there is no such printer or its
// font cannot be made.
std::unique_ptr<PrinterDC> CreateDCW(std::u16string_view device);
// Deletes the device context. A document still open is dropped unspooled.
void DeleteDC(std::unique_ptr<PrinterDC> dc);

}  // namespace platform
