#pragma once
// StatisticsSession, everything the program does with a class's results:
// the current pupil's workbook, the pupil's outbox, and the delivery of the
// runs to the class's records folder and workbook, which happens on a
// thread of its own so that the window never waits on a share.
//
//   Open (a pupil confirmed a name)   the pupil's StatisticsWorkbook, read
//                                     from the class's workbook; the rows of
//                                     the pupil before are recorded first
//   AddRow / AddEmptyRow              rows of the current run
//   Record (a run ended, or Close)    each run not recorded yet becomes a
//                                     record in the outbox, then delivery
//                                     starts
//   the delivery (its own thread)     every record in the outbox goes into
//                                     the records folder and leaves the
//                                     outbox; then the class's workbook is
//                                     brought up to date (WorkbookView.h)
//   Finish (the program ends)         records what is left and gives the
//                                     delivery a moment, never more
//
// What each case does:
//  - the class's folder missing, read-only, full, or a link in the records
//    folder's place: the records stay in the outbox and go at the next
//    delivery (the next run, or the next start of the program on this
//    account); the end screen says the run is kept on this machine;
//  - the class's folder slow or hung: only the delivery thread waits; the
//    end screen says where the run is when it knows, and Finish leaves the
//    thread after a moment (the outbox keeps the records);
//  - the outbox cannot be written (no home, a full or read-only one): the
//    record is kept in memory and delivered straight into the records
//    folder; if that fails too, the end screen says the statistics are not
//    saved, and every later delivery tries again until the program ends;
//  - hostile files in the class's folder (a pipe, a folder or a link where
//    the workbook or a record should be, a file too large or too deep, one
//    nobody may read): skipped with one debug line each; no record is lost
//    and nothing aborts. No lock is taken anywhere.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/results/StatisticsWorkbook.h"

namespace results {

class StatisticsSession {
 public:
  // Where a session keeps what.
  struct Places {
    std::filesystem::path classFolder;  // the workbook and its records folder; empty: the current folder
    std::filesystem::path outbox;       // the pupil's own; empty: none
    bool classFolderShared = false;     // the machine-wide folder, not this user's own
  };
  // The places of this user: the statistics folder (StatisticsLocation.h)
  // and "outbox" in the user's own statistics folder.
  static Places PlacesOfThisUser();

  // Where the last recorded run is.
  enum class RunPlace {
    kNone,            // no run recorded yet
    kBeingDelivered,  // recorded; the first delivery has not ended yet
    kDelivered,       // in the class's records folder
    kOnThisMachine,   // in the outbox, until the class's folder answers
    // In the outbox: the class folder or its records folder is not one the
    // runs may be trusted to (FolderTrust.h), until an administrator mends it.
    kHeldUnsafeFolder,
    // In the outbox: a share should be mounted at the class folder and is
    // not (ShareMount.h); the runs go when it is back.
    kHeldShareMissing,
    kNotSaved,        // in this program's memory only
  };

  // `wake` runs on the delivery thread after each delivery, so that a main
  // loop asleep waiting for input wakes and shows the run's place. A
  // delivery of what an earlier start of the program left in the outbox
  // begins at once.
  StatisticsSession(std::u16string windowTitle, Places places, std::function<void()> wake);
  // Finish(kCloseWait).
  ~StatisticsSession();
  StatisticsSession(const StatisticsSession&) = delete;
  StatisticsSession& operator=(const StatisticsSession&) = delete;

  // The most Finish waits for the delivery when the program closes.
  static constexpr std::chrono::milliseconds kCloseWait{1500};

  // Records the rows of the workbook open now, then opens the workbook for
  // `pupil`; a name of spaces or none opens none.
  void Open(std::u16string_view pupil);
  StatisticsWorkbook* Workbook() const { return workbook_.get(); }
  void AddRow(std::u16string_view caption, std::u16string_view value, std::u16string_view type);
  void AddEmptyRow();
  // Writes each run of the workbook not recorded yet into the outbox (or
  // keeps it in memory when the outbox cannot be written) and starts the
  // delivery. False without a workbook or when a run is only in memory.
  bool Record();
  // Writes the pupil's workbook as it is in memory to `path` (Save As).
  bool SaveAs(std::u16string_view path);

  RunPlace LastRunPlace() const;
  // What the end screen says of the last run's place; empty while it is
  // being delivered, and before any run.
  std::u16string LastRunPlaceLine() const;

  // Records what is left, asks the delivery for one more round and waits
  // for it at most `wait`; after that the delivery thread is left to end on
  // its own. Nothing is recorded after Finish.
  void Finish(std::chrono::milliseconds wait);
  // Waits until the delivery has nothing left to do; for tests, whose
  // folders answer.
  void WaitForDelivery();

  // For tests on the headless backends: while one lives, sessions deliver
  // in Record itself rather than on their thread, so that the screen shows
  // the run's place at once.
  class ScopedInlineDelivery {
   public:
    ScopedInlineDelivery();
    ~ScopedInlineDelivery();
    ScopedInlineDelivery(const ScopedInlineDelivery&) = delete;
    ScopedInlineDelivery& operator=(const ScopedInlineDelivery&) = delete;
  };

 private:
  struct Delivery;
  void Request();

  std::u16string windowTitle_;
  Places places_;
  std::unique_ptr<StatisticsWorkbook> workbook_;
  // Shared with the delivery thread, which may outlive the session.
  std::shared_ptr<Delivery> delivery_;
  bool finished_ = false;
};

}  // namespace results
