// Sections: the delivery (its state, one round, its thread); the session.

#include "app/results/StatisticsSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/results/PupilNames.h"
#include "app/results/RecordsFolder.h"
#include "app/results/SaveProblem.h"
#include "app/results/StatisticsLocation.h"
#include "app/results/WorkbookDocument.h"
#include "app/results/WorkbookView.h"
#include "app/results/XercesSession.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

std::atomic<int> inlineDeliveries = 0;

void Report(const std::u16string& line) { platform::OutputDebugStringW(u"Statistics: " + line); }

constexpr char16_t kDeliveredLine[] = u"Результат сохранён в папке класса.";
constexpr char16_t kOnThisMachineLine[] = u"Результат сохранён на этом компьютере.";
constexpr char16_t kWaitingLine[] =
    u"Результат сохранён на этом компьютере, в папку класса он попадёт позже.";
constexpr char16_t kUnsafeFolderLine[] =
    u"Папка класса настроена небезопасно, результат сохранён на этом компьютере.";
constexpr char16_t kShareMissingLine[] =
    u"Общая папка класса не подключена, результат сохранён на этом компьютере до её подключения.";

}  // namespace

// --- The delivery --------------------------------------------------------------

struct StatisticsSession::Delivery {
  // Set once, before the thread starts.
  fs::path records;
  fs::path workbook;
  fs::path outbox;
  std::u16string exercise;
  std::function<void()> wake;

  std::mutex mutex;
  std::condition_variable changed;
  bool requested = false;
  bool stopping = false;
  bool exited = false;
  bool busy = false;  // a round is under way
  // Records the outbox could not take, delivered straight from here.
  std::vector<NamedRecord> inMemory;
  // The names of the last Record's records, and of those delivered so far.
  std::set<std::string> lastRun;
  std::set<std::string> delivered;
  // Record counts up, a round ends with the count it began with: the last
  // run has been tried once when they meet.
  std::uint64_t recordings = 0;
  std::uint64_t tried = 0;
  std::error_code lastError;  // why the last record went nowhere
  // Whether the last round found the records folder open, or why not.
  RecordsDestination::Status held = RecordsDestination::Status::kOpen;
  std::thread thread;

  // One round: the outbox and the records in memory into the records
  // folder, then the class's workbook brought up to date when any came.
  void Round();
  void Run();
};

void StatisticsSession::Delivery::Round() {
  std::uint64_t recordingsAtStart;
  std::vector<NamedRecord> fromMemory;
  {
    const std::lock_guard lock(mutex);
    recordingsAtStart = recordings;
    fromMemory = inMemory;
  }
  std::vector<std::string> waiting;
  if (!outbox.empty()) {
    std::optional<FileFailure> unlisted;
    waiting = ListRecordNames(outbox, unlisted);
  }
  // Nothing to deliver: the class's folder is not even looked at.
  if (waiting.empty() && fromMemory.empty()) {
    const std::lock_guard lock(mutex);
    tried = recordingsAtStart;
    return;
  }
  std::vector<std::u16string> notes;
  std::set<std::string> nowDelivered;
  // Held open and judged once: every record of the round goes into that
  // very folder, or, refused, none leaves the outbox.
  const RecordsDestination destination = RecordsDestination::Open(records.parent_path());
  std::optional<FileFailure> failure = destination.Failure();
  const auto deliver = [&](const std::string& name, const RunRecord& record) {
    std::optional<FileFailure> stored = destination.Store(name, record);
    // Taken: an earlier round stored it and stopped before it could say so.
    if (stored && stored->error != std::errc::file_exists) {
      failure = std::move(stored);
      return false;
    }
    nowDelivered.insert(name);
    return true;
  };
  if (!failure) {
    for (const std::string& name : waiting) {
      ReadRecordResult read = ReadRecord(outbox / name);
      if (!read.record) {
        notes.push_back(platform::Utf8ToUtf16((outbox / name).native() + " skipped: " + read.skipped));
        continue;
      }
      if (!deliver(name, *read.record)) break;
      ::unlink((outbox / name).c_str());
    }
  }
  for (const NamedRecord& named : fromMemory) {
    if (failure || !deliver(named.name, named.record)) break;
  }
  if (!destination.IsOpen()) {
    notes.push_back(destination.Explain());
  } else if (failure) {
    notes.push_back(failure->Describe() + u"; the runs wait on this machine");
  } else if (!nowDelivered.empty()) {
    ViewUpdate view = UpdateWorkbookView(workbook, records, exercise);
    notes.insert(notes.end(), view.notes.begin(), view.notes.end());
  }
  for (const std::u16string& note : notes) Report(note);

  const std::lock_guard lock(mutex);
  delivered.insert(nowDelivered.begin(), nowDelivered.end());
  std::erase_if(inMemory,
                [&nowDelivered](const NamedRecord& named) { return nowDelivered.contains(named.name); });
  if (failure && !inMemory.empty()) lastError = failure->error;
  held = destination.status();
  tried = recordingsAtStart;
}

