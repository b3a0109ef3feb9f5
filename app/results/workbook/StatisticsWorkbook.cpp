/*
 * Keeps one exercise's statistics for one pupil as an XML document in memory, with raw pointers to
 * the pupil's worksheet and its table inside that document. Each added row goes both into the
 * table and into a pending list, where empty rows cut it into runs. TakeRuns turns the pending
 * rows into stamped run records. A save to the own path stores each record in the records folder,
 * puts back the runs it could not store, and then adopts the refreshed view. Every replacement of
 * the document has to go through Adopt, because the worksheet and table pointers belong to the old
 * document.
 */
#include "app/results/workbook/StatisticsWorkbook.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>
#include <xercesc/dom/DOM.hpp>

#include "app/results/endscreen/SaveProblem.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "app/results/workbook/WorkbookReader.h"
#include "app/results/workbook/WorkbookView.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/text/Utf.h"

namespace fs = std::filesystem;
using results::ForWorkbook;
using xercesc::DOMElement;

namespace {

// Only the file name is the program's own text; the folders in front of it
// are named by the system or the user and must stay as they are, or a home
// folder with a letter outside the code page could never be written to.
fs::path ToFileSystemPath(std::u16string_view path) {
  // Only the part after the last slash is converted. For "a/b.xls" the slash is at 1, so "a/"
  // stays as given and "b.xls" goes through ForWorkbook; a path without a slash is converted
  // whole.
  const std::size_t slash = path.rfind(u'/');
  const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
  return fs::path(platform::Utf16ToUtf8(path.substr(0, nameStart)) +
                  platform::Utf16ToUtf8(ForWorkbook(path.substr(nameStart))));
}

void Report(const std::u16string& line) { platform::OutputDebugStringW(u"Statistics: " + line); }

}  // namespace

StatisticsWorkbook::StatisticsWorkbook(std::u16string_view path, std::u16string_view sheetName)
    : path_(ToFileSystemPath(path)), pupil_(sheetName) {
  assert(!sheetName.empty() && "the shell opens no workbook for a pupil without a name");
  // Load falls back to the template on every failure, so Adopt always receives a document.
  Adopt(Load());
}

StatisticsWorkbook::StatisticsWorkbook(std::u16string_view path, std::u16string_view sheetName,
                                       FromTemplate)
    : path_(ToFileSystemPath(path)), pupil_(sheetName) {
  assert(!sheetName.empty() && "the shell opens no workbook for a pupil without a name");
  Adopt(results::LoadTemplate());
}

StatisticsWorkbook::~StatisticsWorkbook() = default;

void StatisticsWorkbook::ShowRuns(const std::vector<results::RunRecord>& runs) {
  // The fresh template holds no sheet for the pupil, so Adopt appends one, and table_ is then that
  // new sheet's table.
  Adopt(results::LoadTemplate());
  DOMElement* table = Table();
  for (const results::RunRecord& run : runs) {
    for (const results::RunRecord::Row& row : run.rows) results::AppendRow(table, row);
  }
  // What is not recorded yet belongs to the sheet too, after what is.
  for (const results::RunRecord& run : putBack_) {
    for (const results::RunRecord::Row& row : run.rows) results::AppendRow(table, row);
  }
  for (const results::RunRecord::Row& row : pending_) results::AppendRow(table, row);
}

void StatisticsWorkbook::Adopt(results::XercesPtr<xercesc::DOMDocument> document) {
  document_ = std::move(document);
  // worksheet_ and table_ must be reset here; otherwise they would still point into the document
  // just released.
  worksheet_ = results::FindPupilWorksheet(*document_, pupil_);
  if (worksheet_ == nullptr) worksheet_ = results::AppendPupilWorksheet(*document_, pupil_);
  // This can stay null only when an existing sheet has no Table; Table() creates one on the first
  // row.
  table_ = results::FindTable(worksheet_);
}

void StatisticsWorkbook::AddRow(std::u16string_view caption, std::u16string_view value,
                                std::u16string_view type) {
  results::RunRecord::Row row{{std::u16string(results::kStringType), std::u16string(caption)},
                              {std::u16string(type), std::u16string(value)}};
  results::AppendRow(Table(), row);
  // A run begins at the first row, or at the first row after an empty one, so runStarts_ holds one
  // entry per run. For A, B, empty, C, entries are pushed at A and at C.
  if (pending_.empty() || pending_.back().empty()) runStarts_.push_back(platform::CurrentTime());
  pending_.push_back(std::move(row));
}

void StatisticsWorkbook::AddEmptyRow() {
  results::AppendRow(Table(), {});
  if (pending_.empty() || pending_.back().empty()) runStarts_.push_back(platform::CurrentTime());
  pending_.emplace_back();
}

std::vector<results::RunRecord> StatisticsWorkbook::TakeRuns() {
  // Put-back runs keep their original stamps and come before the new ones.
  std::vector<results::RunRecord> runs = std::exchange(putBack_, {});
  // The writer's own order: records of one second keep the order of their runs.
  static std::uint64_t order = 0;
  const std::string machine = results::MachineName();
  const std::int64_t now = platform::CurrentTime();
  std::size_t index = 0;
  for (auto row = pending_.begin(); row != pending_.end();) {
    // The empty row belongs to the run it closes. A, B, empty, C gives [A, B, empty] and [C], the
    // second being a run cut short.
    const auto end = std::find_if(row, pending_.end(), [](const auto& r) { return r.empty(); });
    const auto last = end == pending_.end() ? end : std::next(end);
    results::RunRecord& run = runs.emplace_back();
    run.exercise = Exercise();
    run.pupil = pupil_;
    run.machine = machine;
    run.user = ::geteuid();
    // Used only when there are more runs than recorded starts.
    run.started = index < runStarts_.size() ? runStarts_[index] : now;
    ++index;
    run.written = now;
    run.order = ++order;
    run.rows.assign(std::make_move_iterator(row), std::make_move_iterator(last));
    row = last;
  }
  pending_.clear();
  runStarts_.clear();
  return runs;
}

