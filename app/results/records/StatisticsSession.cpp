// Sections: the delivery (its state, one round, its thread); the session;
// the pupil's sheet.

#include "app/results/records/StatisticsSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "app/results/endscreen/SaveProblem.h"
#include "app/results/records/ClassRecords.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/records/StatisticsLocation.h"
#include "app/results/workbook/PupilNames.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/WorkbookView.h"
#include "app/results/workbook/XercesSession.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

std::atomic<int> inlineDeliveries = 0;

void Report(const std::u16string& line) { platform::OutputDebugStringW(u"Statistics: " + line); }

// The tests' hold on the class's folder. Made once and never destroyed: a
// delivery thread left waiting at it when the program ends must not find it
// gone while the statics are destroyed.
struct ClassFolderGate {
  std::mutex mutex;
  std::condition_variable released;
  int holds = 0;
};
ClassFolderGate& Gate() {
  static auto* gate = new ClassFolderGate;
  return *gate;
}
bool ClassFolderHeld() {
  ClassFolderGate& gate = Gate();
  const std::lock_guard lock(gate.mutex);
  return gate.holds > 0;
}
void WaitWhileClassFolderHeld() {
  ClassFolderGate& gate = Gate();
  std::unique_lock lock(gate.mutex);
  gate.released.wait(lock, [&gate] { return gate.holds == 0; });
}

// Runs `work`, a piece of the delivery thread's, so that nothing it throws
// (a full memory included) ends the program: the runs stay in the outbox
// for the next round or the next start. False when it threw.
template <class Work>
bool Guarded(const char16_t* what, Work&& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    try {
      Report(std::u16string(what) + u" failed: " + platform::Utf8ToUtf16(error.what()));
    } catch (...) {
    }
  } catch (...) {
    try {
      Report(std::u16string(what) + u" failed");
    } catch (...) {
    }
  }
  return false;
}

// The runs of `pupil` in the exercise that wait in the account's own outbox.
// Only this account's programs write there, and records naming another
// account are not theirs.
std::vector<NamedRecord> OutboxRunsOf(const fs::path& outbox, std::u16string_view exercise,
                                      std::u16string_view pupil) {
  std::vector<NamedRecord> runs;
  if (outbox.empty()) return runs;
  std::optional<FileFailure> unlisted;
  const std::u16string key = PupilKey(pupil);
  for (const std::string& name : ListRecordNames(outbox, unlisted)) {
    ReadRecordResult read = ReadRecord(outbox / name);
    if (!read.record || read.record->exercise != exercise || read.record->user != ::geteuid() ||
        PupilKey(read.record->pupil) != key) {
      continue;
    }
    runs.push_back({name, std::move(*read.record)});
  }
  return runs;
}

// The most runs the pupil's sheet shows, the latest ones.
constexpr std::size_t kMaxSheetRuns = 5000;

// At most this many of a read's notes become debug lines: a planted folder
// may hold thousands of files that are no records.
constexpr std::size_t kNotesReported = 20;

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
  // Set before the thread starts; `records` and `workbook` once more by
  // the thread itself when it has chosen the class's folder, before its
  // first round.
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

  // Run on the thread before it first looks at the class's folder; when it
  // has run (or there was nothing to choose), `chosen` is set and
  // `records`, `workbook` and `classFolderShared` stand.
  std::function<ChosenFolder()> choose;
  bool chosen = false;
  bool classFolderShared = false;
  fs::path classFolder;  // under the mutex: the window's thread names the sheet's path by it

  // The pupil's earlier runs, asked by Open: the records of the pupil in
  // the records folder and those waiting in the outbox, read between two
  // rounds so that a record on its way from one to the other is seen in
  // one place. A later Open's read replaces an earlier one.
  struct EarlierRuns {
    std::uint64_t read = 0;
    std::u16string pupil;
    bool wanted = false;
    bool done = false;
    bool unreadable = false;
    std::vector<NamedRecord> runs;
  } earlier;

  // One round: the outbox and the records in memory into the records
  // folder, then the class's workbook brought up to date when any came.
  void Round();
  // The thread: the folder chosen, then rounds and reads as asked until
  // Finish; Serve is its loop.
  void Run();
  void Serve();
  void ChooseClassFolder();
  void UseClassFolder(const fs::path& folder, bool shared);
  void ReadEarlierRuns(std::uint64_t read, const std::u16string& pupil);
  void EndEarlierRuns(std::uint64_t read, std::vector<NamedRecord> runs, bool unreadable);
};

