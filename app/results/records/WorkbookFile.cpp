// The statistics' files on disk, safely: capped whole reads that tell a
// read error from damage, writes to a temporary file renamed into place,
// and records created once under names nobody else can take.
//
// Sections:
//   Helpers           failures from errno, whole writes, temporary files,
//                     following a link, syncing a folder
//   Reading           ReadWholeFile (a size cap; pipes, devices, links refused)
//   Writing           ReplaceFileContents, RemoveStaleTemporaries,
//                     CreateFileOnce (a record: created, never replaced)
//   Setting aside     MoveFileAside (only a file read whole that is no workbook)

#include "app/results/records/WorkbookFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <new>

#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

FileFailure Failure(std::string action, fs::path path, int error) {
  return FileFailure{std::move(action), std::move(path),
                     std::error_code(error, std::generic_category())};
}

// Reads errno before anything else can change it.
FileFailure FailureFromErrno(const char* action, const fs::path& path) {
  const int error = errno;
  return Failure(action, path, error);
}

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the outcome, which for a file just written is the
  // last chance to hear of a failed write.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// The temporary file of a save: removed again unless it has been renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const fs::path& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

class NotAFileCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "statistics file"; }
  std::string message(int) const override { return "not a regular file"; }
};

// How a save treats what is at its target.
struct ReplacePolicy {
  bool followLink;      // a link stays, and the file it names is replaced
  mode_t keptModeBits;  // what the new file keeps of an existing target's mode
  mode_t newFileMode;   // of a file that replaces nothing; 0: as the umask leaves it
  bool asTheFilesOwner;  // only what may be written in place is replaced
  bool flushed = true;   // on the disk before it takes the target's name
  // Where the rename is refused because another account owns the file in a
  // sticky folder, the file is written in place instead (when it may be).
  bool inPlaceWhenNotOwner = false;
};

// Save As to a path the user chose.
constexpr ReplacePolicy kUsersFile{true, 07777, 0, true};
// A view in a folder the whole class shares: renamed over whoever owns it.
constexpr ReplacePolicy kSharedFile{false, 0, 0664, false, true, true};

std::string TemporaryPrefix(const fs::path& destination) {
  return "." + destination.filename().native() + ".saving-";
}

// A link is followed to the file it names, so that the link survives the
// save; a dangling or looping link is replaced like a file.
fs::path FollowLink(const fs::path& target) {
  std::error_code error;
  if (!fs::is_symlink(target, error)) return target;
  fs::path resolved = fs::canonical(target, error);
  return error ? target : resolved;
}

// A name in the target's folder that no earlier save of any process left.
// The name starts with a dot so that file managers hide it.
Descriptor CreateTemporary(const fs::path& destination, fs::path& temporary, int& error) {
  static std::atomic<unsigned> counter = 0;
  const fs::path folder = destination.parent_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        TemporaryPrefix(destination) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    temporary = folder.empty() ? fs::path(name) : folder / name;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return Descriptor(fd);
    error = errno;
    if (error != EEXIST) break;
  }
  return Descriptor(-1);
}

