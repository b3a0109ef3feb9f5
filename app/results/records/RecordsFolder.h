#pragma once
// The class's records folder, "records" inside the statistics folder: one
// file per run (RunRecord.h), each created once by its writer and never
// written again. Nothing here takes a lock, and nothing is opened through a
// symbolic link.
//
// Runs go into a records folder only when the class folder may be trusted
// with them (FolderTrust.h): both folders real, sticky where others may
// write, the records folder root's or the class folder's owner's. The check
// is made on the folders held open, and the records are created relative to
// that very descriptor, so that a folder swapped in after the check receives
// nothing. A records folder that is missing is made only where the result
// passes the check: by the class folder's owner (or root), or on a file
// system that keeps no modes, where the server's permissions decide. A
// class folder meant to be a share that is not mounted (ShareMount.h)
// receives nothing either. Whatever is refused, the runs wait in each
// pupil's outbox until the folder is mended or the share is back.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/results/records/FolderTrust.h"
#include "app/results/records/RunRecord.h"
#include "app/results/records/ShareMount.h"
#include "app/results/records/WorkbookFile.h"

namespace results {

inline constexpr char kRecordsFolderName[] = "records";

// The error of a class folder the rule refuses (FolderTrust.h), and of a
// share that is not mounted: the runs are kept elsewhere.
std::error_code UnsafeFolderError();
std::error_code ShareMissingError();

// The class's records folder opened for delivery, or why runs may not go
// there now.
class RecordsDestination {
 public:
  enum class Status {
    kOpen,          // trusted and held open: Store puts records there
    kShareMissing,  // the class folder should be a share and nothing is mounted
    kUnsafe,        // the rule refuses the class folder or its records folder
    kFailed,        // the folder could not be opened or made (missing, read-only)
  };

  // Opens `classFolder`/records for delivery:
  //  - the share meant to be at `classFolder` not mounted: kShareMissing;
  //  - a link or a file in either folder's place, a folder the rule refuses,
  //    a records folder missing where this account may not make it (the
  //    class folder is not its own and the file system keeps modes):
  //    kUnsafe, and trust() says why and how to mend it;
  //  - a records folder of this account's own that others may write but is
  //    not sticky is made sticky first, as its owner may;
  //  - a missing records folder this account may make is made whole (3775,
  //    whatever the umask) and judged like any other.
  static RecordsDestination Open(const std::filesystem::path& classFolder);

  RecordsDestination(RecordsDestination&& other) noexcept;
  RecordsDestination& operator=(RecordsDestination&& other) noexcept;
  RecordsDestination(const RecordsDestination&) = delete;
  RecordsDestination& operator=(const RecordsDestination&) = delete;
  ~RecordsDestination();

  Status status() const { return status_; }
  bool IsOpen() const { return status_ == Status::kOpen; }
  const std::filesystem::path& folder() const { return folder_; }
  const FolderTrust& trust() const { return trust_; }
  const ShareMount& share() const { return share_; }
  // Why nothing can be stored, as a failure: the system's error for
  // kFailed, UnsafeFolderError() or ShareMissingError() for the others;
  // nothing when open.
  std::optional<FileFailure> Failure() const;
  // The debug line of a destination that is not open: which folder, why,
  // and for kUnsafe the commands that mend it.
  std::u16string Explain() const;

  // Puts `record` under `name` into the folder held open (CreateFileOnceAt):
  // readable by all, writable by nobody else. A name already taken fails
  // with EEXIST.
  std::optional<FileFailure> Store(const std::string& name, const RunRecord& record) const;

 private:
  friend std::optional<FileFailure> PrepareRecordsFolder(const std::filesystem::path&, std::string*);
  RecordsDestination() = default;
  // The same for a records folder of another name.
  static RecordsDestination OpenNamed(const std::filesystem::path& classFolder,
                                      const std::string& name);

  Status status_ = Status::kFailed;
  std::filesystem::path folder_;
  int fd_ = -1;
  FolderTrust trust_;
  ShareMount share_;
  std::optional<FileFailure> failure_;
};

// Makes sure `folder`, the records folder of the class folder above it, may
// take records, as RecordsDestination::Open does. Nothing when it may, else
// what stands in the way: the system's error (the folder above missing or
// read-only, the share not answering), NotAFileError() for a link or a file
// in its place, UnsafeFolderError() for a folder the rule refuses and
// ShareMissingError() for a share that is not mounted; `note`, when given,
// then says why and how to mend it.
std::optional<FileFailure> PrepareRecordsFolder(const std::filesystem::path& folder,
                                                std::string* note = nullptr);

// Puts `record` into `folder` under `name` (CreateFileOnce): readable by
// all, writable by nobody else. A name already taken fails with EEXIST. For
// a folder PrepareRecordsFolder has just let pass; deliveries use
// RecordsDestination, which leaves no moment between check and write.
std::optional<FileFailure> StoreRecord(const std::filesystem::path& folder, const std::string& name,
                                       const RunRecord& record);

// Calls `visit` with the name of each record file in `folder` (ending
// ".run", not hidden), in the order the folder lists them; `failure` is set
// when the folder cannot be listed or its listing is cut short.
void VisitRecordNames(const std::filesystem::path& folder,
                      const std::function<void(std::string_view)>& visit,
                      std::optional<FileFailure>& failure);

// The names of the record files in `folder` (ending ".run", not hidden),
// sorted; nothing, and `failure` set, when the folder cannot be listed.
std::vector<std::string> ListRecordNames(const std::filesystem::path& folder,
                                         std::optional<FileFailure>& failure);

// One record file read back, or why it was skipped: not a regular file (a
// pipe, a folder, a device, a link: never opened), larger than any record,
// a read error (which says nothing of the file's content), or not a whole
// record.
struct ReadRecordResult {
  std::optional<RunRecord> record;
  std::string skipped;  // why, when there is no record
  // The file could not be read this time (a read error): worth trying again.
  bool transient = false;
  // The record file's owner, as the file system keeps it (with a record).
  uid_t owner = 0;
};
ReadRecordResult ReadRecord(const std::filesystem::path& file);

// A record with its file name, which the view's index lists.
struct NamedRecord {
  std::string name;
  RunRecord record;
};

// Orders records as the workbook shows them: by the start of the run, then
// by the writer's own order, then by name.
bool ShowsBefore(const NamedRecord& a, const NamedRecord& b);

}  // namespace results
