/*
 * Reads the run records of one exercise from a records folder and sorts them into runs to show,
 * suspects whose file owner does not vouch for their record, and notes on what was skipped.
 * ReadClassRecords lists the folder itself unless the query names the files. It then reads at most
 * query.maxRecords of them and filters by exercise and pupil. KeepsWritersOwners decides whether
 * file ownership can be checked against a record's user at all.
 */
#include "app/results/ClassRecords.h"

#include <sys/vfs.h>

#include <algorithm>
#include <tuple>

#include "app/results/PupilNames.h"

namespace results {

namespace fs = std::filesystem;

// A failing statfs counts as not keeping owners, which turns the ownership check off for the whole
// read.
bool KeepsWritersOwners(const fs::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return false;
  // The file systems whose files belong to the account that made them.
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0x01021994UL:  // tmpfs
    case 0xF2F52010UL:  // f2fs
    case 0x2FC12FC1UL:  // zfs
    case 0x3153464AUL:  // jfs
    case 0x52654973UL:  // reiserfs
    case 0xCA451A4EUL:  // bcachefs
    case 0x794C7630UL:  // overlayfs
    case 0x6969UL:      // nfs
      return true;
    default:
      return false;
  }
}

// Passes files owned by root (0) or by the user the record names.
bool OwnerVouchesFor(const RunRecord& record, uid_t owner) {
  return owner == 0 || owner == record.user;
}

ClassRecords ReadClassRecords(const fs::path& records, const ClassRecordsQuery& query) {
  ClassRecords result;
  std::vector<std::string> listed;
  if (query.names == nullptr) {
    std::optional<FileFailure> unlisted;
    listed = ListRecordNames(records, unlisted);
    // A missing folder is not reported as a failure.
    if (unlisted && unlisted->error != std::errc::no_such_file_or_directory) {
      result.failure = std::move(unlisted);
    }
  }
  const std::vector<std::string>& names = query.names != nullptr ? *query.names : listed;
  result.ownersKept = KeepsWritersOwners(records);
  const std::u16string pupilKey = PupilKey(query.pupil);
  // Example: 130 names with maxRecords 100 reads the first 100 and sets unread to 30, which the
  // note after the loop reports.
  const std::size_t readable = std::min(names.size(), query.maxRecords);
  result.unread = names.size() - readable;
  for (std::size_t n = 0; n < readable; ++n) {
    const std::string& name = names[n];
    ReadRecordResult read = ReadRecord(records / name);
    if (!read.record) {
      result.notes.push_back((records / name).native() + " skipped: " + read.skipped);
      // Only a transient failure keeps a name out of settled; records read fine settle even when
      // the filters below drop them.
      if (!read.transient) result.settled.push_back(name);
      continue;
    }
    result.settled.push_back(name);
    if (read.record->exercise != query.exercise) continue;
    if (!pupilKey.empty() && PupilKey(read.record->pupil) != pupilKey) continue;
    if (result.ownersKept && !OwnerVouchesFor(*read.record, read.owner)) {
      result.suspects.push_back({name, std::move(*read.record), read.owner});
      continue;
    }
    result.runs.push_back({name, std::move(*read.record)});
  }
  if (result.unread > 0) {
    result.notes.push_back(records.native() + ": " + std::to_string(result.unread) +
                           " records past the first " + std::to_string(query.maxRecords) +
                           " left unread");
  }
  std::sort(result.runs.begin(), result.runs.end(), ShowsBefore);
  // Ties in start time and order fall back to the file name, so suspects always come out in one
  // fixed order.
  std::sort(result.suspects.begin(), result.suspects.end(),
            [](const SuspectRecord& a, const SuspectRecord& b) {
              return std::tie(a.record.started, a.record.order, a.name) <
                     std::tie(b.record.started, b.record.order, b.name);
            });
  return result;
}

}  // namespace results