void StatisticsSession::Delivery::UseClassFolder(const fs::path& folder, bool shared) {
  const std::string fileName = platform::Utf16ToUtf8(exercise + u".xls");
  fs::path book = folder.empty() ? fs::path(fileName) : folder / fileName;
  fs::path recordsFolder = book.parent_path() / kRecordsFolderName;
  workbook = std::move(book);
  records = std::move(recordsFolder);
  const std::lock_guard lock(mutex);
  classFolder = folder;
  classFolderShared = shared;
}

void StatisticsSession::Delivery::ChooseClassFolder() {
  if (choose) {
    const ChosenFolder folder = choose();
    UseClassFolder(folder.folder, folder.shared);
  }
  const std::lock_guard lock(mutex);
  chosen = true;
}

void StatisticsSession::Delivery::ReadEarlierRuns(std::uint64_t read, const std::u16string& pupil) {
  ClassRecords found = ReadClassRecords(records, {exercise, nullptr, pupil});
  std::vector<NamedRecord> runs = std::move(found.runs);
  std::vector<NamedRecord> waiting = OutboxRunsOf(outbox, exercise, pupil);
  runs.insert(runs.end(), std::make_move_iterator(waiting.begin()),
              std::make_move_iterator(waiting.end()));
  for (std::size_t n = 0; n < found.notes.size() && n < kNotesReported; ++n) {
    Report(platform::Utf8ToUtf16(found.notes[n]));
  }
  if (found.notes.size() > kNotesReported) {
    Report(platform::Utf8ToUtf16(std::to_string(found.notes.size() - kNotesReported)) +
           u" more files of the records folder skipped");
  }
  if (found.failure) Report(found.failure->Describe() + u"; the pupil's earlier runs are not shown");
  EndEarlierRuns(read, std::move(runs), found.failure.has_value());
}

void StatisticsSession::Delivery::EndEarlierRuns(std::uint64_t read, std::vector<NamedRecord> runs,
                                                 bool unreadable) {
  const std::lock_guard lock(mutex);
  if (earlier.read != read) return;  // a later Open asked for another pupil
  earlier.done = true;
  earlier.unreadable = unreadable;
  earlier.runs = std::move(runs);
}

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
  std::optional<XercesSession> xerces;
  Guarded(u"starting the XML library", [&xerces] { xerces.emplace(); });
  Guarded(u"choosing the class's folder", [this] {
    WaitWhileClassFolderHeld();
    ChooseClassFolder();
  });
  // Should even the loop's own steps throw, the thread ends as if stopped:
  // the runs wait in the outbox for the next start.
  Guarded(u"the delivery thread", [this] { Serve(); });
  const std::lock_guard lock(mutex);
  busy = false;
  exited = true;
  changed.notify_all();
}

