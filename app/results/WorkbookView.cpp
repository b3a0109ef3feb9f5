// Sections: the index beside the view; reading records; the earlier
// version's runs; the update itself.

#include "app/results/WorkbookView.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <xercesc/dom/DOM.hpp>

#include "app/results/LocalTimeText.h"
#include "app/results/PupilNames.h"
#include "app/results/RecordsFolder.h"
#include "app/results/RunRecord.h"
#include "app/results/StatisticsCaptions.h"
#include "app/results/WorkbookDocument.h"
#include "app/results/WorkbookReader.h"
#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace fs = std::filesystem;

namespace {

using Outcome = ViewUpdate::Outcome;

// --- The index beside the view ------------------------------------------------

constexpr std::string_view kIndexFormatLine = "pestrel-view-index 1";

struct ViewIndex {
  std::uint64_t hash = 0;          // of the workbook's bytes it describes
  std::vector<std::string> names;  // the records in it, sorted
};

std::string HexOf(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string FormatIndex(const ViewIndex& index) {
  std::string out = std::string(kIndexFormatLine) + "\nhash\t" + HexOf(index.hash) + "\n";
  for (const std::string& name : index.names) out += name + "\n";
  return out + "end\n";
}

// The index, or nothing when there is none or it is not whole; `exists`
// tells whether anything is at its place at all.
std::optional<ViewIndex> ReadIndex(const fs::path& path, bool& exists) {
  const FileContents file = ReadWholeFile(path, kMaxViewIndexBytes);
  exists = file.status != FileContents::Status::kMissing;
  if (file.status != FileContents::Status::kRead) return std::nullopt;
  std::string_view text = file.bytes;
  const auto nextLine = [&text]() -> std::optional<std::string_view> {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    return line;
  };
  if (nextLine() != kIndexFormatLine) return std::nullopt;
  const std::optional<std::string_view> hashLine = nextLine();
  if (!hashLine || !hashLine->starts_with("hash\t")) return std::nullopt;
  ViewIndex index;
  const std::string_view digits = hashLine->substr(5);
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), index.hash, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  for (std::optional<std::string_view> line; (line = nextLine());) {
    if (*line == "end") {
      if (!text.empty()) return std::nullopt;
      std::sort(index.names.begin(), index.names.end());
      return index;
    }
    index.names.emplace_back(*line);
  }
  return std::nullopt;
}

// --- Reading records -----------------------------------------------------------

// Reads the records `names` of `folder`: those of `exercise` go to
// `records`; every name read for good (whatever its exercise, and a file
// that is no record) goes to `settled`, and one note says why each
// skipped file was skipped.
void ReadRecords(const fs::path& folder, const std::vector<std::string>& names,
                 std::u16string_view exercise, std::vector<NamedRecord>& records,
                 std::vector<std::string>& settled, std::vector<std::u16string>& notes) {
  for (const std::string& name : names) {
    ReadRecordResult read = ReadRecord(folder / name);
    if (!read.record) {
      notes.push_back(platform::Utf8ToUtf16((folder / name).native() + " skipped: " + read.skipped));
      if (!read.transient) settled.push_back(name);
      continue;
    }
    settled.push_back(name);
    if (read.record->exercise == exercise) records.push_back({name, std::move(*read.record)});
  }
}

// The sheet of `document` each record's rows belong in, for the records
// whose pupil has one.
std::map<const xercesc::DOMElement*, std::vector<const NamedRecord*>> RecordsBySheet(
    xercesc::DOMDocument& document, const std::vector<NamedRecord>& records) {
  std::map<const xercesc::DOMElement*, std::vector<const NamedRecord*>> bySheet;
  for (const NamedRecord& named : records) {
    if (const xercesc::DOMElement* sheet = FindPupilWorksheet(document, named.record.pupil)) {
      bySheet[sheet].push_back(&named);
    }
  }
  return bySheet;
}

using Texts = std::vector<std::u16string>;

Texts CellTexts(const RunRecord::Row& row) {
  Texts texts;
  for (const auto& cell : row) texts.push_back(cell.second);
  return texts;
}

// Takes the rows of `records` out of `table`: for each record, the first
// place where its rows with cells stand one after the other (empty rows
// between them aside), with the empty row that ends it when there is one.
// Rows that belong to no record (typed in by hand, or an earlier version's
// separators) stay.
void RemoveRecordedRows(xercesc::DOMElement* table, const std::vector<const NamedRecord*>& records) {
  struct TableRow {
    xercesc::DOMNode* node;
    Texts texts;
    bool removed = false;
  };
  std::vector<TableRow> rows;
  for (xercesc::DOMNode* node = table->getFirstChild(); node != nullptr;
       node = node->getNextSibling()) {
    if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
        std::u16string_view(node->getNodeName()) == u"Row") {
      rows.push_back({node, CellTexts(CellsOf(static_cast<xercesc::DOMElement*>(node)))});
    }
  }
  // Where each text of a first row stands, so that a year of runs is not
  // searched from the top for every record.
  std::map<Texts, std::vector<std::size_t>> startsOf;
  for (std::size_t at = 0; at < rows.size(); ++at) {
    if (!rows[at].texts.empty()) startsOf[rows[at].texts].push_back(at);
  }
  for (const NamedRecord* named : records) {
    const std::vector<Texts> wanted = RowTexts(named->record.rows);
    if (wanted.empty()) continue;
    const bool endsEmpty = !named->record.rows.empty() && named->record.rows.back().empty();
    for (const std::size_t start : startsOf[wanted.front()]) {
      std::vector<std::size_t> taken;
      std::size_t at = start;
      for (const Texts& texts : wanted) {
        while (at < rows.size() && !rows[at].removed && rows[at].texts.empty() && !taken.empty()) ++at;
        if (at >= rows.size() || rows[at].removed || rows[at].texts != texts) break;
        taken.push_back(at++);
      }
      if (taken.size() != wanted.size()) continue;
      if (endsEmpty && at < rows.size() && !rows[at].removed && rows[at].texts.empty()) {
        taken.push_back(at);
      }
      for (const std::size_t row : taken) rows[row].removed = true;
      break;
    }
  }
  for (const TableRow& row : rows) {
    if (row.removed) table->removeChild(row.node)->release();
  }
}

