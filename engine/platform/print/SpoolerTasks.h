#pragma once
// SpoolerTasks: the calls to the print spooler that the window's thread
// must not wait for (listing the printers, sending a job), each on a
// thread of its own.
//
//   auto task = tasks.Start<std::vector<PrinterInfo2>>(
//       [] { return EnumPrintersW(PRINTER_ENUM_LOCAL); });
//   ... later, on the window's thread, say in an update:
//   if (std::optional<std::vector<PrinterInfo2>> printers = task->Take()) ...
//
// A task's thread names its stop token for the spooler (Spooler.h), so a
// task that is abandoned, or stopped with all the others, gives up what it
// waits for on the server within a fraction of a second. When a task has
// its result it calls the wake-up the tasks were made with (the program
// posts an empty window message, so that a main loop asleep waiting for
// input wakes and takes it). A result nobody takes (the dialog that asked
// is gone) is dropped with the task, which is then abandoned.
//
// A job the spooler took is the caller's once the task's result is taken.
// A task abandoned before that (the dialog stopped waiting and told the
// pupil the printer does not answer) leaves a job nobody knows of, which
// would print beside the one sent again: its thread stays until the result
// is taken or the task abandoned, and then cancels the job (SpooledJobs).
//
// Stop (and the destructor) asks every task to stop and joins its thread:
// the program's end waits for no print server, but for the cancel of a job
// whose result was never taken, within that call's short limits.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "engine/platform/print/Spooler.h"

namespace platform {

template <class T>
class SpoolerTask {
 public:
  SpoolerTask(std::future<T> result, std::stop_source stop, std::shared_ptr<SpooledJobs> jobs)
      : result_(std::move(result)), stop_(std::move(stop)), jobs_(std::move(jobs)) {}
  // A task dropped before its result was taken is abandoned.
  ~SpoolerTask() {
    if (result_.valid()) stop_.request_stop();
  }
  SpoolerTask(const SpoolerTask&) = delete;
  SpoolerTask& operator=(const SpoolerTask&) = delete;

  // The result once the task has finished, without waiting; nothing before
  // that, and nothing after it was taken once. The jobs it sent are the
  // taker's from then on.
  std::optional<T> Take() {
    if (!result_.valid()) return std::nullopt;
    if (result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    jobs_->HandOver();
    return result_.get();
  }
  // Asks the task to stop; its result, if it still comes, is dropped, and
  // the jobs it sent are cancelled.
  void Abandon() { stop_.request_stop(); }
  // Whether Abandon was called.
  bool Abandoned() const { return stop_.stop_requested(); }

 private:
  std::future<T> result_;
  std::stop_source stop_;
  std::shared_ptr<SpooledJobs> jobs_;
};

class SpoolerTasks {
 public:
  // `wake` runs on a task's thread after its result is set; empty for none.
  explicit SpoolerTasks(std::function<void()> wake) : wake_(std::move(wake)) {}
  ~SpoolerTasks() { Stop(); }
  SpoolerTasks(const SpoolerTasks&) = delete;
  SpoolerTasks& operator=(const SpoolerTasks&) = delete;

  // Runs `work` on a thread of its own, its spooler stop token set to the
  // task's. `work` may watch the token too (CurrentSpoolerStop).
  template <class T>
  std::shared_ptr<SpoolerTask<T>> Start(std::function<T()> work) {
    auto promise = std::make_shared<std::promise<T>>();
    std::future<T> result = promise->get_future();
    auto jobs = std::make_shared<SpooledJobs>();
    std::jthread& thread =
        Launch([work = std::move(work), promise] { promise->set_value(work()); }, jobs);
    return std::make_shared<SpoolerTask<T>>(std::move(result), thread.get_stop_source(),
                                            std::move(jobs));
  }

  // Asks every task to stop and waits until their threads have ended.
  void Stop();
  // Waits until every task started so far has its result, however long
  // that takes; for tests, which release what the tasks wait for first.
  void Wait();

 private:
  // Starts `body` on a new thread (after joining those that are done),
  // with the spooler stop token, where its jobs are recorded, and the
  // wake-up around it; the thread then cancels the jobs of an abandoned
  // task.
  std::jthread& Launch(std::function<void()> body, std::shared_ptr<SpooledJobs> jobs);

  struct Running {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> ready;     // the result is there
    std::shared_ptr<std::atomic<bool>> finished;  // the thread is done
  };
  std::function<void()> wake_;
  std::vector<Running> running_;
};

}  // namespace platform