void StatisticsSession::Delivery::Serve() {
  std::unique_lock lock(mutex);
  // Whatever happened while choosing, the rounds go to the folder named.
  chosen = true;
  for (;;) {
    changed.wait(lock, [this] { return requested || earlier.wanted || stopping; });
    if (stopping && !requested) break;
    busy = true;
    // A round first: the run never waits for a read, which may be long
    // over a large records folder, and Print waits for it only so long.
    if (!requested && earlier.wanted && !stopping) {
      earlier.wanted = false;
      const std::uint64_t read = earlier.read;
      const std::u16string pupil = earlier.pupil;
      lock.unlock();
      const bool ended = Guarded(u"reading the pupil's earlier runs", [&] {
        WaitWhileClassFolderHeld();
        ReadEarlierRuns(read, pupil);
      });
      if (!ended) EndEarlierRuns(read, {}, true);
    } else {
      requested = false;
      const std::uint64_t attempt = recordings;
      lock.unlock();
      const bool ended = Guarded(u"the delivery", [this] {
        WaitWhileClassFolderHeld();
        Round();
      });
      if (!ended) {
        // The records stay where the round found them; the last run has
        // been tried once all the same.
        const std::lock_guard relock(mutex);
        tried = std::max(tried, attempt);
      }
    }
    lock.lock();
    busy = false;
    changed.notify_all();
    if (wake && !stopping) {
      lock.unlock();
      Guarded(u"waking the window", [this] { wake(); });
      lock.lock();
    }
  }
}

// --- The session ------------------------------------------------------------------

StatisticsSession::Places StatisticsSession::PlacesOfThisUser() {
  Places places;
  const fs::path own = UserStatisticsFolder();
  if (!own.empty()) places.outbox = own / "outbox";
  // The machine-wide folder may be a share that hangs even when asked
  // whether it can be written: the delivery thread asks. Until then the
  // sheet names the user's own folder.
  places.classFolder = own;
  return places;
}

StatisticsSession::ChosenFolder StatisticsSession::ChooseThisUsersFolder() {
  ChosenFolder chosen;
  chosen.folder = StatisticsFolder();
  chosen.shared = !chosen.folder.empty() && chosen.folder != UserStatisticsFolder();
  return chosen;
}

StatisticsSession::ScopedInlineDelivery::ScopedInlineDelivery() { ++inlineDeliveries; }
StatisticsSession::ScopedInlineDelivery::~ScopedInlineDelivery() { --inlineDeliveries; }

StatisticsSession::ScopedClassFolderHold::ScopedClassFolderHold() {
  const std::lock_guard lock(Gate().mutex);
  ++Gate().holds;
}
StatisticsSession::ScopedClassFolderHold::~ScopedClassFolderHold() {
  const std::lock_guard lock(Gate().mutex);
  if (--Gate().holds == 0) Gate().released.notify_all();
}

StatisticsSession::StatisticsSession(std::u16string windowTitle, Places places,
                                     std::function<void()> wake, ClassFolderChooser chooseClassFolder)
    : windowTitle_(std::move(windowTitle)),
      places_(std::move(places)),
      delivery_(std::make_shared<Delivery>()) {
  delivery_->exercise = ForWorkbook(windowTitle_);
  delivery_->UseClassFolder(places_.classFolder, places_.classFolderShared);
  delivery_->outbox = places_.outbox;
  delivery_->choose = std::move(chooseClassFolder);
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
  sheet_ = {};
  if (finished_ || PupilKey(pupil).empty()) return;
  fs::path folder;
  {
    const std::lock_guard lock(delivery_->mutex);
    folder = delivery_->classFolder;
  }
  workbook_ = std::make_unique<StatisticsWorkbook>(
      platform::Utf8ToUtf16(folder.empty() ? std::string() : folder.native() + "/") + windowTitle_ +
          u".xls",
      pupil, StatisticsWorkbook::FromTemplate{});
  sheet_.read = ++reads_;
  {
    const std::lock_guard lock(delivery_->mutex);
    delivery_->earlier = {};
    delivery_->earlier.read = sheet_.read;
    delivery_->earlier.pupil = std::u16string(pupil);
    delivery_->earlier.wanted = true;
    delivery_->changed.notify_all();
  }
  RunInlineWork();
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
    recorded_.push_back({name, run});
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
  if (!workbook_) return false;
  if (path.empty() || workbook_->NamesOwnFile(path)) return Record();
  return workbook_->SaveCopy(path);
}