// Builds the view on `base` (the workbook as it was, or the template): in
// every pupil's sheet the rows the records hold are taken out, whatever
// order a spreadsheet program left them in, and then every record's rows
// are appended in their order. What else the workbook holds (a teacher's own
// sheet, formats, rows typed in by hand) stays as it was.
void BuildView(xercesc::DOMDocument& base, std::vector<NamedRecord>& records) {
  std::sort(records.begin(), records.end(), ShowsBefore);
  for (const auto& [sheet, named] : RecordsBySheet(base, records)) {
    if (xercesc::DOMElement* table = FindTable(const_cast<xercesc::DOMElement*>(sheet))) {
      RemoveRecordedRows(table, named);
    }
  }
  for (const NamedRecord& named : records) AppendRecord(base, named.record);
}

// --- The earlier version's runs -------------------------------------------------

struct EarlierRun {
  const xercesc::DOMElement* sheet;
  std::u16string sheetName;
  std::vector<RunRecord::Row> rows;
  std::uint64_t order;  // its place in the earlier workbook
};

bool IsRunCaption(std::u16string_view text) {
  return text == kStartTimeCaption || text == kExtraInstructionCallsCaption ||
         text == kTotalSecondsCaption;
}

// The runs in the earlier workbook's sheets: a run ends with an empty row,
// and a start row begins a new one (a spreadsheet program may have dropped
// the empty rows). Only rows with the captions of a run make one: a sheet a
// teacher added (a summary, notes) is no pupil's.
std::vector<EarlierRun> EarlierRuns(xercesc::DOMDocument& document) {
  std::vector<EarlierRun> runs;
  const Worksheets sheets = WorksheetsOf(document);
  for (std::size_t sheet = 0; sheet < sheets.elements.size(); ++sheet) {
    std::vector<RunRecord::Row> run;
    const auto finish = [&] {
      const bool isRun = std::any_of(run.begin(), run.end(), [](const RunRecord::Row& row) {
        return !row.empty() && IsRunCaption(row.front().second);
      });
      if (isRun) {
        runs.push_back({sheets.elements[sheet], sheets.names[sheet], std::move(run),
                        sheet * 1'000'000ull + static_cast<std::uint64_t>(runs.size())});
      }
      run.clear();
    };
    // A sheet whose name another one before it takes (they differ in
    // letter case only) is no pupil's the program would write: it stays
    // as it is.
    if (FindPupilWorksheet(document, sheets.names[sheet]) != sheets.elements[sheet]) continue;
    for (RunRecord::Row& row : RowsBelow(sheets.elements[sheet])) {
      const bool startsRun = !row.empty() && row.front().second == kStartTimeCaption;
      if (startsRun) finish();
      const bool empty = row.empty();
      run.push_back(std::move(row));
      if (empty) finish();
    }
    finish();
  }
  return runs;
}

