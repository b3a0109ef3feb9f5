#pragma once
// The class's workbook, "<statistics folder>/<window title>.xls", as a view
// of the run records in the records folder beside it: every save brings it
// up to date, and it is never the only copy of anything.
//
// Beside the workbook a hidden index ".<file name>.index" lists the records
// the workbook was built from, with a hash of the workbook's bytes. When the
// workbook is still the one the index describes, the records it lacks are
// appended to it; otherwise (missing, damaged, replaced by another machine's
// save or saved by a spreadsheet program) it is built again from all
// records. Either way a new file takes its place in one step; two machines
// doing so at once may leave one run out of the view until the next save.
//
// A workbook of the earlier version of the program (there is no index yet)
// is read once into records: each of its runs that no record holds becomes
// a record of its own, under a name every machine gives it alike, so that
// nothing the class saved before is lost and nothing is imported twice.
//
// What is read is capped: the workbook at kMaxWorkbookBytes and
// kMaxXmlDepth (WorkbookReader.h), each record at kMaxRunRecordBytes, the
// index at kMaxViewIndexBytes. Running out of memory is an unreadable file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "app/results/WorkbookFile.h"
#include "app/results/XercesPtr.h"

namespace results {

inline constexpr std::uintmax_t kMaxViewIndexBytes = 16u << 20;  // 16 MiB

struct ViewUpdate {
  enum class Outcome {
    kUpToDate,  // it held every record already; not written
    kUpdated,   // the records it lacked were appended
    kRebuilt,   // built again from every record
    kSkipped,   // left as it is: a read error, or no file in its place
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
// read) for just that: the file stays as it is (kSkipped). A file read whole
// that is not a workbook (or is larger or deeper than any) is damaged: when
// no index shows it to be a view, it is kept under
// "<file>.unreadable-<time>" before the view takes its place.
// The document of the view comes back only when `wantDocument` asks for it:
// a view that needs appending to only is appended to as text.
ViewUpdate UpdateWorkbookView(const std::filesystem::path& workbook,
                              const std::filesystem::path& records, std::u16string_view exercise,
                              bool wantDocument = false);

// The index's path beside `workbook`.
std::filesystem::path ViewIndexPath(const std::filesystem::path& workbook);

}  // namespace results