void StatisticsSession::Request() {
  {
    const std::lock_guard lock(delivery_->mutex);
    delivery_->requested = true;
    delivery_->changed.notify_all();
  }
  RunInlineWork();
}

void StatisticsSession::RunInlineWork() {
  Delivery& d = *delivery_;
  if (d.thread.joinable() || finished_ || ClassFolderHeld()) return;
  if (!d.chosen) d.ChooseClassFolder();
  if (std::exchange(d.requested, false)) d.Round();
  if (std::exchange(d.earlier.wanted, false)) d.ReadEarlierRuns(d.earlier.read, d.earlier.pupil);
}

bool StatisticsSession::ClassFolderShared() const {
  const std::lock_guard lock(delivery_->mutex);
  return delivery_->classFolderShared;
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
      return ClassFolderShared() ? kDeliveredLine : kOnThisMachineLine;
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
  d.changed.wait(lock, [&d] { return d.exited || (!d.requested && !d.busy && !d.earlier.wanted); });
}

// --- The pupil's sheet -----------------------------------------------------------

StatisticsSession::SheetState StatisticsSession::UpdatePupilSheet() {
  if (!workbook_) return SheetState::kNoWorkbook;
  RunInlineWork();
  bool arrived = false;
  fs::path folder;
  {
    const std::lock_guard lock(delivery_->mutex);
    Delivery::EarlierRuns& earlier = delivery_->earlier;
    if (!sheet_.arrived && earlier.read == sheet_.read && earlier.done) {
      arrived = sheet_.arrived = true;
      sheet_.unreadable = earlier.unreadable;
      sheet_.earlier = std::move(earlier.runs);
      folder = delivery_->classFolder;
    }
  }
  if (arrived) {
    // The read came after the folder was chosen: the sheet names it now.
    workbook_->MoveTo(platform::Utf8ToUtf16(folder.empty() ? std::string() : folder.native() + "/") +
                      windowTitle_ + u".xls");
    BuildPupilSheet();
  }
  if (sheet_.arrived && !sheet_.unreadable) return SheetState::kComplete;
  if (sheet_.arrived || sheet_.gaveUp) return SheetState::kWithoutEarlierRuns;
  return SheetState::kLoading;
}

void StatisticsSession::GiveUpOnEarlierRuns() {
  if (!workbook_ || sheet_.arrived || sheet_.gaveUp) return;
  sheet_.gaveUp = true;
  // The outbox is the pupil's own, in their home: read here.
  sheet_.earlier = OutboxRunsOf(places_.outbox, delivery_->exercise, workbook_->Pupil());
  BuildPupilSheet();
}

void StatisticsSession::BuildPupilSheet() {
  const std::u16string key = PupilKey(workbook_->Pupil());
  std::vector<NamedRecord> runs;
  std::set<std::string> names;
  // The same run may be in the records and in this session's memory, or
  // (read before a round moved it) in the outbox as well: once each.
  const auto add = [&](const NamedRecord& named) {
    if (names.insert(named.name).second) runs.push_back(named);
  };
  for (const NamedRecord& named : sheet_.earlier) add(named);
  for (const NamedRecord& named : recorded_) {
    if (named.record.exercise == delivery_->exercise && PupilKey(named.record.pupil) == key) add(named);
  }
  std::stable_sort(runs.begin(), runs.end(), ShowsBefore);
  // Built here on the window's thread: records planted in the pupil's name
  // by the thousand must not stall it, and no pupil makes this many.
  if (runs.size() > kMaxSheetRuns) {
    Report(platform::Utf8ToUtf16(std::to_string(runs.size() - kMaxSheetRuns)) +
           u" earlier runs of the pupil left off the sheet");
    runs.erase(runs.begin(), runs.end() - static_cast<std::ptrdiff_t>(kMaxSheetRuns));
  }
  std::vector<RunRecord> records;
  records.reserve(runs.size());
  for (NamedRecord& named : runs) records.push_back(std::move(named.record));
  workbook_->ShowRuns(records);
}

}  // namespace results
