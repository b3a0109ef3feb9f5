#pragma once
// The class's records as every reader takes them: the class's workbook view,
// the teacher's copy and a pupil's own sheet. One pass over the records
// folder, each file read once with its cap, so that the cost is linear in
// the number of records and the memory bounded by kMaxClassRecords whatever
// a pupil planted.
//
// Who wrote a record: where the file system keeps each writer's account as
// the file's owner (a local disk, NFS), a record whose file belongs to
// another account than the one its `user` field names is a forgery
// candidate: a pupil wrote it in a classmate's name. It stays out of every
// view and pupil's sheet, and the teacher's copy lists it apart. Records
// owned by root are root's own work (an administrator's import) and stand.
// Where the file system shows one owner for every file (sshfs with a single
// server account, SMB/CIFS, FAT), the owner says nothing and every record
// stands; the teacher's copy says so.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/results/records/RecordsFolder.h"
#include "app/results/records/RunRecord.h"
#include "app/results/records/WorkbookFile.h"

namespace results {

// No class makes this many records in years; more are planted, and are left
// unread (the notes say how many).
inline constexpr std::size_t kMaxClassRecords = 200'000;
// Nor does one pupil make this many. Where the file system keeps writers'
// owners, an account's files past it are not read: one pupil who planted a
// million files cannot push the class's own records past the cap above.
// Root's files are not counted against it.
inline constexpr std::size_t kMaxRecordsPerAccount = 20'000;

// Whether the file system holding `folder` records each writer's own
// account as the owner of the files it creates: local disk file systems,
// tmpfs and NFS do; FUSE file systems (sshfs logs every machine in as one
// account), SMB/CIFS, FAT, exFAT and NTFS do not. Unknown: false.
bool KeepsWritersOwners(const std::filesystem::path& folder);

// Whether a record file owned by `owner` may stand as the work of the
// account its record names, on a file system that keeps writers' owners.
bool OwnerVouchesFor(const RunRecord& record, uid_t owner);

// A record whose file's owner is not the account it names.
struct SuspectRecord {
  std::string name;
  RunRecord record;
  uid_t owner = 0;
};

struct ClassRecords {
  // The records of the exercise that stand, in the order the workbook shows
  // them (ShowsBefore).
  std::vector<NamedRecord> runs;
  // Forgery candidates of the exercise, in the same order.
  std::vector<SuspectRecord> suspects;
  // Every name read for good: any exercise's, a suspect's, a file that is
  // no record. A file that could not be read this time is not settled.
  std::vector<std::string> settled;
  // One line per file skipped and why, and one for the records left
  // unread past the cap.
  std::vector<std::string> notes;
  // The folder could not be listed (a missing folder is not a failure:
  // it holds no records).
  std::optional<FileFailure> failure;
  bool ownersKept = false;
  std::size_t unread = 0;  // files past either cap, left unread
};

// Which records to read, and whose.
struct ClassRecordsQuery {
  std::u16string_view exercise;
  // When set, only these names of the folder are read (each must be in it).
  const std::vector<std::string>* names = nullptr;
  // When not empty, only the runs of this pupil (PupilKey) are kept.
  std::u16string_view pupil;
  std::size_t maxRecords = kMaxClassRecords;
  std::size_t maxPerAccount = kMaxRecordsPerAccount;
};

ClassRecords ReadClassRecords(const std::filesystem::path& records, const ClassRecordsQuery& query);

}  // namespace results
