#include "engine/platform/print/SpoolerTasks.h"

#include <algorithm>

#include "engine/platform/print/Spooler.h"

namespace platform {

std::jthread& SpoolerTasks::Launch(std::function<void()> body) {
  std::erase_if(running_, [](const Running& task) { return task.done->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::jthread thread([body = std::move(body), done, wake = wake_](std::stop_token stop) {
    {
      const ScopedSpoolerStop scope(stop);
      body();
    }
    done->store(true);
    if (wake) wake();
  });
  running_.push_back(Running{std::move(thread), std::move(done)});
  return running_.back().thread;
}

void SpoolerTasks::Stop() {
  for (Running& task : running_) task.thread.request_stop();
  running_.clear();  // each jthread joins as it goes
}

void SpoolerTasks::Wait() {
  for (Running& task : running_) {
    if (task.thread.joinable()) task.thread.join();
  }
  running_.clear();
}

}  // namespace platform