// Makes the rename itself durable. A folder that cannot be synced (some file
// systems refuse) changes nothing: the new content is already in place.
void SyncFolder(const fs::path& folder) {
  Descriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// The class folder is sticky, so only the account that made a shared view
// may rename over it; every other pupil of the group writes the same file in
// place. The new bytes go over the old ones from the start and the file is
// cut to their length only then, so a reader meets a short or empty file
// never, a mixed one only while the bytes are copied; two writers at once
// may mix theirs, which matches no index, so the next update builds the
// view again. Only the very file that was looked at is written: never
// through a link, never another file put in its place since.
std::optional<FileFailure> WriteInPlace(const fs::path& destination, const struct stat& seen,
                                        std::string_view bytes) {
  Descriptor fd(::open(destination.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return FailureFromErrno("replace", destination);
  struct stat now {};
  if (::fstat(fd.get(), &now) != 0) return FailureFromErrno("replace", destination);
  if (!S_ISREG(now.st_mode) || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
    return FileFailure{"replace", destination, NotAFileError()};
  }
  if (!WriteAll(fd.get(), bytes) || ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    return FailureFromErrno("write", destination);
  }
  if (fd.Close() != 0) return FailureFromErrno("write", destination);
  return std::nullopt;
}

std::optional<FileFailure> Replace(const fs::path& target, std::string_view bytes,
                                   const ReplacePolicy& policy) {
  const fs::path destination = policy.followLink ? FollowLink(target) : target;
  if (!destination.has_filename()) return Failure("save to", target, EISDIR);

  struct stat old {};
  const int found =
      policy.followLink ? ::stat(destination.c_str(), &old) : ::lstat(destination.c_str(), &old);
  const bool replacesFile = found == 0 && S_ISREG(old.st_mode);
  if (found == 0 && !replacesFile && !policy.followLink) {
    return FileFailure{"replace", destination, NotAFileError()};
  }
  // A file that may not be written keeps its content, as it would if it
  // were written in place: opening it for writing (which changes nothing)
  // asks the system just that.
  if (replacesFile && policy.asTheFilesOwner) {
    const int noFollow = policy.followLink ? 0 : O_NOFOLLOW;
    const Descriptor probe(
        ::open(destination.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | noFollow));
    if (!probe.valid()) return FailureFromErrno("replace", destination);
  }

  fs::path temporaryPath;
  int createError = 0;
  Descriptor fd = CreateTemporary(destination, temporaryPath, createError);
  if (!fd.valid()) {
    const fs::path folder = destination.parent_path();
    return Failure("create a file in", folder.empty() ? fs::path(".") : folder, createError);
  }
  TemporaryFile temporary(temporaryPath);
  if (replacesFile && policy.keptModeBits != 0) {
    ::fchmod(fd.get(), old.st_mode & policy.keptModeBits);
  } else if (policy.newFileMode != 0) {
    ::fchmod(fd.get(), policy.newFileMode);
  }
  if (!WriteAll(fd.get(), bytes)) return FailureFromErrno("write", temporary.path());
  if (policy.flushed && ::fsync(fd.get()) != 0) return FailureFromErrno("flush", temporary.path());
  if (fd.Close() != 0) return FailureFromErrno("write", temporary.path());
  if (::rename(temporary.path().c_str(), destination.c_str()) != 0) {
    const int error = errno;
    if (replacesFile && policy.inPlaceWhenNotOwner && (error == EPERM || error == EACCES)) {
      return WriteInPlace(destination, old, bytes);
    }
    return Failure("replace", destination, error);
  }
  temporary.Keep();
  if (policy.flushed) SyncFolder(destination.parent_path());
  return std::nullopt;
}

}  // namespace

std::error_code NotAFileError() {
  static const NotAFileCategory category;
  return std::error_code(1, category);
}

std::u16string FileFailure::Describe() const {
  return platform::Utf8ToUtf16("cannot " + action + " " + path.native() + ": " + error.message());
}

FileContents ReadWholeFile(const fs::path& path, std::uintmax_t maxBytes) {
  FileContents contents;
  const auto failed = [&contents, &path](int error) {
    contents.status = FileContents::Status::kFailed;
    contents.failure = Failure("read", path, error);
    contents.bytes.clear();
    contents.bytes.shrink_to_fit();
    return std::move(contents);
  };
  // A pipe, a device, a folder or a link is not even opened: opening some
  // devices does something. O_NONBLOCK keeps one put in the file's place
  // between the look and the open from stalling it.
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
    contents.status = FileContents::Status::kNotAFile;
    return contents;
  }
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd.valid()) {
    const int error = errno;
    // A path through something that is not a folder names nothing either.
    if (error == ENOENT || error == ENOTDIR) {
      contents.status = FileContents::Status::kMissing;
    } else if (error == ELOOP || error == ENXIO) {
      contents.status = FileContents::Status::kNotAFile;
    } else {
      return failed(error);
    }
    return contents;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failed(errno);
  if (!S_ISREG(info.st_mode)) {
    contents.status = FileContents::Status::kNotAFile;
    return contents;
  }
  contents.owner = info.st_uid;
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > maxBytes) {
    contents.status = FileContents::Status::kTooLarge;
    return contents;
  }
  try {
    contents.bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        return failed(errno);
      }
      contents.bytes.append(buffer, static_cast<std::size_t>(got));
      // It grew while being read: another program is writing it in place.
      if (contents.bytes.size() > maxBytes) return failed(EIO);
    }
  } catch (const std::bad_alloc&) {
    return failed(ENOMEM);
  }
  // Shorter than it was when opened: a network mount that lost part of it,
  // or a writer truncating it in place. Either way not what the file holds.
  if (contents.bytes.size() < size) return failed(EIO);
  contents.status = FileContents::Status::kRead;
  return contents;
}

std::optional<FileFailure> ReplaceFileContents(const fs::path& target, std::string_view bytes) {
  return Replace(target, bytes, kUsersFile);
}

std::optional<FileFailure> ReplaceSharedFileContents(const fs::path& target,
                                                     std::string_view bytes, bool flushed) {
  ReplacePolicy policy = kSharedFile;
  policy.flushed = flushed;
  return Replace(target, bytes, policy);
}

