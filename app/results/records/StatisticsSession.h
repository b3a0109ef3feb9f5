#pragma once
// StatisticsSession, everything the program does with a class's results:
// the current pupil's workbook, the pupil's outbox, and the delivery of the
// runs to the class's records folder and workbook, which happens on a
// thread of its own so that the window never waits on a share.
//
//   Open (a pupil confirmed a name)   the pupil's StatisticsWorkbook, from
//                                     the template at once; the rows of the
//                                     pupil before are recorded first. The
//                                     pupil's earlier runs are read on the
//                                     delivery thread meanwhile, and join
//                                     the sheet for Print and Save As
//                                     (UpdatePupilSheet)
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
//  - the window's thread never touches the class's folder: choosing it
//    (the machine-wide folder's probe), delivering to it and reading the
//    pupil's earlier runs all happen on the delivery thread; the pupil's
//    own outbox, in their home, is read and written on the window's;
//  - hostile files in the class's folder (a pipe, a folder or a link where
//    the workbook or a record should be, a file too large or too deep, one
//    nobody may read): skipped with one debug line each; no record is lost
//    and nothing aborts. No lock is taken anywhere.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/results/records/RecordsFolder.h"
#include "app/results/workbook/StatisticsWorkbook.h"

namespace results {

class StatisticsSession {
 public:
  // The class's folder as the delivery thread chose it.
  struct ChosenFolder {
    std::filesystem::path folder;  // empty: the current folder
    bool shared = false;           // the machine-wide folder, not this user's own
  };
  // Where a session keeps what.
  struct Places {
    std::filesystem::path classFolder;  // the workbook and its records folder; empty: the current folder
    std::filesystem::path outbox;       // the pupil's own; empty: none
    bool classFolderShared = false;     // the machine-wide folder, not this user's own
  };
  // Asked on the delivery thread for the class's folder before it first
  // looks there, since choosing may itself wait on a share; until then the
  // places' folder stands.
  using ClassFolderChooser = std::function<ChosenFolder()>;
  // The places of this user: "outbox" in the user's own statistics folder,
  // and the user's own folder as the class's until ChooseThisUsersFolder
  // has chosen the statistics folder (StatisticsLocation.h).
  static Places PlacesOfThisUser();
  static ChosenFolder ChooseThisUsersFolder();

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
  StatisticsSession(std::u16string windowTitle, Places places, std::function<void()> wake,
                    ClassFolderChooser chooseClassFolder = {});
  // Finish(kCloseWait).
  ~StatisticsSession();
  StatisticsSession(const StatisticsSession&) = delete;
  StatisticsSession& operator=(const StatisticsSession&) = delete;

  // The most Finish waits for the delivery when the program closes: the
  // window has gone by then, and the program must end soon after.
  static constexpr std::chrono::milliseconds kCloseWait{1000};

  // Records the rows of the workbook open now, then opens the workbook for
  // `pupil`; a name of spaces or none opens none. Reads nothing: the
  // pupil's earlier runs are asked of the delivery thread.
  void Open(std::u16string_view pupil);
  StatisticsWorkbook* Workbook() const { return workbook_.get(); }
  void AddRow(std::u16string_view caption, std::u16string_view value, std::u16string_view type);
  void AddEmptyRow();
  // Writes each run of the workbook not recorded yet into the outbox (or
  // keeps it in memory when the outbox cannot be written) and starts the
  // delivery. False without a workbook or when a run is only in memory.
  bool Record();
  // Save As: the pupil's sheet as it is in memory, written to `path`. The
  // workbook's own path (or none) records instead, as Record does: the
  // class's workbook is the records' view, never a pupil's copy. Paths are
  // compared as written, since the own one may lie on a share that hangs.
  bool SaveAs(std::u16string_view path);

  // How far the pupil's sheet (what Print and Save As show) has come.
  enum class SheetState {
    kNoWorkbook,
    kLoading,             // the pupil's earlier runs are still being read
    kComplete,            // earlier runs, this session's runs, the current rows
    kWithoutEarlierRuns,  // the class's records could not be read, or not in time:
                          // only the outbox, this session's runs and the current rows
  };
  // Takes the pupil's earlier runs if the delivery thread has brought them,
  // and makes the sheet: every run of the pupil once (by record name), in
  // the order of their starts, then the rows not recorded yet. Cheap when
  // nothing new came; never waits.
  SheetState UpdatePupilSheet();
  // The earlier runs did not come in time: the sheet is made from what is
  // known (the outbox, read here, and this session's runs). Runs that come
  // later still join it at the next UpdatePupilSheet.
  void GiveUpOnEarlierRuns();
  // How long Print and Save As wait for the earlier runs.
  static constexpr std::chrono::milliseconds kEarlierRunsWait{5000};

  RunPlace LastRunPlace() const;
  // What the end screen says of the last run's place; empty while it is
  // being delivered, and before any run.
  std::u16string LastRunPlaceLine() const;

  // Records what is left, asks the delivery for one more round and waits
  // for it at most `wait`; after that the delivery thread is left to end on
  // its own. Nothing is recorded after Finish.
  void Finish(std::chrono::milliseconds wait);
  // Waits until the delivery has nothing left to do (the pupil's earlier
  // runs read too); for tests, whose folders answer.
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

  // For tests: while one lives, every session's work in the class's folder
  // (choosing it, delivering, reading earlier runs) waits, as over a share
  // that does not answer: a delivery thread blocks before it, and inline
  // delivery leaves it for the first session call after the last hold.
  class ScopedClassFolderHold {
   public:
    ScopedClassFolderHold();
    ~ScopedClassFolderHold();
    ScopedClassFolderHold(const ScopedClassFolderHold&) = delete;
    ScopedClassFolderHold& operator=(const ScopedClassFolderHold&) = delete;
  };

 private:
  struct Delivery;
  void Request();
  // With inline delivery, the delivery's pending work, unless held.
  void RunInlineWork();
  bool ClassFolderShared() const;
  // The pupil's sheet from what is known now.
  void BuildPupilSheet();

  std::u16string windowTitle_;
  Places places_;
  std::unique_ptr<StatisticsWorkbook> workbook_;
  // Every run this session recorded, of every pupil, so that the sheet
  // shows it wherever it is now: in the outbox, in memory, in the records.
  std::vector<NamedRecord> recorded_;
  // The pupil's sheet: which read of earlier runs it waits for, and what
  // came.
  struct Sheet {
    std::uint64_t read = 0;  // the delivery's read for this workbook
    bool arrived = false;
    bool unreadable = false;  // the records folder could not be listed
    bool gaveUp = false;
    std::vector<NamedRecord> earlier;
  } sheet_;
  std::uint64_t reads_ = 0;
  // Shared with the delivery thread, which may outlive the session.
  std::shared_ptr<Delivery> delivery_;
  bool finished_ = false;
};

}  // namespace results
