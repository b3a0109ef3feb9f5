#pragma once
// The class's workbook, "<statistics folder>/<window title>.xls", as a view
// of the run records in the records folder beside it: every save brings it
// up to date, and it is never the only copy of anything. It holds the runs
// of the records (ReadClassRecords: a forgery candidate stays out) and
// nothing else, each pupil's runs in the order of their start times; rows,
// sheets and formulas not made from a record are never carried over.
//
// Beside the workbook a hidden index ".<file name>.index" lists the record
// files read for good (the exercise's, other exercises', suspects', files
// that are no record), the size and a hash of the view's bytes and each
// sheet's last run. What stands at the view's place decides:
//  - the view the index describes (its size and hash): the records it lacks
//    are appended to it as text when each belongs after the last run of its
//    sheet; a run delivered late (it started before one already shown) has
//    the view built again;
//  - a file this program wrote (its opening bytes are the serializer's and
//    the template's, which no spreadsheet program writes) that the index
//    does not describe (two machines wrote at once, a crash, a planted
//    copy, a lost index): built again from the records, no copy kept;
//  - a file another program wrote (a teacher's save in any format, a file
//    planted there): moved aside once to "<file>.other-program-<time>",
//    never replacing anything, and the view built again beside it. It is
//    not parsed, whatever its size: only its first bytes are read;
//  - nothing: built from the records when there are any.
// Either way a new file takes its place in one step; two machines doing so
// at once may leave a run out of the view until the next save.
//
// A workbook of the earlier version of the program is read into records
// once in a class's folder: when neither an index nor the mark
// ".<file name>.imported" shows that a view was made there. Each of its runs
// that no record holds becomes a record of its own, under a name every
// machine gives it alike, so that two machines importing at once make one
// record of each run; the workbook is then kept as
// "<file>.earlier-version-<time>" (or "<file>.unreadable-<time>" when it is
// no workbook). The mark is made (CreateFileOnce: in the sticky class
// folder nobody else can remove it) by the first update in the folder,
// whether or not there was anything to import, so an index deleted later
// never makes a view's rows into records.
//
// What is read is capped: the view at kMaxWorkbookBytes and kMaxXmlDepth
// (WorkbookReader.h), and only when the index names its size or for the
// import; each record at kMaxRunRecordBytes, their number at
// kMaxClassRecords; the index at kMaxViewIndexBytes. Running out of memory
// is an unreadable file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/XercesPtr.h"

namespace results {

inline constexpr std::uintmax_t kMaxViewIndexBytes = 16u << 20;  // 16 MiB

struct ViewUpdate {
  enum class Outcome {
    kUpToDate,  // it held every record already; not written (the index may
                // have learnt of new files that are no run of the view)
    kUpdated,   // the records it lacked were appended
    kRebuilt,   // built again from every record
    kSkipped,   // left as it is: a read error, no file in its place, or a
                // record unreadable just when the earlier version's
                // workbook was to be read into records
    kFailed,    // could not be written (or the records not listed)
  } outcome = Outcome::kFailed;
  // The view as it is now in the file, for kUpToDate, kUpdated, kRebuilt,
  // when asked for.
  XercesPtr<xercesc::DOMDocument> document;
  // One line each: records skipped and why, a file set aside, why the view
  // was left or could not be written.
  std::vector<std::u16string> notes;
  std::optional<FileFailure> failure;  // for kFailed
};

// Brings the workbook at `workbook` up to date from the records in
// `records` of the exercise `exercise` (records of other exercises are left
// out). Needs a session of the XML library. Never follows a symbolic link,
// never opens a pipe, a folder or a device at the workbook's place (the view
// is then kSkipped), and takes a read error (EACCES, EIO, ESTALE, a short
// read) for just that: the file stays as it is (kSkipped). A file that
// cannot be moved aside stays where it is (kFailed). The document of the
// view comes back only when `wantDocument` asks for it: a view that needs
// appending to only is appended to as text.
ViewUpdate UpdateWorkbookView(const std::filesystem::path& workbook,
                              const std::filesystem::path& records, std::u16string_view exercise,
                              bool wantDocument = false);

// The index's path beside `workbook`.
std::filesystem::path ViewIndexPath(const std::filesystem::path& workbook);

// The path of the mark that the earlier version's workbook has been read
// into records in `workbook`'s folder (or that there was none to read).
std::filesystem::path ViewImportMarkerPath(const std::filesystem::path& workbook);

}  // namespace results