void RemoveStaleTemporaries(const fs::path& file, std::chrono::seconds age) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string prefix = TemporaryPrefix(file);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix)) continue;
    const fs::path path = folder / name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_uid == ::geteuid() && now - info.st_mtime > age.count()) ::unlink(path.c_str());
  }
  ::closedir(listing);
}

namespace {

// The temporary file of a record, by its name in the folder held open:
// removed again unless it has taken the record's name.
class TemporaryFileAt {
 public:
  TemporaryFileAt(int folderFd, std::string name) : folderFd_(folderFd), name_(std::move(name)) {}
  ~TemporaryFileAt() {
    if (!name_.empty()) ::unlinkat(folderFd_, name_.c_str(), 0);
  }
  TemporaryFileAt(const TemporaryFileAt&) = delete;
  TemporaryFileAt& operator=(const TemporaryFileAt&) = delete;

  const std::string& name() const { return name_; }
  void Keep() { name_.clear(); }

 private:
  int folderFd_;
  std::string name_;
};

Descriptor CreateTemporaryAt(int folderFd, const std::string& destination, std::string& temporary,
                             int& error) {
  static std::atomic<unsigned> counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryPrefix(destination) + std::to_string(::getpid()) + "-" +
                std::to_string(counter++);
    const int fd = ::openat(folderFd, temporary.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return Descriptor(fd);
    error = errno;
    if (error != EEXIST) break;
  }
  return Descriptor(-1);
}

}  // namespace

std::optional<FileFailure> CreateFileOnce(const fs::path& folder, const std::string& name,
                                          std::string_view bytes, mode_t mode) {
  const char* path = folder.empty() ? "." : folder.c_str();
  // A folder one may write but not list still takes files: O_PATH then,
  // which only the final flush of the folder cannot use.
  int opened = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0 && errno == EACCES) opened = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  Descriptor folderFd(opened);
  if (!folderFd.valid()) return FailureFromErrno("create a file in", folder);
  return CreateFileOnceAt(folderFd.get(), folder, name, bytes, mode);
}

std::optional<FileFailure> CreateFileOnceAt(int folderFd, const fs::path& folder,
                                            const std::string& name, std::string_view bytes,
                                            mode_t mode) {
  const fs::path destination = folder / name;
  std::string temporaryName;
  int createError = 0;
  Descriptor fd = CreateTemporaryAt(folderFd, name, temporaryName, createError);
  if (!fd.valid()) return Failure("create a file in", folder, createError);
  TemporaryFileAt temporary(folderFd, temporaryName);
  const fs::path temporaryPath = folder / temporaryName;
  ::fchmod(fd.get(), mode);
  if (!WriteAll(fd.get(), bytes)) return FailureFromErrno("write", temporaryPath);
  if (::fsync(fd.get()) != 0) return FailureFromErrno("flush", temporaryPath);
  if (fd.Close() != 0) return FailureFromErrno("write", temporaryPath);
  if (::renameat2(folderFd, temporaryName.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
      return Failure("create", destination, error);
    }
    // A file system without no-replace renames (a network mount): a hard
    // link never replaces either, and where links are refused too, a look
    // first is enough for a name that no other writer ever takes.
    if (::linkat(folderFd, temporaryName.c_str(), folderFd, name.c_str(), 0) != 0) {
      const int linkError = errno;
      if (linkError == EEXIST) return Failure("create", destination, EEXIST);
      struct stat taken {};
      if (::fstatat(folderFd, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return Failure("create", destination, EEXIST);
      if (::renameat(folderFd, temporaryName.c_str(), folderFd, name.c_str()) != 0) {
        return FailureFromErrno("create", destination);
      }
      temporary.Keep();
    }
  } else {
    temporary.Keep();
  }
  // Makes the new name durable; a folder that cannot be synced changes nothing.
  ::fsync(folderFd);
  return std::nullopt;
}

std::variant<fs::path, FileFailure> MoveFileAside(const fs::path& file, std::string_view stamp) {
  const std::string base = file.native() + ".unreadable-" + std::string(stamp);
  for (int n = 1; n < 1000; ++n) {
    const fs::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      return candidate;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL) return FailureFromErrno("move aside", file);
    // A file system without no-replace renames: look first, then rename.
    struct stat taken {};
    if (::lstat(candidate.c_str(), &taken) == 0) continue;
    if (::rename(file.c_str(), candidate.c_str()) == 0) return candidate;
    return FailureFromErrno("move aside", file);
  }
  return Failure("move aside", file, EEXIST);
}

}  // namespace results
