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

// A record's rows with cells as a workbook shows their texts (through the
// code page), to be compared with a workbook's.
std::vector<Texts> ShownTexts(const std::vector<RunRecord::Row>& rows) {
  std::vector<Texts> shown = RowTexts(rows);
  for (Texts& row : shown) {
    for (std::u16string& text : row) text = ForWorkbook(text);
  }
  return shown;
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
      // Through the code page, as the records' rows are compared: a text
      // the page lacks (typed in by a spreadsheet program) is the record's
      // "?" and must still be found, or its run would stand twice.
      Texts texts = CellTexts(CellsOf(static_cast<xercesc::DOMElement*>(node)));
      for (std::u16string& text : texts) text = ForWorkbook(text);
      rows.push_back({node, std::move(texts)});
    }
  }
  // Where each text of a first row stands, so that a year of runs is not
  // searched from the top for every record.
  std::map<Texts, std::vector<std::size_t>> startsOf;
  for (std::size_t at = 0; at < rows.size(); ++at) {
    if (!rows[at].texts.empty()) startsOf[rows[at].texts].push_back(at);
  }
  for (const NamedRecord* named : records) {
    const std::vector<Texts> wanted = ShownTexts(named->record.rows);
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
    for (const NamedRecord* record : named) ++recorded[Key{sheet, ShownTexts(record->record.rows)}];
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

// --- Appending to a view as text ---------------------------------------------------

// Where the program appends in a view's bytes: each root worksheet's name
// and the start of its table's end tag, and the start of the root's end
// tag. A year of a class's runs is megabytes of XML, and reading it into
// a tree and writing it out again for each run costs far more than the
// run's few rows: a view the index vouches for (its bytes are the ones
// written last) is appended to in place instead, and the result is the
// file the tree would have given.
struct ViewLayout {
  struct Sheet {
    std::u16string name;
    std::size_t tableEnd = std::string_view::npos;  // npos: no table to append to as text
  };
  std::vector<Sheet> sheets;
  std::size_t rootEnd = std::string_view::npos;
};

// The value of `attribute` in a start tag's text, or nothing when it is
// missing or holds a reference (which the text path does not resolve).
std::optional<std::string_view> AttributeIn(std::string_view tag, std::string_view attribute) {
  const std::string key = " " + std::string(attribute) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + key.size();
  const std::size_t end = tag.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view value = tag.substr(start, end - start);
  if (value.find('&') != std::string_view::npos) return std::nullopt;
  return value;
}

std::optional<ViewLayout> ScanView(std::string_view bytes) {
  ViewLayout layout;
  std::vector<std::string_view> open;  // the elements the scan is inside
  bool tableSeen = false;               // in the current worksheet
  std::size_t at = 0;
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    const auto past = [&](std::string_view end) {
      const std::size_t found = bytes.find(end, at);
      return found == std::string_view::npos ? bytes.size() : found + end.size();
    };
    if (rest.starts_with("<!--")) {
      at = past("-->");
    } else if (rest.starts_with("<?")) {
      at = past("?>");
    } else if (rest.starts_with("<!")) {
      return std::nullopt;  // CDATA or a declaration: the tree's affair
    } else if (rest.starts_with("</")) {
      const std::size_t end = bytes.find('>', at);
      if (end == std::string_view::npos || open.empty()) return std::nullopt;
      const std::string_view name = bytes.substr(at + 2, end - at - 2);
      if (name != open.back()) return std::nullopt;
      if (name == "Table" && open.size() == 3 && open[1] == "Worksheet" &&
          !layout.sheets.empty() && layout.sheets.back().tableEnd == std::string_view::npos &&
          !tableSeen) {
        layout.sheets.back().tableEnd = at;
        tableSeen = true;
      }
      if (name == "Workbook" && open.size() == 1) layout.rootEnd = at;
      open.pop_back();
      at = end + 1;
    } else {
      std::size_t end = at + 1;
      for (char quote = 0; end < bytes.size(); ++end) {
        const char c = bytes[end];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (end >= bytes.size()) return std::nullopt;
      const std::string_view tag = bytes.substr(at, end - at);
      const bool empty = tag.ends_with('/');
      const std::size_t nameEnd = tag.find_first_of(" \t\r\n/", 1);
      const std::string_view name = tag.substr(1, nameEnd == std::string_view::npos ? tag.size() - 1 : nameEnd - 1);
      if (name == "Worksheet" && open.size() == 1) {
        const std::optional<std::string_view> sheetName = AttributeIn(tag, "ss:Name");
        // A name the text path cannot read makes the whole view the tree's.
        if (!sheetName) return std::nullopt;
        layout.sheets.push_back({platform::Utf8ToUtf16(*sheetName)});
        tableSeen = false;
      }
      if (name == "Table" && open.size() == 2 && open[1] == "Worksheet") {
        // Counts a spreadsheet program wrote must grow with the rows: the
        // tree mends them.
        if (empty || tag.find("ss:Expanded") != std::string_view::npos) tableSeen = true;
      } else if (name == "Table" && open.size() > 2 && open[1] == "Worksheet") {
        tableSeen = true;  // a table deeper down is the one the tree finds first
      }
      if (!empty) open.push_back(name);
      at = end + 1;
    }
  }
  if (!open.empty() || layout.rootEnd == std::string_view::npos) return std::nullopt;
  return layout;
}

// Text as the writer escapes it; nothing when an attribute's value holds a
// character whose escape the text path does not make the writer's way.
std::optional<std::string> Escaped(std::u16string_view text, bool attribute) {
  std::string out;
  for (const char c : platform::Utf16ToUtf8(ForWorkbook(text))) {
    switch (c) {
      case '&':
      case '<':
      case '>':
      case '"':
        if (attribute) return std::nullopt;
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : "\"";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::optional<std::string> RowsAsText(const std::vector<RunRecord::Row>& rows) {
  std::string out;
  for (const RunRecord::Row& row : rows) {
    if (row.empty()) {
      out += "<Row/>";
      continue;
    }
    out += "<Row>";
    for (const auto& [type, text] : row) {
      const std::optional<std::string> typeText = Escaped(type, true);
      const std::optional<std::string> value = Escaped(text, false);
      if (!typeText || !value) return std::nullopt;
      out += "<Cell><Data ss:Type=\"" + *typeText + "\">" + *value + "</Data></Cell>";
    }
    out += "</Row>";
  }
  return out;
}

// The view with `records` appended, as the tree would write it; nothing
// when the view is one the text path leaves to the tree.
std::optional<std::string> AppendAsText(std::string_view bytes, const std::vector<NamedRecord>& records) {
  const std::optional<ViewLayout> layout = ScanView(bytes);
  if (!layout) return std::nullopt;
  std::vector<std::u16string> names;
  for (const ViewLayout::Sheet& sheet : layout->sheets) names.push_back(sheet.name);
  std::map<std::size_t, std::string> inserted;  // at an offset of `bytes`
  std::vector<std::string> newSheets;           // sheets names.size() - newSheets.size() ...
  for (const NamedRecord& named : records) {
    const std::optional<std::string> rows = RowsAsText(named.record.rows);
    if (!rows) return std::nullopt;
    const std::optional<std::size_t> index = FindPupilSheet(ForWorkbook(named.record.pupil), names);
    if (index && *index < layout->sheets.size()) {
      const std::size_t tableEnd = layout->sheets[*index].tableEnd;
      if (tableEnd == std::string_view::npos) return std::nullopt;
      inserted[tableEnd] += *rows;
    } else if (index) {
      newSheets[*index - layout->sheets.size()] += *rows;
    } else {
      const std::u16string name = SheetNameFor(ForWorkbook(named.record.pupil), names);
      const std::optional<std::string> nameText = Escaped(name, true);
      if (!nameText) return std::nullopt;
      names.push_back(name);
      newSheets.push_back("<Worksheet ss:Name=\"" + *nameText +
                          "\"><Table><Column ss:AutoFitWidth=\"0\" ss:Index=\"1\" ss:Width=\"240\"/>"
                          "<Column ss:AutoFitWidth=\"0\" ss:Index=\"2\" ss:Width=\"96\"/>" +
                          *rows);
    }
  }
  for (std::string& sheet : newSheets) inserted[layout->rootEnd] += sheet + "</Table></Worksheet>";
  std::string out;
  out.reserve(bytes.size() + 4096);
  std::size_t from = 0;
  for (const auto& [offset, text] : inserted) {
    out.append(bytes.substr(from, offset - from));
    out += text;
    from = offset;
  }
  out.append(bytes.substr(from));
  return out;
}

// --- The update itself ------------------------------------------------------------

std::u16string Text(const fs::path& path) { return platform::Utf8ToUtf16(path.native()); }

// Writes `bytes` over the view and the index naming `names` beside it.
std::optional<FileFailure> WriteViewBytes(const fs::path& workbook, const std::string& bytes,
                                          std::vector<std::string> names) {
  // Saves killed on this account long ago left these; no save takes a minute.
  RemoveStaleTemporaries(workbook, std::chrono::seconds(600));
  // A view only shows what the records hold: one a crash left empty or
  // old does not match its index and is built again.
  if (std::optional<FileFailure> failed =
          ReplaceSharedFileContents(workbook, bytes, /*flushed=*/false)) {
    return failed;
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // The index is only a shortcut: without it the next save builds the view
  // again from every record.
  ReplaceSharedFileContents(ViewIndexPath(workbook),
                            FormatIndex(ViewIndex{StableHash(bytes), std::move(names)}),
                            /*flushed=*/false);
  return std::nullopt;
}

std::optional<FileFailure> WriteView(const fs::path& workbook, xercesc::DOMDocument* document,
                                     std::vector<std::string> names) {
  std::string bytes;
  if (!SerializeWorkbook(document, bytes)) {
    return FileFailure{"write the document as XML to", workbook,
                       std::make_error_code(std::errc::invalid_argument)};
  }
  return WriteViewBytes(workbook, bytes, std::move(names));
}

}  // namespace

fs::path ViewIndexPath(const fs::path& workbook) {
  return workbook.parent_path() / ("." + workbook.filename().native() + ".index");
}

ViewUpdate UpdateWorkbookView(const fs::path& workbook, const fs::path& records,
                              std::u16string_view exercise, bool wantDocument) {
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
    case FileContents::Status::kRead:
      break;
  }
  const auto parse = [&] {
    ParsedWorkbook parsed = ParseWorkbook(file.bytes, Text(workbook).c_str());
    if (parsed.document == nullptr) damage = std::move(parsed.problem);
    return std::move(parsed.document);
  };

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
  const bool vouched = file.status == FileContents::Status::kRead && index &&
                       index->hash == StableHash(file.bytes);
  if (vouched) {
    std::vector<std::string> missing;
    std::set_difference(names.begin(), names.end(), index->names.begin(), index->names.end(),
                        std::back_inserter(missing));
    if (missing.empty()) {
      update.outcome = Outcome::kUpToDate;
      if (wantDocument) update.document = parse();
      return update;
    }
    ReadRecords(records, missing, exercise, found, settled, update.notes);
    std::sort(found.begin(), found.end(), ShowsBefore);
    settled.insert(settled.end(), index->names.begin(), index->names.end());
    update.outcome = Outcome::kUpdated;
    if (std::optional<std::string> appended = AppendAsText(file.bytes, found)) {
      if (std::optional<FileFailure> failed = WriteViewBytes(workbook, *appended, std::move(settled))) {
        update.outcome = failed->error == NotAFileError() ? Outcome::kSkipped : Outcome::kFailed;
        update.notes.push_back(failed->Describe());
        update.failure = std::move(failed);
        return update;
      }
      if (wantDocument) {
        update.document = ParseWorkbook(*appended, Text(workbook).c_str()).document;
      }
      return update;
    }
    document = parse();
  }
  if (document != nullptr && vouched) {
    for (const NamedRecord& named : found) AppendRecord(*document, named.record);
  } else {
    settled.clear();
    found.clear();
    if (file.status == FileContents::Status::kRead && document == nullptr && damage.empty()) {
      document = parse();
    }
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