// Makes a record of every run of the earlier workbook that no record holds
// yet, and adds them to `records`. False, with `failure` set, when one could
// not be stored: the earlier workbook must then stay as it is.
bool ImportEarlierRuns(xercesc::DOMDocument& earlier, const fs::path& folder,
                       std::u16string_view exercise, std::vector<NamedRecord>& records,
                       std::vector<std::string>& settled, std::optional<FileFailure>& failure) {
  const std::vector<EarlierRun> runs = EarlierRuns(earlier);
  if (runs.empty()) return true;
  // What the records hold already, by the sheet a run lands in and its texts.
  using Key = std::pair<const xercesc::DOMElement*, std::vector<Texts>>;
  std::map<Key, int> recorded;
  for (const auto& [sheet, named] : RecordsBySheet(earlier, records)) {
    for (const NamedRecord* record : named) ++recorded[Key{sheet, RowTexts(record->record.rows)}];
  }
  if (std::optional<FileFailure> prepared = PrepareRecordsFolder(folder)) {
    failure = std::move(prepared);
    return false;
  }
  const std::set<std::string> known(settled.begin(), settled.end());
  std::map<Key, int> seen;
  for (const EarlierRun& run : runs) {
    const Key key{run.sheet, RowTexts(run.rows)};
    if (int& count = recorded[key]; count > 0) {
      --count;
      continue;
    }
    const int occurrence = ++seen[key];
    RunRecord record;
    record.exercise = std::u16string(exercise);
    record.pupil = run.sheetName;
    record.machine = MachineName();
    record.user = ::geteuid();
    record.written = platform::CurrentTime();
    record.order = run.order;
    record.rows = run.rows;
    std::string name = LegacyRunRecordName(run.sheetName, run.rows, occurrence);
    std::optional<FileFailure> stored = StoreRecord(folder, name, record);
    // Another machine made the same record a moment ago: it is the same run.
    if (stored && stored->error != std::errc::file_exists) {
      failure = std::move(stored);
      return false;
    }
    if (known.contains(name)) continue;
    settled.push_back(name);
    records.push_back({std::move(name), std::move(record)});
  }
  return true;
}

// --- The update itself ------------------------------------------------------------

std::u16string Text(const fs::path& path) { return platform::Utf8ToUtf16(path.native()); }

// Writes `document` over the view and the index naming `names` beside it.
std::optional<FileFailure> WriteView(const fs::path& workbook, xercesc::DOMDocument* document,
                                     std::vector<std::string> names) {
  std::string bytes;
  if (!SerializeWorkbook(document, bytes)) {
    return FileFailure{"write the document as XML to", workbook,
                       std::make_error_code(std::errc::invalid_argument)};
  }
  // Saves killed on this account long ago left these; no save takes a minute.
  RemoveStaleTemporaries(workbook, std::chrono::seconds(600));
  if (std::optional<FileFailure> failed = ReplaceSharedFileContents(workbook, bytes)) return failed;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // The index is only a shortcut: without it the next save builds the view
  // again from every record.
  ReplaceSharedFileContents(ViewIndexPath(workbook),
                            FormatIndex(ViewIndex{StableHash(bytes), std::move(names)}));
  return std::nullopt;
}

}  // namespace

fs::path ViewIndexPath(const fs::path& workbook) {
  return workbook.parent_path() / ("." + workbook.filename().native() + ".index");
}

