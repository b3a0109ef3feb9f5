#include "app/results/RecordsFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace results {

namespace fs = std::filesystem;

std::optional<FileFailure> PrepareRecordsFolder(const fs::path& folder, std::string* note) {
  if (::mkdir(folder.c_str(), 03775) == 0) {
    // The umask may have taken the group's write bit; the sticky bit it
    // leaves, but mkdir may not set it on every system.
    ::chmod(folder.c_str(), 03775);
    return std::nullopt;
  }
  if (errno != EEXIST) {
    return FileFailure{"create", folder, std::error_code(errno, std::generic_category())};
  }
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    return FileFailure{"open", folder, std::error_code(errno, std::generic_category())};
  }
  if (!S_ISDIR(info.st_mode)) return FileFailure{"open", folder, NotAFileError()};
  if ((info.st_mode & S_ISVTX) == 0) {
    if (info.st_uid == ::geteuid() && ::chmod(folder.c_str(), (info.st_mode & 07777) | S_ISVTX) == 0) {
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
  if (errno != 0) failure = FileFailure{"list", folder, std::error_code(errno, std::generic_category())};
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
  return {std::move(parsed.record), {}};
}

bool ShowsBefore(const NamedRecord& a, const NamedRecord& b) {
  return std::tie(a.record.started, a.record.order, a.name) <
         std::tie(b.record.started, b.record.order, b.name);
}

}  // namespace results
