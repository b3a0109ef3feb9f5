#pragma once
// The class's records folder, "records" inside the statistics folder: one
// file per run (RunRecord.h), each created once by its writer and never
// written again. The folder is sticky (root:users 3775 as the package makes
// it), so that no account can remove, rename or replace another's records;
// nothing here takes a lock, and nothing is opened through a symbolic link.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/results/RunRecord.h"
#include "app/results/WorkbookFile.h"

namespace results {

inline constexpr char kRecordsFolderName[] = "records";

// Makes sure `folder` is a folder of its own to put records in:
//  - missing: made (with the mode 3775 where the umask allows, the group
//    writable and sticky whatever the umask);
//  - a folder without the sticky bit: made sticky when this user owns it;
//    otherwise `note` says that its owner should;
//  - a symbolic link, a file or anything else: NotAFileError(), untouched.
// Nothing on success, else what failed (the folder above missing or
// read-only, the share not answering).
std::optional<FileFailure> PrepareRecordsFolder(const std::filesystem::path& folder,
                                                std::string* note = nullptr);

// Puts `record` into `folder` under `name` (CreateFileOnce): readable by
// all, writable by nobody else. A name already taken fails with EEXIST.
std::optional<FileFailure> StoreRecord(const std::filesystem::path& folder, const std::string& name,
                                       const RunRecord& record);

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
