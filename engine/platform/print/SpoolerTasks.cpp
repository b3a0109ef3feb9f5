/*
 * Runs each task's body on its own jthread under ScopedSpoolerStop, calls the wake-up, marks the
 * result ready, then stays to cancel the jobs of a task abandoned before its result was taken.
 */
#include "engine/platform/print/SpoolerTasks.h"

#include <algorithm>

#include "engine/platform/print/Spooler.h"

namespace platform {

std::jthread& SpoolerTasks::Launch(std::function<void()> body, std::shared_ptr<SpooledJobs> jobs) {
  // Only finished threads are erased, so each jthread's joining destructor returns at once.
  std::erase_if(running_, [](const Running& task) { return task.finished->load(); });
  auto ready = std::make_shared<std::atomic<bool>>(false);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([body = std::move(body), jobs = std::move(jobs), ready, finished,
                       wake = wake_](std::stop_token stop) {
    {
      const ScopedSpoolerStop scope(stop, jobs);
      body();
    }
    if (wake) wake();
    ready->store(true);
    ready->notify_all();
    // Blocks until Take hands the jobs over or stop is requested; Stop's request_stop releases it.
    for (const SpooledJobs::Job& job : jobs->AwaitHandOver(stop)) {
      job.spooler->Cancel(job.printer, job.id);
    }
    finished->store(true);
  });
  running_.push_back(Running{std::move(thread), std::move(ready), std::move(finished)});
  // The reference stays valid only until the next Launch grows running_.
  return running_.back().thread;
}

void SpoolerTasks::Stop() {
  for (Running& task : running_) task.thread.request_stop();
  running_.clear();  // each jthread joins as it goes
}

void SpoolerTasks::Wait() {
  for (Running& task : running_) task.ready->wait(false);
}

}  // namespace platform