ViewUpdate UpdateWorkbookView(const fs::path& workbook, const fs::path& records,
                              std::u16string_view exercise) {
  ViewUpdate update;
  const FileContents file = ReadWholeFile(workbook, kMaxWorkbookBytes);
  XercesPtr<xercesc::DOMDocument> document;
  std::u16string damage;
  switch (file.status) {
    case FileContents::Status::kNotAFile:
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(Text(workbook) + u" is not a file; the workbook is not written there");
      return update;
    case FileContents::Status::kFailed:
      update.outcome = Outcome::kSkipped;
      update.notes.push_back(file.failure->Describe() + u"; the workbook is left as it is");
      return update;
    case FileContents::Status::kMissing:
      break;
    case FileContents::Status::kTooLarge:
      damage = u"larger than any workbook";
      break;
    case FileContents::Status::kRead: {
      ParsedWorkbook parsed = ParseWorkbook(file.bytes, Text(workbook).c_str());
      document = std::move(parsed.document);
      if (document == nullptr) damage = std::move(parsed.problem);
      break;
    }
  }

  bool indexExists = false;
  const std::optional<ViewIndex> index = ReadIndex(ViewIndexPath(workbook), indexExists);
  std::optional<FileFailure> listFailure;
  std::vector<std::string> names = ListRecordNames(records, listFailure);
  if (listFailure && listFailure->error != std::errc::no_such_file_or_directory) {
    update.outcome = Outcome::kFailed;
    update.failure = std::move(listFailure);
    return update;
  }

  std::vector<std::string> settled;
  std::vector<NamedRecord> found;
  if (document != nullptr && index && index->hash == StableHash(file.bytes)) {
    std::vector<std::string> missing;
    std::set_difference(names.begin(), names.end(), index->names.begin(), index->names.end(),
                        std::back_inserter(missing));
    if (missing.empty()) {
      update.outcome = Outcome::kUpToDate;
      update.document = std::move(document);
      return update;
    }
    ReadRecords(records, missing, exercise, found, settled, update.notes);
    std::sort(found.begin(), found.end(), ShowsBefore);
    for (const NamedRecord& named : found) AppendRecord(*document, named.record);
    settled.insert(settled.end(), index->names.begin(), index->names.end());
    update.outcome = Outcome::kUpdated;
  } else {
    ReadRecords(records, names, exercise, found, settled, update.notes);
    // No workbook and nothing to show in one: none is made.
    if (file.status == FileContents::Status::kMissing && found.empty()) {
      update.outcome = Outcome::kUpToDate;
      return update;
    }
    if (!indexExists && document != nullptr &&
        !ImportEarlierRuns(*document, records, exercise, found, settled, update.failure)) {
      update.outcome = Outcome::kFailed;
      return update;
    }
    if (!damage.empty()) {
      std::u16string note = Text(workbook) + u" is damaged (" + damage + u")";
      if (!indexExists) {
        // Perhaps a workbook of the earlier version that lost its end: its
        // bytes are kept for whoever can mend them.
        std::variant<fs::path, FileFailure> moved =
            MoveFileAside(workbook, FormatFileStamp(platform::CurrentTime()));
        if (auto* failure = std::get_if<FileFailure>(&moved)) {
          update.outcome = Outcome::kFailed;
          update.failure = std::move(*failure);
          update.notes.push_back(note + u" and stays in place");
          return update;
        }
        note += u"; kept as " + Text(std::get<fs::path>(moved));
      } else {
        note += u"; built again from the records";
      }
      update.notes.push_back(std::move(note));
    }
    if (document == nullptr) document = LoadTemplate();
    BuildView(*document, found);
    update.outcome = Outcome::kRebuilt;
  }
  if (std::optional<FileFailure> failed = WriteView(workbook, document.get(), std::move(settled))) {
    update.outcome = failed->error == NotAFileError() ? Outcome::kSkipped : Outcome::kFailed;
    update.notes.push_back(failed->Describe());
    update.failure = std::move(failed);
    return update;
  }
  update.document = std::move(document);
  return update;
}

}  // namespace results
