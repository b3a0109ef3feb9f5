/*
 * Decides from stat data whether a class folder and its records folder may receive pupils' runs,
 * and builds the shell commands that would mend a refusal. CheckClassFolder opens the class folder
 * without following links, stats it and its records entry, and hands both to JudgeClassFolder,
 * which callers holding their own descriptors also call directly. The judgement checks the class
 * folder first, then the records folder's type, owner and sticky bit. Only when the rule would
 * refuse does it probe, at most once, whether the file system keeps modes at all; where it does
 * not, the server is left to decide. The unnamed helpers resolve account and group names and shape
 * each verdict.
 */
#include "app/results/records/FolderTrust.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "app/results/records/RecordsFolder.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

using Verdict = FolderTrust::Verdict;

// Whether the group is the owner's own: the owner's primary group, named
// after the account, with no other members listed.
bool IsOwnersOwnGroup(uid_t owner, gid_t group) {
  // One buffer serves both lookups. The account name is copied into accountName before getgrgid_r
  // reuses the buffer, which would overwrite the string that pw_name points into.
  std::vector<char> buffer(16384);
  passwd account{};
  passwd* foundAccount = nullptr;
  // False for an unknown account, a lookup error, or a group that is not the account's primary
  // group.
  if (::getpwuid_r(owner, &account, buffer.data(), buffer.size(), &foundAccount) != 0 ||
      foundAccount == nullptr || account.pw_gid != group) {
    return false;
  }
  const std::string accountName = account.pw_name;
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return false;
  // A null or empty member list means no other account is listed. A group named like the account
  // that has members still counts as shared.
  return accountName == entry.gr_name && (entry.gr_mem == nullptr || entry.gr_mem[0] == nullptr);
}

// World-writable always counts. Group-writable counts unless the group is the owner's own, so a
// 0775 folder whose group is its owner's same-named, memberless primary group is not open to
// others.
bool OthersMayWrite(const struct stat& info) {
  if ((info.st_mode & S_IWOTH) != 0) return true;
  return (info.st_mode & S_IWGRP) != 0 && !IsOwnersOwnGroup(info.st_uid, info.st_gid);
}

bool IsSticky(const struct stat& info) { return (info.st_mode & S_ISVTX) != 0; }

// Wraps the path in single quotes for a shell command and turns each embedded quote into the
// sequence close, escaped quote, reopen. For example, it's becomes 'it'\''s'.
std::string Quoted(const fs::path& path) {
  std::string out = "'";
  for (const char c : path.native()) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string OwnerName(uid_t uid) {
  // uid 0 is named without a lookup; an account with no entry falls back to its number, so the
  // mend command still names an owner.
  if (uid == 0) return "root";
  std::vector<char> buffer(16384);
  passwd account{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &account, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return account.pw_name;
  return std::to_string(uid);
}

// The group the package gives the folders, unless the class folder has
// another of its own (a class's group the administrator chose).
std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  struct group entry {};
  struct group* found = nullptr;
  // gid 0 never yields root's group: it and any group that cannot be looked up both give "users".
  if (gid != 0 && ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr) {
    return entry.gr_name;
  }
  return "users";
}

FolderTrust Unreachable(const fs::path& folder, int error) {
  FolderTrust trust;
  trust.verdict = Verdict::kUnreachable;
  trust.folder = folder;
  trust.failure = FileFailure{"open", folder, std::error_code(error, std::generic_category())};
  return trust;
}

FolderTrust Refused(const fs::path& folder, std::string problem, std::u16string teacherProblem,
                    std::vector<std::string> mend) {
  FolderTrust trust;
  trust.verdict = Verdict::kRefused;
  trust.folder = folder;
  // problem and teacherProblem each get the folder path in front; the teacher's copy is converted
  // from UTF-8 to UTF-16.
  trust.problem = folder.native() + ": " + std::move(problem);
  trust.teacherProblem = platform::Utf8ToUtf16(folder.native()) + u": " + std::move(teacherProblem);
  trust.mend = std::move(mend);
  return trust;
}

FolderTrust Judged(Verdict verdict, const fs::path& folder) {
  FolderTrust trust;
  trust.verdict = verdict;
  trust.folder = folder;
  return trust;
}

// The command that makes `folder` as the package makes its records folder:
// owned by the class folder's owner, the class folder's group, 3775.
std::string InstallCommand(const fs::path& folder, const struct stat& classInfo) {
  // Mode 3775 is setgid and sticky over rwxrwxr-x: new entries take the folder's group, and only
  // an entry's owner may remove it.
  return "sudo install -d -o " + OwnerName(classInfo.st_uid) + " -g " +
         GroupName(classInfo.st_gid) + " -m 3775 " + Quoted(folder);
}

// The commands that give a folder the package's owner and mode. Its records
// stay where they are: the teacher's tool shows any whose file another
// account owns apart.
std::vector<std::string> MendCommands(const fs::path& folder, const struct stat& classInfo) {
  return {"sudo chown " + OwnerName(classInfo.st_uid) + ":" + GroupName(classInfo.st_gid) + " " +
              Quoted(folder),
          "sudo chmod 3775 " + Quoted(folder)};
}

}  // namespace

