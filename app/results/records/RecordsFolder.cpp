#include "app/results/records/RecordsFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <tuple>
#include <utility>

#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

// The error categories of the folders runs may not go to now.
class HeldCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "class folder"; }
  std::string message(int value) const override {
    return value == 1 ? "the class folder is not set up safely"
                      : "the share meant to be mounted at the class folder is not mounted";
  }
};
const HeldCategory& Held() {
  static const HeldCategory category;
  return category;
}

FileFailure FailureOf(const char* action, const fs::path& path, int error) {
  return FileFailure{action, path, std::error_code(error, std::generic_category())};
}

std::string Joined(const std::vector<std::string>& lines, const char* separator) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : separator) + line;
  return out;
}

// Makes `name` in the folder `dirFd` holds under a hidden name, gives it its
// mode, and only then moves it into place: another account never finds it
// with the mode the umask left (0700 under a strict one), which would refuse
// its records until the maker got round to chmod, or for good had the maker
// been killed in between. Fails with EEXIST when `name` is there already.
int MakeWholeFolderAt(int dirFd, const std::string& name, mode_t mode) {
  static std::atomic<unsigned> counter = 0;
  std::string hidden;
  for (int attempt = 0;; ++attempt) {
    hidden = "." + name + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (::mkdirat(dirFd, hidden.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 100) return errno;
  }
  ::fchmodat(dirFd, hidden.c_str(), mode, 0);
  int result = ::renameat2(dirFd, hidden.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE);
  if (result != 0 && errno == EINVAL) {
    // A share that cannot refuse to replace (an older sshfs): a plain rename
    // would replace an empty folder another program has just made, so look
    // first; the moment between is the share's own.
    struct stat there {};
    if (::fstatat(dirFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
      errno = EEXIST;
    } else {
      result = ::renameat(dirFd, hidden.c_str(), dirFd, name.c_str());
    }
  }
  const int error = result == 0 ? 0 : errno;
  if (error != 0) ::unlinkat(dirFd, hidden.c_str(), AT_REMOVEDIR);
  // ENOTEMPTY: rename's word for a folder that is there and holds records.
  return error == ENOTEMPTY ? EEXIST : error;
}

// Opens a folder to create files in, never through a link in its place: read
// access where there is some (so that it can be flushed), else O_PATH, which
// still takes new files in a folder one may write but not list.
int OpenFolderAt(int dirFd, const char* path) {
  int fd = ::openat(dirFd, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(dirFd, path, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

}  // namespace

std::error_code UnsafeFolderError() { return {1, Held()}; }
std::error_code ShareMissingError() { return {2, Held()}; }

RecordsDestination::RecordsDestination(RecordsDestination&& other) noexcept
    : status_(other.status_),
      folder_(std::move(other.folder_)),
      fd_(std::exchange(other.fd_, -1)),
      trust_(std::move(other.trust_)),
      share_(std::move(other.share_)),
      failure_(std::move(other.failure_)) {}

RecordsDestination& RecordsDestination::operator=(RecordsDestination&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    status_ = other.status_;
    folder_ = std::move(other.folder_);
    fd_ = std::exchange(other.fd_, -1);
    trust_ = std::move(other.trust_);
    share_ = std::move(other.share_);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

RecordsDestination::~RecordsDestination() {
  if (fd_ >= 0) ::close(fd_);
}

RecordsDestination RecordsDestination::Open(const fs::path& classFolder) {
  return OpenNamed(classFolder, kRecordsFolderName);
}

RecordsDestination RecordsDestination::OpenNamed(const fs::path& given, const std::string& name) {
  const fs::path classFolder = given.empty() ? fs::path(".") : given;
  RecordsDestination d;
  d.folder_ = classFolder / name;
  const auto failed = [&d](FileFailure failure) {
    d.status_ = Status::kFailed;
    d.failure_ = std::move(failure);
    return std::move(d);
  };
  const auto unsafe = [&d](FolderTrust trust, std::error_code error) {
    d.status_ = Status::kUnsafe;
    d.trust_ = std::move(trust);
    d.failure_ = FileFailure{"deliver to", d.trust_.folder, error};
    return std::move(d);
  };

  d.share_ = CheckShareMount(classFolder);
  if (d.share_.Missing()) {
    d.status_ = Status::kShareMissing;
    d.failure_ = FileFailure{"deliver to", classFolder, ShareMissingError()};
    return d;
  }

  // The class folder, held open from here on: a link in its place is refused.
  const int classFd = OpenFolderAt(AT_FDCWD, classFolder.c_str());
  if (classFd < 0) {
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
      FolderTrust trust = CheckClassFolder(classFolder);
      if (trust.verdict == FolderTrust::Verdict::kRefused) return unsafe(std::move(trust), NotAFileError());
    }
    return failed(FailureOf("open", classFolder, error));
  }
  struct ClassFd {
    int fd;
    ~ClassFd() { ::close(fd); }
  } const closeClass{classFd};
  struct stat classInfo {};
  if (::fstat(classFd, &classInfo) != 0) return failed(FailureOf("open", classFolder, errno));
  if (classInfo.st_uid == ::geteuid() &&
      JudgeClassFolder(classFolder, classFd, classInfo, nullptr).verdict ==
          FolderTrust::Verdict::kRefused) {
    // A class folder of this account's own refused for want of the sticky
    // bit gets it, as its owner may; through a descriptor that may change
    // its mode, which the one held open (perhaps O_PATH) may not.
    const int writable = ::openat(classFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (writable >= 0) {
      if (::fchmod(writable, (classInfo.st_mode & 07777) | S_ISVTX) == 0) ::fstat(classFd, &classInfo);
      ::close(writable);
    }
  }

  for (int attempt = 0;; ++attempt) {
    int recordsFd = OpenFolderAt(classFd, name.c_str());
    if (recordsFd < 0) {
      const int error = errno;
      struct stat there {};
      if (error == ENOENT) {
        FolderTrust trust = JudgeClassFolder(classFolder, classFd, classInfo, nullptr);
        if (trust.verdict == FolderTrust::Verdict::kRefused) return unsafe(std::move(trust), UnsafeFolderError());
        // Made by a pupil, the folder would be the pupil's, who could then
        // remove every run in it: only the class folder's owner (or root)
        // makes it, unless the file system keeps no owners to tell.
        const uid_t self = ::geteuid();
        const bool mayMake = self == classInfo.st_uid || self == 0 ||
                             trust.verdict == FolderTrust::Verdict::kServerDecides ||
                             !KeepsModesAt(classFd);
        if (!mayMake) return unsafe(std::move(trust), UnsafeFolderError());
        const int made = MakeWholeFolderAt(classFd, name, 03775);
        // EEXIST: another program made it a moment ago.
        if ((made == 0 || made == EEXIST) && attempt < 3) continue;
        return failed(FailureOf("create", d.folder_, made == 0 ? ENOENT : made));
      }
      if ((error == ELOOP || error == ENOTDIR) &&
          ::fstatat(classFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link or a file in its place: refused by the rule, or, where the
        // file system keeps no modes, still nothing records can go into.
        FolderTrust trust = JudgeClassFolder(classFolder, classFd, classInfo, &there);
        if (trust.verdict == FolderTrust::Verdict::kRefused) return unsafe(std::move(trust), NotAFileError());
        return failed(FileFailure{"open", d.folder_, NotAFileError()});
      }
      return failed(FailureOf("open", d.folder_, error));
    }
    d.fd_ = recordsFd;
    break;
  }

  struct stat info {};
  if (::fstat(d.fd_, &info) != 0) return failed(FailureOf("open", d.folder_, errno));
  // A records folder of this account's own gets the sticky bit, which its
  // owner may always give it, before another account is let write it.
  if (info.st_uid == ::geteuid() && (info.st_mode & S_ISVTX) == 0 &&
      ::fchmod(d.fd_, (info.st_mode & 07777) | S_ISVTX) == 0) {
    ::fstat(d.fd_, &info);
  }
  FolderTrust trust = JudgeClassFolder(classFolder, classFd, classInfo, &info);
  if (!trust.MayDeliver()) {
    ::close(std::exchange(d.fd_, -1));
    if (trust.verdict == FolderTrust::Verdict::kUnreachable && trust.failure)
      return failed(*trust.failure);
    return unsafe(std::move(trust), UnsafeFolderError());
  }
  d.status_ = Status::kOpen;
  d.trust_ = std::move(trust);
  return d;
}

std::optional<FileFailure> RecordsDestination::Failure() const {
  if (status_ == Status::kOpen) return std::nullopt;
  if (failure_) return failure_;
  return FileFailure{"deliver to", folder_, std::make_error_code(std::errc::io_error)};
}

std::u16string RecordsDestination::Explain() const {
  std::string line;
  switch (status_) {
    case Status::kOpen:
      return {};
    case Status::kShareMissing:
      line = folder_.parent_path().native() + " should have a share mounted on it (" +
             share_.meantBy + ") and nothing is mounted there: the runs wait on this machine " +
             "until the share is back";
      break;
    case Status::kUnsafe:
      if (trust_.verdict == FolderTrust::Verdict::kNoRecords) {
        line = trust_.folder.native() + " is missing, and a pupil's account may not make it (it " +
               "would be the pupil's, who could remove every run in it)";
      } else {
        line = trust_.problem;
      }
      line += "; the runs wait on this machine";
      if (!trust_.mend.empty()) line += "; to mend it: " + Joined(trust_.mend, "; ");
      break;
    case Status::kFailed:
      return (failure_ ? failure_->Describe() : u"cannot deliver") + u"; the runs wait on this machine";
  }
  return platform::Utf8ToUtf16(line);
}

std::optional<FileFailure> RecordsDestination::Store(const std::string& name,
                                                     const RunRecord& record) const {
  if (status_ != Status::kOpen) return Failure();
  return CreateFileOnceAt(fd_, folder_, name, FormatRunRecord(record), 0644);
}

std::optional<FileFailure> PrepareRecordsFolder(const fs::path& folder, std::string* note) {
  const RecordsDestination destination =
      RecordsDestination::OpenNamed(folder.parent_path(), folder.filename().native());
  if (destination.IsOpen()) return std::nullopt;
  // A plain failure is the caller's to report; why a folder that opened is
  // not trusted (or not the share) only this says.
  if (note != nullptr && destination.status() != RecordsDestination::Status::kFailed) {
    *note = platform::Utf16ToUtf8(destination.Explain());
  }
  return destination.Failure();
}

std::optional<FileFailure> StoreRecord(const fs::path& folder, const std::string& name,
                                       const RunRecord& record) {
  return CreateFileOnce(folder, name, FormatRunRecord(record), 0644);
}

void VisitRecordNames(const fs::path& folder, const std::function<void(std::string_view)>& visit,
                      std::optional<FileFailure>& failure) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    failure = FileFailure{"list", folder, std::error_code(errno, std::generic_category())};
    return;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') || !name.ends_with(kRunRecordExtension)) continue;
    visit(name);
    errno = 0;
  }
  // A listing cut short by the share is not the folder's whole content.
  if (errno != 0) {
    failure = FileFailure{"list", folder, std::error_code(errno, std::generic_category())};
  }
  ::closedir(listing);
}

std::vector<std::string> ListRecordNames(const fs::path& folder,
                                         std::optional<FileFailure>& failure) {
  std::vector<std::string> names;
  VisitRecordNames(folder, [&names](std::string_view name) { names.emplace_back(name); }, failure);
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
