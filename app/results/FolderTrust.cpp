/*
 * Judges whether a class folder and its records folder may hold pupils' runs. When they may not,
 * it says why in English and Russian and lists shell commands in `mend`. CheckClassFolder checks
 * the class folder, then the records folder, with lstat, so a symbolic link is refused rather than
 * followed. When a mode rule is broken, KeepsModes first tells whether the file system keeps modes
 * at all; if it does not, the verdict is left to the server instead of a refusal.
 */
#include "app/results/FolderTrust.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/results/RecordsFolder.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

using Verdict = FolderTrust::Verdict;

bool OthersMayWrite(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::string Quoted(const fs::path& path) {
  std::string out = "'";
  for (const char c : path.native()) {
    // Each quote inside becomes '\'' so the path stays one shell word: a'b gives 'a'\''b'.
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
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
  trust.problem = folder.native() + ": " + std::move(problem);
  trust.teacherProblem = platform::Utf8ToUtf16(folder.native()) + u": " + std::move(teacherProblem);
  trust.mend = std::move(mend);
  return trust;
}

// The two commands that give a folder the package's owner and mode.
std::vector<std::string> MendCommands(const fs::path& folder, const struct stat& classInfo) {
  // Root is named; any other owner is given by number.
  const std::string owner = classInfo.st_uid == 0 ? "root" : std::to_string(classInfo.st_uid);
  return {"sudo chown " + owner + ":users " + Quoted(folder), "sudo chmod 3775 " + Quoted(folder)};
}

}  // namespace

bool KeepsModes(const fs::path& folder) {
  std::string probe = (folder / ".pestrel-mode-probe-XXXXXX").native();
  // When the probe folder cannot be made, the folder counts as keeping modes, so the mode rules
  // below apply.
  if (::mkdtemp(probe.data()) == nullptr) return true;
  struct stat info {};
  // Sets the sticky bit with owner-only access, then reads it back without following links. Any
  // bit lost or changed means modes are not kept. The probe is removed either way.
  const bool kept = ::chmod(probe.c_str(), 01700) == 0 && ::lstat(probe.c_str(), &info) == 0 &&
                    (info.st_mode & 07777) == 01700;
  ::rmdir(probe.c_str());
  return kept;
}

FolderTrust CheckClassFolder(const fs::path& classFolder) {
  struct stat classInfo {};
  if (::lstat(classFolder.c_str(), &classInfo) != 0) return Unreachable(classFolder, errno);
  if (!S_ISDIR(classInfo.st_mode)) {
    return Refused(classFolder, "not a real folder (a symbolic link or a file)",
                   u"это не папка, а ссылка или файл", {});
  }
  std::optional<bool> modesKept;
  // The probe runs at most once per check, and only once a rule is broken.
  const auto keepsModes = [&] {
    if (!modesKept) modesKept = KeepsModes(classFolder);
    return *modesKept;
  };
  const auto serverDecides = [&](const fs::path& folder) {
    FolderTrust trust;
    trust.verdict = Verdict::kServerDecides;
    trust.folder = folder;
    return trust;
  };
  if (OthersMayWrite(classInfo) && (classInfo.st_mode & S_ISVTX) == 0) {
    if (!keepsModes()) return serverDecides(classFolder);
    return Refused(classFolder,
                   "others may write it and it is not sticky, so any of them can take the records "
                   "folder away",
                   u"в неё могут писать все, но у неё нет sticky-бита: любой ученик может "
                   u"подменить папку с результатами",
                   {"sudo chmod +t " + Quoted(classFolder)});
  }

  const fs::path records = classFolder / kRecordsFolderName;
  struct stat info {};
  if (::lstat(records.c_str(), &info) != 0) {
    // Only a missing records folder gets kNoRecords with a command to create it; any other lstat
    // error makes it unreachable.
    if (errno != ENOENT) return Unreachable(records, errno);
    FolderTrust trust;
    trust.verdict = Verdict::kNoRecords;
    trust.folder = records;
    const std::string owner = classInfo.st_uid == 0 ? "root" : std::to_string(classInfo.st_uid);
    trust.mend = {"sudo install -d -o " + owner + " -g users -m 3775 " + Quoted(records)};
    return trust;
  }
  if (!S_ISDIR(info.st_mode)) {
    return Refused(records, "not a real folder (a symbolic link or a file)",
                   u"это не папка, а ссылка или файл",
                   {"sudo mv " + Quoted(records) + " " + Quoted(records.native() + ".planted"),
                    "sudo install -d -o root -g users -m 3775 " + Quoted(records)});
  }
  // Example: owner root with mode 01777 passes, since it is sticky; the same owner with 0777 fails
  // stickyEnough.
  const bool ownedRight = info.st_uid == 0 || info.st_uid == classInfo.st_uid;
  const bool stickyEnough = !OthersMayWrite(info) || (info.st_mode & S_ISVTX) != 0;
  if (ownedRight && stickyEnough) {
    FolderTrust trust;
    trust.verdict = Verdict::kTrusted;
    trust.folder = records;
    return trust;
  }
  // From here a rule is broken; on a file system that does not keep modes, the server decides.
  if (!keepsModes()) return serverDecides(records);
  if (!ownedRight) {
    return Refused(records,
                   "owned by user " + std::to_string(info.st_uid) +
                       ", not by root or the class folder's owner: whoever owns it can remove "
                       "every run in it",
                   u"её владелец — учётная запись " +
                       platform::Utf8ToUtf16(std::to_string(info.st_uid)) +
                       u", а не root и не владелец папки класса: он может удалить чужие результаты",
                   MendCommands(records, classInfo));
  }
  return Refused(records, "others may write it and it is not sticky, so pupils can remove each "
                          "other's runs",
                 u"в неё могут писать все, но у неё нет sticky-бита: ученики могут удалять чужие "
                 u"результаты",
                 MendCommands(records, classInfo));
}

}  // namespace results
