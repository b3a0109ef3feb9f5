#include "app/results/RecordsFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace results {

namespace fs = std::filesystem;

namespace {

// Makes `folder` under a hidden name beside it, gives it its mode, and only
// then moves it into place: another account never finds it with the mode
// the umask left (0700 under a strict one), which would refuse its records
// until the maker got round to chmod, or for good had the maker been killed
// in between. Fails with EEXIST when `folder` is there already.
int MakeWholeFolder(const fs::path& folder, mode_t mode) {
  std::string pattern = (folder.parent_path() / ("." + folder.filename().native() + ".new-XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) return errno;
  ::chmod(pattern.c_str(), mode);
  int result = ::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    // A share that cannot refuse to replace (an older sshfs): a plain rename
    // would replace an empty folder another program has just made, so look
    // first; the moment between is the share's own.
    struct stat there {};
    if (::lstat(folder.c_str(), &there) == 0) {
      errno = EEXIST;
    } else {
      result = ::rename(pattern.c_str(), folder.c_str());
    }
  }
  const int error = result == 0 ? 0 : errno;
  if (error != 0) ::rmdir(pattern.c_str());
  // ENOTEMPTY: rename's word for a folder that is there and holds records.
  return error == ENOTEMPTY ? EEXIST : error;
}

}  // namespace

std::optional<FileFailure> PrepareRecordsFolder(const fs::path& folder, std::string* note) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT)
      return FileFailure{"open", folder, std::error_code(errno, std::generic_category())};
    // The umask may take the group's write bit from mkdir's mode, and mkdir
    // may not set the sticky bit on every system: chmod sets both.
    const int made = MakeWholeFolder(folder, 03775);
    if (made == 0) return std::nullopt;
    if (made != EEXIST)
      return FileFailure{"create", folder, std::error_code(made, std::generic_category())};
    // Another program made it a moment ago.
    if (::lstat(folder.c_str(), &info) != 0) {
      return FileFailure{"open", folder, std::error_code(errno, std::generic_category())};
    }
  }
  if (!S_ISDIR(info.st_mode)) return FileFailure{"open", folder, NotAFileError()};
  if ((info.st_mode & S_ISVTX) == 0) {
    if (info.st_uid == ::geteuid() &&
        ::chmod(folder.c_str(), (info.st_mode & 07777) | S_ISVTX) == 0) {
      return std::nullopt;
    }
    if (note != nullptr) {
      *note = folder.native() + " is not sticky, so pupils can remove each other's records: its " +
              "owner should run chmod +t on it";
    }
  }
  return std::nullopt;
}

std::optional<FileFailure> StoreRecord(const fs::path& folder, const std::string& name,
                                       const RunRecord& record) {
  return CreateFileOnce(folder, name, FormatRunRecord(record), 0644);
}

std::vector<std::string> ListRecordNames(const fs::path& folder,
                                         std::optional<FileFailure>& failure) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    failure = FileFailure{"list", folder, std::error_code(errno, std::generic_category())};
    return names;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !name.ends_with(kRunRecordExtension)) continue;
    names.emplace_back(name);
  }
  // A listing cut short by the share is not the folder's whole content.
  if (errno != 0)
    failure = FileFailure{"list", folder, std::error_code(errno, std::generic_category())};
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

ReadRecordResult ReadRecord(const fs::path& file) {
  const FileContents contents = ReadWholeFile(file, kMaxRunRecordBytes);
  switch (contents.status) {
    case FileContents::Status::kMissing:
      return {std::nullopt, "gone", true};
    case FileContents::Status::kNotAFile:
      return {std::nullopt, "not a regular file"};
    case FileContents::Status::kTooLarge:
      return {std::nullopt, "larger than any record"};
    case FileContents::Status::kFailed:
      return {std::nullopt, "cannot be read: " + contents.failure->error.message(), true};
    case FileContents::Status::kRead:
      break;
  }
  ParsedRunRecord parsed = ParseRunRecord(contents.bytes);
  if (!parsed.record) return {std::nullopt, std::move(parsed.problem)};
  return {std::move(parsed.record), {}, false, contents.owner};
}

bool ShowsBefore(const NamedRecord& a, const NamedRecord& b) {
  return std::tie(a.record.started, a.record.order, a.name) <
         std::tie(b.record.started, b.record.order, b.name);
}

}  // namespace results