// Makes a uniquely named probe folder, asks for mode 01700 on it and reads the mode back. A file
// system that drops the sticky bit or shows a fixed mode fails the comparison. Names combine the
// process id with a counter shared by all threads, and a name already taken is retried.
bool KeepsModesAt(int folderFd) {
  static std::atomic<unsigned> counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string probe = ".pestrel-mode-probe-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++);
    if (::mkdirat(folderFd, probe.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      // Any mkdirat failure other than a taken name, such as no write access or a read-only mount,
      // answers true, so the rule is held to rather than waived.
      return true;
    }
    struct stat info {};
    const bool kept = ::fchmodat(folderFd, probe.c_str(), 01700, 0) == 0 &&
                      ::fstatat(folderFd, probe.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      (info.st_mode & 07777) == 01700;
    ::unlinkat(folderFd, probe.c_str(), AT_REMOVEDIR);
    // The probe is removed whatever the answer, and the outcome of that removal is not checked.
    return kept;
  }
  // After 100 taken names the answer is also true.
  return true;
}

bool KeepsModes(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened also answers true.
  if (fd < 0) return true;
  const bool kept = KeepsModesAt(fd);
  ::close(fd);
  return kept;
}

FolderTrust JudgeClassFolder(const fs::path& classFolder, int classFd, const struct stat& classInfo,
                             const struct stat* recordsInfo) {
  // A link or file returns here before classFd is touched, which is why CheckClassFolder may pass
  // -1 for it.
  if (!S_ISDIR(classInfo.st_mode)) {
    return Refused(classFolder, "not a real folder (a symbolic link or a file)",
                   u"это не папка, а ссылка или файл", {});
  }
  std::optional<bool> modesKept;
  // The probe makes and removes a folder, so it runs at most once per judgement and only where the
  // rule would otherwise refuse.
  const auto keepsModes = [&] {
    if (!modesKept) modesKept = KeepsModesAt(classFd);
    return *modesKept;
  };
  if (OthersMayWrite(classInfo) && !IsSticky(classInfo)) {
    // An open class folder without the sticky bit is waived only where modes are not kept; the
    // records folder is then not examined at all.
    if (!keepsModes()) return Judged(Verdict::kServerDecides, classFolder);
    return Refused(classFolder,
                   "others may write it and it is not sticky, so any of them can take the records "
                   "folder away",
                   u"в неё могут писать все, но у неё нет sticky-бита: любой ученик может "
                   u"подменить папку с результатами",
                   {"sudo chmod +t " + Quoted(classFolder)});
  }

  const fs::path records = classFolder / kRecordsFolderName;
  // No records folder yet is not a refusal, and the mend is the command that makes one the way the
  // package does.
  if (recordsInfo == nullptr) {
    FolderTrust trust = Judged(Verdict::kNoRecords, records);
    trust.mend = {InstallCommand(records, classInfo)};
    return trust;
  }
  const struct stat& info = *recordsInfo;
  // A link, file or other non-folder in the records folder's place is refused before any probe,
  // whatever the file system. The mend moves it aside to .planted and makes the real folder.
  if (!S_ISDIR(info.st_mode)) {
    return Refused(records, "not a real folder (a symbolic link or a file)",
                   u"это не папка, а ссылка или файл",
                   {"sudo mv " + Quoted(records) + " " + Quoted(records.native() + ".planted"),
                    InstallCommand(records, classInfo)});
  }
  const bool ownedRight = info.st_uid == 0 || info.st_uid == classInfo.st_uid;
  const bool stickyEnough = !OthersMayWrite(info) || IsSticky(info);
  // A records folder that is owned right and not open to others without the sticky bit is trusted
  // without running the probe.
  if (ownedRight && stickyEnough) return Judged(Verdict::kTrusted, records);
  if (!keepsModes()) return Judged(Verdict::kServerDecides, records);
  // When both the ownership and the sticky bit are wrong, the ownership fault is the one reported.
  if (!ownedRight) {
    return Refused(records,
                   "owned by " + OwnerName(info.st_uid) +
                       ", not by root or the class folder's owner: whoever owns it can remove "
                       "every run in it",
                   u"её владелец — учётная запись " + platform::Utf8ToUtf16(OwnerName(info.st_uid)) +
                       u", а не root и не владелец папки класса: он может удалить чужие результаты",
                   MendCommands(records, classInfo));
  }
  return Refused(records, "others may write it and it is not sticky, so pupils can remove each "
                          "other's runs",
                 u"в неё могут писать все, но у неё нет sticky-бита: ученики могут удалять чужие "
                 u"результаты",
                 MendCommands(records, classInfo));
}

FolderTrust CheckClassFolder(const fs::path& classFolder) {
  // What is judged is what the descriptor holds: a link in the class
  // folder's place is refused, never followed.
  const int classFd = ::open(classFolder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (classFd < 0) {
    const int error = errno;
    struct stat info {};
    // With O_NOFOLLOW, ELOOP means the last component is a link, and ENOTDIR may mean it is no
    // folder. lstat then describes that thing itself, and the judgement refuses it unless it is a
    // folder.
    if ((error == ELOOP || error == ENOTDIR) && ::lstat(classFolder.c_str(), &info) == 0)
      return JudgeClassFolder(classFolder, -1, info, nullptr);
    return Unreachable(classFolder, error);
  }
  struct stat classInfo {};
  struct stat recordsInfo {};
  FolderTrust trust;
  if (::fstat(classFd, &classInfo) != 0) {
    trust = Unreachable(classFolder, errno);
  } else if (::fstatat(classFd, kRecordsFolderName, &recordsInfo, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only ENOENT means there is no records folder; any other stat error makes the records folder
    // unreachable.
    trust = errno == ENOENT ? JudgeClassFolder(classFolder, classFd, classInfo, nullptr)
                            : Unreachable(classFolder / kRecordsFolderName, errno);
  } else {
    // classFd stays open until after the judgement, since the mode probe is made through it.
    trust = JudgeClassFolder(classFolder, classFd, classInfo, &recordsInfo);
  }
  ::close(classFd);
  return trust;
}

}  // namespace results
