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
// is gone) is dropped with the task.
//
// Stop (and the destructor) asks every task to stop and joins its thread:
// the program's end waits for no print server.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

namespace platform {

template <class T>
class SpoolerTask {
 public:
  SpoolerTask(std::future<T> result, std::stop_source stop)
      : result_(std::move(result)), stop_(std::move(stop)) {}

  // The result once the task has finished, without waiting; nothing before
  // that, and nothing after it was taken once.
  std::optional<T> Take() {
    if (!result_.valid()) return std::nullopt;
    if (result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    return result_.get();
  }
  // Asks the task to stop; its result, if it still comes, is dropped.
  void Abandon() { stop_.request_stop(); }
  // Whether Abandon was called.
  bool Abandoned() const { return stop_.stop_requested(); }

 private:
  std::future<T> result_;
  std::stop_source stop_;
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
    std::jthread& thread =
        Launch([work = std::move(work), promise] { promise->set_value(work()); });
    return std::make_shared<SpoolerTask<T>>(std::move(result), thread.get_stop_source());
  }

  // Asks every task to stop and waits until their threads have ended.
  void Stop();
  // Waits until every task started so far has finished, however long that
  // takes; for tests, which release what the tasks wait for first.
  void Wait();

 private:
  // Starts `body` on a new thread (after joining those that are done),
  // with the spooler stop token and the wake-up around it.
  std::jthread& Launch(std::function<void()> body);

  struct Running {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::function<void()> wake_;
  std::vector<Running> running_;
};

}  // namespace platform
