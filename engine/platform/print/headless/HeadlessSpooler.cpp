/*
 * Keeps the test printers and the submitted jobs under one mutex and answers the SpoolerBackend
 * calls from them. Every backend call except Cancel first goes through Answer. Answer parks the
 * caller on released_ while the spooler is held and counts it in waiting_. Release clears both
 * hold flags and wakes every such wait. Submit records the job and wakes WaitForJobs through
 * jobAdded_ before it waits out held answers, so a test sees the job while its id is still held
 * back.
 */
#include "engine/platform/print/headless/HeadlessSpooler.h"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace platform {

// Linear search by exact name, and every caller already holds mutex_. The pointer points into
// printers_, so any later add or remove leaves it stale.
HeadlessSpooler::Printer* HeadlessSpooler::Find(std::u16string_view name) {
  const auto it = std::find_if(printers_.begin(), printers_.end(),
                               [name](const Printer& p) { return p.name == name; });
  return it == printers_.end() ? nullptr : &*it;
}

// A repeated name is replaced in place, so that printer keeps its position in the listing order.
void HeadlessSpooler::AddPrinter(Printer printer) {
  const std::lock_guard lock(mutex_);
  if (Printer* existing = Find(printer.name)) {
    *existing = std::move(printer);
  } else {
    printers_.push_back(std::move(printer));
  }
}

void HeadlessSpooler::RemovePrinter(std::u16string_view name) {
  const std::lock_guard lock(mutex_);
  // default_ is left as it is, so Printers just finds no printer matching that name.
  std::erase_if(printers_, [name](const Printer& p) { return p.name == name; });
}

void HeadlessSpooler::SetDefault(std::u16string_view name) {
  const std::lock_guard lock(mutex_);
  default_ = name;
}

void HeadlessSpooler::SetAcceptsJobs(std::u16string_view name, bool accepts) {
  const std::lock_guard lock(mutex_);
  if (Printer* printer = Find(name)) printer->acceptsJobs = accepts;
}

std::vector<HeadlessSpooler::Job> HeadlessSpooler::Jobs() const {
  const std::lock_guard lock(mutex_);
  return jobs_;
}

// The predicate's value is returned when the wait ends, so false means there were still fewer than
// count jobs after the minute.
bool HeadlessSpooler::WaitForJobs(size_t count) const {
  std::unique_lock lock(mutex_);
  return jobAdded_.wait_for(lock, std::chrono::minutes(1),
                            [&] { return jobs_.size() >= count; });
}

void HeadlessSpooler::Hold() {
  const std::lock_guard lock(mutex_);
  held_ = true;
}

void HeadlessSpooler::HoldAnswers() {
  const std::lock_guard lock(mutex_);
  answersHeld_ = true;
}

void HeadlessSpooler::Release() {
  {
    const std::lock_guard lock(mutex_);
    held_ = false;
    answersHeld_ = false;
  }
  // The waiters are notified after the lock is dropped, so they can take mutex_ at once.
  released_.notify_all();
}

int HeadlessSpooler::Waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_;
}

bool HeadlessSpooler::Answer(std::unique_lock<std::mutex>& lock) {
  ++waiting_;
  // With a stop token, the wait returns the predicate. It is true at once if the spooler is not
  // held, even when the stop was already requested. It is false only when the stop arrives while
  // the spooler is held.
  const bool answered = released_.wait(lock, CurrentSpoolerStop(), [this] { return !held_; });
  --waiting_;
  return answered;
}

std::vector<PrinterInfo2> HeadlessSpooler::Printers() {
  std::unique_lock lock(mutex_);
  if (!Answer(lock)) return {};
  std::vector<PrinterInfo2> printers;
  for (const Printer& p : printers_) {
    PrinterInfo2& info = printers.emplace_back();
    info.printerName = p.name;
    info.driverName = u"Headless PDF";
    if (p.name == default_) info.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
  }
  return printers;
}

std::optional<PaperSetup> HeadlessSpooler::DefaultPaper(std::u16string_view printer) {
  std::unique_lock lock(mutex_);
  if (!Answer(lock)) return std::nullopt;
  const Printer* p = Find(printer);
  if (p == nullptr) return std::nullopt;
  return p->paper;
}

SpoolerBackend::Submission HeadlessSpooler::Submit(std::u16string_view printer,
                                                   std::u16string_view title,
                                                   std::string_view pdf) {
  std::unique_lock lock(mutex_);
  if (!Answer(lock)) return {0, u"the spooler did not answer"};
  const Printer* p = Find(printer);
  if (p == nullptr) return {0, u"no such printer"};
  if (!p->acceptsJobs) return {0, u"the printer takes no jobs"};
  // A failed write returns before the job is recorded, so that job takes no id.
  if (!p->output.empty()) {
    std::ofstream file(p->output, std::ios::binary | std::ios::trunc);
    file.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    if (!file.flush()) return {0, u"the output file cannot be written"};
  }
  // Jobs are never removed, so ids run 1, 2, 3 in submission order: the third job sent gets 3.
  const int id = static_cast<int>(jobs_.size()) + 1;
  jobs_.push_back(
      Job{id, std::u16string(printer), std::u16string(title), std::string(pdf)});
  // The notify comes before the wait below, and that wait unlocks mutex_, so WaitForJobs and Jobs
  // see the job while its answer is still held.
  jobAdded_.notify_all();
  // The server has the job; its answer is late, and no stop of the caller
  // takes the job back.
  released_.wait(lock, [this] { return !answersHeld_; });
  return {id, {}};
}

// It skips Answer, so it works while the spooler is held. It returns true also for a job already
// cancelled, and false when either the id or the printer does not match.
bool HeadlessSpooler::Cancel(std::u16string_view printer, int jobId) {
  const std::lock_guard lock(mutex_);
  for (Job& job : jobs_) {
    if (job.id == jobId && job.printer == printer) {
      job.cancelled = true;
      return true;
    }
  }
  return false;
}

}  // namespace platform