void StatisticsWorkbook::PutBack(std::vector<results::RunRecord> runs) {
  // Runs passed in come before those already waiting. Save calls this only after TakeRuns has
  // emptied putBack_.
  runs.insert(runs.end(), std::make_move_iterator(putBack_.begin()),
              std::make_move_iterator(putBack_.end()));
  putBack_ = std::move(runs);
}

bool StatisticsWorkbook::Save(std::u16string_view path) {
  const fs::path target = path.empty() ? path_ : ToFileSystemPath(path);
  std::error_code error;
  // On error, equivalent counts as false, so a target that does not exist yet gets a copy.
  if (target != path_ && !fs::equivalent(target, path_, error)) return WriteCopy(target);

  const fs::path records = RecordsFolder();
  std::vector<results::RunRecord> runs = TakeRuns();
  // With nothing new to record, the save goes straight to refreshing the view.
  if (!runs.empty()) {
    std::string note;
    std::optional<results::FileFailure> failure = results::PrepareRecordsFolder(records, &note);
    if (!note.empty()) Report(platform::Utf8ToUtf16(note));
    std::size_t stored = 0;
    // Stops at the first failure. With three runs and a failure on the second, stored is 1 and
    // runs two and three are put back.
    while (!failure && stored < runs.size()) {
      failure = results::StoreRecord(records, results::NewRunRecordName(runs[stored]), runs[stored]);
      if (!failure) ++stored;
    }
    if (failure) {
      runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(stored));
      PutBack(std::move(runs));
      Report(u"not saved: " + failure->Describe());
      saveProblem_ = results::SaveProblemLine(failure->error);
      return false;
    }
  }
  saveProblem_.clear();
  results::ViewUpdate view = results::UpdateWorkbookView(path_, records, Exercise(), true);
  for (const std::u16string& note : view.notes) Report(note);
  // When the view gives no document, the current document stays in place.
  if (view.document != nullptr) Adopt(std::move(view.document));
  return true;
}

std::u16string StatisticsWorkbook::SaveProblem() const { return saveProblem_; }

std::u16string StatisticsWorkbook::GetPath() const { return platform::Utf8ToUtf16(path_.native()); }

bool StatisticsWorkbook::NamesOwnFile(std::u16string_view path) const {
  const auto spelled = [](const fs::path& written) {
    std::error_code error;
    const fs::path absolute = fs::absolute(written, error);
    // When the path cannot be made absolute, it is compared as written.
    return (error ? written : absolute).lexically_normal();
  };
  return spelled(ToFileSystemPath(path)) == spelled(path_);
}

void StatisticsWorkbook::MoveTo(std::u16string_view path) { path_ = ToFileSystemPath(path); }

bool StatisticsWorkbook::SaveCopy(std::u16string_view path) {
  return !path.empty() && WriteCopy(ToFileSystemPath(path));
}

std::u16string StatisticsWorkbook::Exercise() const {
  // "Урок.xls" gives "Урок", already converted the way the workbook stores text.
  return platform::Utf8ToUtf16(path_.stem().native());
}

fs::path StatisticsWorkbook::RecordsFolder() const {
  return path_.parent_path() / results::kRecordsFolderName;
}

std::vector<std::vector<std::u16string>> StatisticsWorkbook::Rows() const {
  // Reads table_ directly, so asking for rows never creates a table.
  if (table_ == nullptr) return {};
  return results::RowTextsBelow(table_);
}

results::XercesPtr<xercesc::DOMDocument> StatisticsWorkbook::Load() {
  const results::FileContents file = results::ReadWholeFile(path_, results::kMaxWorkbookBytes);
  switch (file.status) {
    // A missing file is expected and not reported.
    case results::FileContents::Status::kMissing:
      break;
    case results::FileContents::Status::kNotAFile:
      Report(GetPath() + u" is not a file; it is left alone");
      break;
    case results::FileContents::Status::kTooLarge:
      Report(GetPath() + u" is larger than any workbook; it is not read");
      break;
    case results::FileContents::Status::kFailed:
      Report(file.failure->Describe());
      break;
    case results::FileContents::Status::kRead: {
      const std::u16string sourceId = GetPath();
      results::ParsedWorkbook parsed = results::ParseWorkbook(file.bytes, sourceId.c_str());
      if (parsed.document != nullptr) return std::move(parsed.document);
      Report(GetPath() + u" is unreadable (" + parsed.problem + u")");
      break;
    }
  }
  return results::LoadTemplate();
}

bool StatisticsWorkbook::WriteCopy(const fs::path& target) {
  std::string bytes;
  // Serializing completely before anything is written means a failed document leaves the target
  // untouched.
  if (!results::SerializeWorkbook(document_.get(), bytes)) {
    Report(u"not saved to " + platform::Utf8ToUtf16(target.native()) +
           u": the document cannot be written as XML");
    return false;
  }
  if (const std::optional<results::FileFailure> failure =
          results::ReplaceFileContents(target, bytes)) {
    Report(u"not saved: " + failure->Describe());
    return false;
  }
  return true;
}

DOMElement* StatisticsWorkbook::Table() {
  // Created lazily, so a sheet gets a Table element only once a row is added.
  if (table_ == nullptr) table_ = results::TableOf(worksheet_);
  return table_;
}