void StatisticsSession::Delivery::Run() {
  // A library session of its own: the window's thread may end its last
  // workbook while a round reads the class's one here.
  const XercesSession xerces;
  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return requested || stopping; });
    if (!requested) break;
    requested = false;
    busy = true;
    lock.unlock();
    Round();
    lock.lock();
    busy = false;
    changed.notify_all();
    if (wake && !stopping) {
      lock.unlock();
      wake();
      lock.lock();
    }
  }
  exited = true;
  changed.notify_all();
}

// --- The session ------------------------------------------------------------------

StatisticsSession::Places StatisticsSession::PlacesOfThisUser() {
  Places places;
  places.classFolder = StatisticsFolder();
  const fs::path own = UserStatisticsFolder();
  if (!own.empty()) places.outbox = own / "outbox";
  places.classFolderShared = !places.classFolder.empty() && places.classFolder != own;
  return places;
}

StatisticsSession::ScopedInlineDelivery::ScopedInlineDelivery() { ++inlineDeliveries; }
StatisticsSession::ScopedInlineDelivery::~ScopedInlineDelivery() { --inlineDeliveries; }

StatisticsSession::StatisticsSession(std::u16string windowTitle, Places places,
                                     std::function<void()> wake)
    : windowTitle_(std::move(windowTitle)),
      places_(std::move(places)),
      delivery_(std::make_shared<Delivery>()) {
  const std::string fileName = platform::Utf16ToUtf8(ForWorkbook(windowTitle_ + u".xls"));
  delivery_->workbook = places_.classFolder.empty() ? fs::path(fileName) : places_.classFolder / fileName;
  delivery_->records = delivery_->workbook.parent_path() / kRecordsFolderName;
  delivery_->outbox = places_.outbox;
  delivery_->exercise = ForWorkbook(windowTitle_);
  delivery_->wake = std::move(wake);
  if (inlineDeliveries == 0) {
    delivery_->thread = std::thread([delivery = delivery_] { delivery->Run(); });
  }
  // What an earlier start left in the outbox goes now.
  Request();
}

StatisticsSession::~StatisticsSession() { Finish(kCloseWait); }

void StatisticsSession::Open(std::u16string_view pupil) {
  // A run without a name has no workbook: its rows must not go to the
  // sheet of the pupil before, whose own rows are recorded now.
  if (workbook_) Record();
  workbook_.reset();
  if (finished_ || PupilKey(pupil).empty()) return;
  workbook_ = std::make_unique<StatisticsWorkbook>(
      platform::Utf8ToUtf16(places_.classFolder.empty()
                                ? std::string()
                                : places_.classFolder.native() + "/") +
          windowTitle_ + u".xls",
      pupil);
}

void StatisticsSession::AddRow(std::u16string_view caption, std::u16string_view value,
                               std::u16string_view type) {
  if (workbook_) workbook_->AddRow(caption, value, type);
}

void StatisticsSession::AddEmptyRow() {
  if (workbook_) workbook_->AddEmptyRow();
}

