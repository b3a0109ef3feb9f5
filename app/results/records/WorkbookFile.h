#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <sys/types.h>
#include <variant>

namespace results {

// The file operations of the statistics workbook, each written so that a
// teacher's file is never lost: it is read whole, replaced in one step, or
// moved aside under a new name, but never truncated or overwritten in place.

// Why a file operation did not happen, for the one debug line that says so.
struct FileFailure {
  std::string action;  // "read", "write", "replace", ...
  std::filesystem::path path;
  std::error_code error;

  // "cannot <action> <path>: <reason>", as UTF-16 for the debug output.
  std::u16string Describe() const;
};

// The error of a path that holds something other than a regular file (a
// folder, a symbolic link, a pipe, a device) where a statistics file
// belongs: "not a regular file".
std::error_code NotAFileError();

// What is at a path that should hold a statistics file.
struct FileContents {
  enum class Status {
    kRead,      // a regular file, read whole into `bytes`
    kMissing,   // nothing there
    kNotAFile,  // a folder, a symbolic link, a device, a pipe: not touched, not read
    kTooLarge,  // a regular file larger than the reader's cap: not read
    kFailed,    // a file that could not be read; `failure` says why
  };
  Status status = Status::kMissing;
  std::string bytes;
  std::optional<FileFailure> failure;
  // For kRead and kTooLarge: the file's owner, as the file system keeps it.
  uid_t owner = 0;
};

// Reads the file at `path` whole. Opening never blocks, even on a pipe, and
// never follows a symbolic link: in a folder other users may write, a link
// in the file's place could lead to any file of the reader's.
//  - a regular file larger than `maxBytes` is not read (kTooLarge): a file
//    truncated to a terabyte by a pupil must not take the memory;
//  - a read error (EACCES, EIO, ESTALE on a network mount), a file that
//    ends before the size it had when opened, and running out of memory are
//    kFailed: the file may be whole, this reader only could not see it.
FileContents ReadWholeFile(const std::filesystem::path& path,
                           std::uintmax_t maxBytes = UINTMAX_MAX);

// Makes `target` hold exactly `bytes`, or leaves it as it was:
//  - the bytes go to a new hidden file in the target's folder, which is
//    flushed to the disk and then renamed over the target, so at every
//    moment the target holds either its old content or the whole new one,
//    even if the program or the machine stops half-way;
//  - a target that is a symbolic link keeps its link: the file it names is
//    the one replaced; an existing target's permission bits are kept;
//  - on failure (missing or read-only folder, a folder as the target, a
//    file that may not be written, a full disk) the target is untouched and
//    the temporary file removed again.
// Returns nothing on success, else what failed.
std::optional<FileFailure> ReplaceFileContents(const std::filesystem::path& target,
                                               std::string_view bytes);

// The same for a file in a folder that other users may write too (the
// class's workbook view and its index), where nothing is opened through a
// symbolic link and no lock is needed, since the file is only ever renamed
// over, never written in place:
//  - a target that is not a regular file (a symbolic link, a folder, a
//    pipe) fails with NotAFileError() and stays as it is, never opened;
//  - the temporary file is created exclusively, so no link or file planted
//    under its name is ever written through;
//  - the new file is readable by all and writable by the owner and the
//    group whatever the umask, whoever owned the file it replaces (a copy
//    restored as root's 0644 is replaced like any other).
//  - in a sticky folder (the class's), where only the account that wrote a
//    file last may rename over it, the file of another account is written
//    in place when it may be (group-writable), through a descriptor of the
//    very file looked at: a reader may meet it half written, which is why
//    only files that show what other files hold are shared this way;
//  - with `flushed` false the bytes are not flushed to the disk first: for
//    a file that only shows what other files hold (the class's workbook
//    view and its index), which a crash may leave empty or old, and the
//    next save builds again.
std::optional<FileFailure> ReplaceSharedFileContents(const std::filesystem::path& target,
                                                     std::string_view bytes, bool flushed = true);

// Removes the temporary files that saves of `file` by this account left
// behind when they were killed: regular files named
// ".<file name>.saving-<process>-<n>" beside it, owned by this user and
// older than `age`, which no save takes that long to write. Another
// account's are left alone (in a sticky folder they could not be removed
// anyway), and so is anything younger: a save on another machine may be
// writing it right now.
void RemoveStaleTemporaries(const std::filesystem::path& file, std::chrono::seconds age);

// Creates `folder`/`name` holding exactly `bytes`, or nothing at all: the
// bytes go to a hidden file created exclusively (O_CREAT|O_EXCL, never
// through a symbolic link), are flushed to the disk and then take the name
// in one step, which never replaces anything already there. Fails with
// EEXIST when the name is taken, and with the system's error otherwise; the
// hidden file is removed again on every failure.
std::optional<FileFailure> CreateFileOnce(const std::filesystem::path& folder,
                                          const std::string& name, std::string_view bytes,
                                          mode_t mode);

// The same in the folder `folderFd` holds open (read-only is enough), so
// that the file lands in the very folder the caller checked, whatever has
// been renamed or put in the place of its path since; `folder` is that
// path, for the messages.
std::optional<FileFailure> CreateFileOnceAt(int folderFd, const std::filesystem::path& folder,
                                            const std::string& name, std::string_view bytes,
                                            mode_t mode);

// Renames `file` to "<file>.unreadable-<stamp>", or, when that name is taken,
// to the first free one of "<file>.unreadable-<stamp>-2", "-3", ..., never
// replacing anything. Returns the new path, or what failed (the file then
// stays where it was, unchanged).
std::variant<std::filesystem::path, FileFailure> MoveFileAside(const std::filesystem::path& file,
                                                               std::string_view stamp);

}  // namespace results
