#pragma once
// A spooler for tests: the printers are the ones the test adds, and every
// job they are sent is kept, its PDF in memory and, for a printer given an
// output path, also written there. A printer can be told to take no jobs.
//
// A held spooler is a print server that does not answer: every call waits
// until the test releases it, or until the calling thread's spooler stop
// is requested (then it fails as without a server). A spooler whose
// answers are held is a server that takes each job at once but answers
// late: the job is kept, and its id comes back only at Release, even to a
// caller that has given up. Nothing here waits on the clock. Thread-safe.

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/print/Spooler.h"

namespace platform {

class HeadlessSpooler final : public SpoolerBackend {
 public:
  struct Printer {
    std::u16string name;
    PaperSetup paper;
    bool acceptsJobs = true;
    std::filesystem::path output;  // empty: the PDF is only kept in memory
  };
  struct Job {
    int id = 0;
    std::u16string printer;
    std::u16string title;
    std::string pdf;
    bool cancelled = false;  // it will not print
  };

  // Printers are listed in the order they were added; adding a name that
  // is there replaces that printer.
  void AddPrinter(Printer printer);
  void RemovePrinter(std::u16string_view name);
  // The default printer; empty for none.
  void SetDefault(std::u16string_view name);
  void SetAcceptsJobs(std::u16string_view name, bool accepts);
  std::vector<Job> Jobs() const;
  // Waits until the spooler holds `count` jobs, sent from another thread,
  // or a minute has passed; whether it holds them.
  bool WaitForJobs(size_t count) const;

  // From now on every call waits for Release.
  void Hold();
  // From now on each job is kept at once and its id waits for Release,
  // whatever the caller's stop.
  void HoldAnswers();
  // Lets every waiting call and the later ones go on.
  void Release();
  // How many calls wait for Release now.
  int Waiting() const;

  std::vector<PrinterInfo2> Printers() override;
  std::optional<PaperSetup> DefaultPaper(std::u16string_view printer) override;
  Submission Submit(std::u16string_view printer, std::u16string_view title,
                    std::string_view pdf) override;
  // Marks the job cancelled, held or not.
  bool Cancel(std::u16string_view printer, int jobId) override;

 private:
  Printer* Find(std::u16string_view name);
  // Waits while the spooler is held; false when the calling thread's stop
  // came first.
  bool Answer(std::unique_lock<std::mutex>& lock);

  mutable std::mutex mutex_;
  std::condition_variable_any released_;
  mutable std::condition_variable_any jobAdded_;
  bool held_ = false;
  bool answersHeld_ = false;
  int waiting_ = 0;
  std::vector<Printer> printers_;
  std::u16string default_;
  std::vector<Job> jobs_;
};

}  // namespace platform
