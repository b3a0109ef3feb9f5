/*
 * Reads one exercise's run records from a records folder in a single pass and sorts each file into
 * standing runs, forgery suspects or skipped files. The names come from the query or from a sorted
 * listing of the folder. Each name is checked against the overall cap and then, where the file
 * system keeps writers' owners, against a per-owner count taken by lstat before any bytes are
 * read. ReadRecord parses the remaining files and reports each file's owner, which OwnerVouchesFor
 * weighs against the record's user. Notes and the unread count gather what was left out, and both
 * result lists end sorted.
 */
#include "app/results/records/ClassRecords.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "app/results/workbook/PupilNames.h"

namespace results {

namespace fs = std::filesystem;

namespace {

// Files skipped by name in the notes; past them, a count.
constexpr std::size_t kNamedSkips = 20;

}  // namespace

// Asks statfs for the type of the file system holding `folder` and accepts only the listed types.
// A failed statfs or any other type gives false, and ReadClassRecords then makes no suspects.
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

// A root-owned file stands for whatever user the record names. Any other owner must be the very
// account in the record's `user` field.
bool OwnerVouchesFor(const RunRecord& record, uid_t owner) {
  return owner == 0 || owner == record.user;
}

ClassRecords ReadClassRecords(const fs::path& records, const ClassRecordsQuery& query) {
  ClassRecords result;
  std::vector<std::string> listed;
  // A missing folder gives no names and no failure. Any other listing error is kept in
  // result.failure, and the names gathered before it are still read.
  if (query.names == nullptr) {
    std::optional<FileFailure> unlisted;
    listed = ListRecordNames(records, unlisted);
    if (unlisted && unlisted->error != std::errc::no_such_file_or_directory) {
      result.failure = std::move(unlisted);
    }
  }
  // Refers to the caller's vector without copying it; `listed` stays empty in that case.
  const std::vector<std::string>& names = query.names != nullptr ? *query.names : listed;
  result.ownersKept = KeepsWritersOwners(records);
  const std::u16string pupilKey = PupilKey(query.pupil);
  // readOf counts every non-root owner's files that were looked at, including those past the
  // per-account cap. unreadOf counts only the ones left unread, and each owner in it gets one note
  // after the loop.
  std::map<uid_t, std::size_t> readOf;  // files read, by owner
  std::map<uid_t, std::size_t> unreadOf;
  std::size_t pastCap = 0;
  std::size_t skipped = 0;
  for (const std::string& name : names) {
    const fs::path file = records / name;
    // Only runs and suspects count toward maxRecords. Other exercises' files, skipped files and
    // per-account overflow do not. Once the cap is reached, every remaining name only adds to
    // pastCap and is not settled.
    if (result.runs.size() + result.suspects.size() >= query.maxRecords) {
      ++pastCap;
      continue;
    }
    if (result.ownersKept) {
      // Asked before the file is read: a planter's millionth file costs a
      // look, not its bytes.
      struct stat info {};
      // A failed lstat or a root-owned file is read as usual. With maxPerAccount at 20000, an
      // account's 20001st file makes its count exceed the cap, so that file and every later one of
      // the account are settled unread.
      if (::lstat(file.c_str(), &info) == 0 && info.st_uid != 0 &&
          ++readOf[info.st_uid] > query.maxPerAccount) {
        ++unreadOf[info.st_uid];
        result.settled.push_back(name);
        continue;
      }
    }
    ReadRecordResult read = ReadRecord(file);
    if (!read.record) {
      // Only the first kNamedSkips skipped files get a note of their own. A transient failure (a
      // file that is gone, or unreadable this time) is not added to settled.
      if (++skipped <= kNamedSkips) result.notes.push_back(file.native() + " skipped: " + read.skipped);
      if (!read.transient) result.settled.push_back(name);
      continue;
    }
    // Settled before the exercise and pupil filters, so runs of other exercises and other pupils
    // are settled too.
    result.settled.push_back(name);
    if (read.record->exercise != query.exercise) continue;
    // Both sides go through PupilKey; an empty query pupil keeps every pupil's runs.
    if (!pupilKey.empty() && PupilKey(read.record->pupil) != pupilKey) continue;
    if (result.ownersKept && !OwnerVouchesFor(*read.record, read.owner)) {
      result.suspects.push_back({name, std::move(*read.record), read.owner});
      continue;
    }
    result.runs.push_back({name, std::move(*read.record)});
  }
  // With 25 skipped files, 20 are named and this adds one line for the other 5.
  if (skipped > kNamedSkips) {
    result.notes.push_back(records.native() + ": " + std::to_string(skipped - kNamedSkips) +
                           " more files skipped that are no records");
  }
  // unread is the files past the overall cap plus each account's files past its own cap.
  result.unread = pastCap;
  for (const auto& [owner, count] : unreadOf) {
    result.unread += count;
    result.notes.push_back(records.native() + ": " + std::to_string(count) + " files of user " +
                           std::to_string(owner) + " past the first " +
                           std::to_string(query.maxPerAccount) + " of that account left unread");
  }
  if (pastCap > 0) {
    result.notes.push_back(records.native() + ": " + std::to_string(pastCap) +
                           " records past the first " + std::to_string(query.maxRecords) +
                           " left unread");
  }
  // Both sorts order by started, then order, and the name settles ties between equal values of
  // both.
  std::sort(result.runs.begin(), result.runs.end(), ShowsBefore);
  std::sort(result.suspects.begin(), result.suspects.end(),
            [](const SuspectRecord& a, const SuspectRecord& b) {
              return std::tie(a.record.started, a.record.order, a.name) <
                     std::tie(b.record.started, b.record.order, b.name);
            });
  return result;
}

}  // namespace results
