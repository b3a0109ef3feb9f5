#pragma once
// Whether the class's folders can be trusted with the class's runs. Records
// are write-once files in a folder every pupil writes; what keeps one pupil
// from removing or replacing another's is the sticky bit, and what keeps a
// pupil from taking the whole folder (mv records .r && mkdir records) is
// that the folder belongs to root or to whoever owns the class folder, and
// that the class folder is sticky too. The rule, checked before every
// delivery (on the very folders the delivery then writes, see
// RecordsFolder.h) and by the teacher's tool before it reads:
//
//  - the class folder is a real folder (not a symbolic link); when accounts
//    other than its owner may write it, it is sticky;
//  - the records folder inside it is a real folder owned by root or by the
//    class folder's owner; when others may write it, it is sticky.
//
// "Others" are every account but the owner: a folder its group may write is
// open to others unless the group is the owner's own (the usual scheme of a
// group named after the account, with no other members), as a pupil's own
// folder in the home is under the umask 002.
//
// What the administrator sets, then: the package makes /var/lib/vanto and
// its records folder root:users 3775. A share whose file system keeps owners
// and modes (NFS, sshfs) needs the same on the server: both folders owned by
// root or by the share's owner, group-writable for the pupils' group and
// sticky. A records folder some pupil made, or one of a pupil's own in the
// place of the real one, is refused: the runs wait on each machine.
//
// On a file system that keeps no modes of its own (a mount of an SMB/CIFS
// server, FAT: every file shows the mount's owner and the same mode), the
// sticky bit cannot be asked for and chmod changes nothing: there the
// server's permissions decide (pupils may create files in the records folder
// but not delete or change others', which is the server's to set), and the
// folders are taken as they are. Whether modes are kept is found by making a
// hidden folder in the class folder, asking for the sticky bit on it and
// looking; it is asked only when the rule would refuse.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/results/records/WorkbookFile.h"

namespace results {

struct FolderTrust {
  enum class Verdict {
    kTrusted,        // the rule holds
    kServerDecides,  // the file system keeps no modes: taken as it is
    kNoRecords,      // the class folder holds no records folder yet
    kRefused,        // the rule does not hold: `problem` says why
    kUnreachable,    // the folder could not be looked at: `failure` says why
  };
  Verdict verdict = Verdict::kUnreachable;
  std::filesystem::path folder;  // the folder the verdict is about
  std::string problem;           // for kRefused, in English for the debug line
  std::u16string teacherProblem; // for kRefused, in Russian for the teacher
  // For kRefused and kNoRecords: the commands an administrator runs to mend it.
  std::vector<std::string> mend;
  std::optional<FileFailure> failure;  // for kUnreachable

  bool MayDeliver() const { return verdict == Verdict::kTrusted || verdict == Verdict::kServerDecides; }
};

// The verdict on `classFolder` and its records folder (kRecordsFolderName).
FolderTrust CheckClassFolder(const std::filesystem::path& classFolder);

// The same verdict on folders the caller holds open, so that what is judged
// is what is then written: `classFd` is a descriptor of the class folder
// (O_PATH will do; the mode probe is made through it), `classInfo` its
// fstat, `recordsInfo` the records folder's fstat (or lstat, for a link in
// its place), null when there is none.
FolderTrust JudgeClassFolder(const std::filesystem::path& classFolder, int classFd,
                             const struct stat& classInfo, const struct stat* recordsInfo);

// Whether the file system of `folder` keeps the modes asked of it: a hidden
// folder made there takes the sticky bit. True when nothing can be made
// there (no right to write it): the rule is then held to.
bool KeepsModes(const std::filesystem::path& folder);
bool KeepsModesAt(int folderFd);

}  // namespace results