bool StatisticsSession::Record() {
  if (!workbook_ || finished_) return false;
  std::vector<RunRecord> runs = workbook_->TakeRuns();
  if (runs.empty()) return true;
  bool outboxReady = false;
  std::error_code outboxError;
  if (!places_.outbox.empty()) {
    // The pupil's own: nobody else needs to read it.
    if (::mkdir(places_.outbox.c_str(), 0700) == 0 || errno == EEXIST) outboxReady = true;
    else outboxError = std::error_code(errno, std::generic_category());
  }
  std::set<std::string> names;
  std::vector<NamedRecord> unkept;
  for (RunRecord& run : runs) {
    std::string name = NewRunRecordName(run);
    names.insert(name);
    if (outboxReady) {
      std::optional<FileFailure> stored = CreateFileOnce(places_.outbox, name, FormatRunRecord(run), 0600);
      if (!stored) continue;
      Report(stored->Describe() + u"; the run is kept in memory");
      outboxError = stored->error;
    }
    unkept.push_back({std::move(name), std::move(run)});
  }
  {
    const std::lock_guard lock(delivery_->mutex);
    delivery_->lastRun = std::move(names);
    ++delivery_->recordings;
    if (!unkept.empty()) delivery_->lastError = outboxError ? outboxError : std::make_error_code(std::errc::io_error);
    delivery_->inMemory.insert(delivery_->inMemory.end(), std::make_move_iterator(unkept.begin()),
                               std::make_move_iterator(unkept.end()));
  }
  Request();
  return unkept.empty();
}

bool StatisticsSession::SaveAs(std::u16string_view path) {
  return workbook_ && !path.empty() && workbook_->Save(path);
}

void StatisticsSession::Request() {
  if (!delivery_->thread.joinable()) {
    if (!finished_) delivery_->Round();
    return;
  }
  const std::lock_guard lock(delivery_->mutex);
  delivery_->requested = true;
  delivery_->changed.notify_all();
}

StatisticsSession::RunPlace StatisticsSession::LastRunPlace() const {
  const std::lock_guard lock(delivery_->mutex);
  const Delivery& d = *delivery_;
  if (d.lastRun.empty()) return RunPlace::kNone;
  if (std::all_of(d.lastRun.begin(), d.lastRun.end(),
                  [&d](const std::string& name) { return d.delivered.contains(name); })) {
    return RunPlace::kDelivered;
  }
  if (d.tried < d.recordings) return RunPlace::kBeingDelivered;
  const bool onlyInMemory = std::any_of(d.inMemory.begin(), d.inMemory.end(),
                                        [&d](const NamedRecord& named) { return d.lastRun.contains(named.name); });
  if (onlyInMemory) return RunPlace::kNotSaved;
  switch (d.held) {
    case RecordsDestination::Status::kUnsafe:
      return RunPlace::kHeldUnsafeFolder;
    case RecordsDestination::Status::kShareMissing:
      return RunPlace::kHeldShareMissing;
    default:
      return RunPlace::kOnThisMachine;
  }
}

std::u16string StatisticsSession::LastRunPlaceLine() const {
  switch (LastRunPlace()) {
    case RunPlace::kNone:
    case RunPlace::kBeingDelivered:
      return {};
    case RunPlace::kDelivered:
      return places_.classFolderShared ? kDeliveredLine : kOnThisMachineLine;
    case RunPlace::kOnThisMachine:
      return kWaitingLine;
    case RunPlace::kHeldUnsafeFolder:
      return kUnsafeFolderLine;
    case RunPlace::kHeldShareMissing:
      return kShareMissingLine;
    case RunPlace::kNotSaved: {
      const std::lock_guard lock(delivery_->mutex);
      return SaveProblemLine(delivery_->lastError);
    }
  }
  return {};
}

void StatisticsSession::Finish(std::chrono::milliseconds wait) {
  if (finished_) return;
  Record();
  finished_ = true;
  Delivery& d = *delivery_;
  if (!d.thread.joinable()) return;
  std::unique_lock lock(d.mutex);
  d.stopping = true;
  d.changed.notify_all();
  const bool ended = d.changed.wait_for(lock, wait, [&d] { return d.exited; });
  const bool lost = !d.inMemory.empty();
  lock.unlock();
  if (ended) {
    d.thread.join();
  } else {
    // A share that hangs: the records wait in the outbox for the next start.
    d.thread.detach();
    Report(u"the class's folder does not answer; the runs wait on this machine");
  }
  if (ended && lost) Report(u"runs that could be written nowhere are lost");
}

void StatisticsSession::WaitForDelivery() {
  Delivery& d = *delivery_;
  if (!d.thread.joinable()) return;
  std::unique_lock lock(d.mutex);
  d.changed.wait(lock, [&d] { return d.exited || (!d.requested && !d.busy); });
}

}  // namespace results
