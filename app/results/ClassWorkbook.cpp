/*
 * Builds the teacher's workbook from the run records of one exercise. BuildClassWorkbook reads and
 * sorts the records, appends each one to the loaded template and then looks up that pupil's sheet.
 * Records are grouped by that sheet element, so each pupil's runs end up in one summary.
 * AppendClassSheet turns the summaries into the class sheet, placed before every other sheet.
 * Summaries hold pointers into the sorted record vector, which is not resized while they are in
 * use.
 */
#include "app/results/ClassWorkbook.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <xercesc/dom/DOM.hpp>

#include "app/pieces/DecimalText.h"
#include "app/results/LocalTimeText.h"
#include "app/results/PupilNames.h"
#include "app/results/RecordsFolder.h"
#include "app/results/StatisticsCaptions.h"
#include "app/results/WorkbookDocument.h"

namespace results {

namespace fs = std::filesystem;
using xercesc::DOMElement;

namespace {

// The value of the row captioned `caption`, or nothing.
const std::u16string* ValueOf(const RunRecord& record, std::u16string_view caption) {
  for (const RunRecord::Row& row : record.rows) {
    if (row.size() >= 2 && row[0].second == caption) return &row[1].second;
  }
  return nullptr;
}

// Parses the row's text as a whole base-ten number. A unit above ASCII, an empty value or trailing
// text such as "12 s" gives nothing; "-5" gives -5.
std::optional<std::int64_t> NumberOf(const RunRecord& record, std::u16string_view caption) {
  const std::u16string* value = ValueOf(record, caption);
  if (value == nullptr) return std::nullopt;
  std::string digits;
  for (const char16_t unit : *value) {
    if (unit > 0x7F) return std::nullopt;
    digits += static_cast<char>(unit);
  }
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// When the run started, as its start row says it (or its record's time).
std::u16string StartText(const RunRecord& record) {
  // The row's text is used as it stands. A record with neither the row nor a positive start time
  // gives an empty cell.
  if (const std::u16string* start = ValueOf(record, kStartTimeCaption)) return *start;
  return record.started > 0 ? FormatStartTime(record.started) : std::u16string();
}

struct PupilSummary {
  std::u16string sheetName;
  std::vector<const RunRecord*> runs;  // in the order they are shown
};

// Creates the element in the parent's own document, since the DOM appends only nodes of the same
// document.
DOMElement* Append(DOMElement* parent, const char16_t* name) {
  DOMElement* element = parent->getOwnerDocument()->createElement(name);
  parent->appendChild(element);
  return element;
}

void AppendClassSheet(xercesc::DOMDocument& document, const std::vector<PupilSummary>& pupils) {
  const Worksheets sheets = WorksheetsOf(document);
  DOMElement* root = document.getDocumentElement();
  DOMElement* worksheet = document.createElement(u"Worksheet");
  // First among the sheets, so that a spreadsheet program opens on it.
  root->insertBefore(worksheet, sheets.elements.empty() ? nullptr : sheets.elements.front());
  worksheet->setAttribute(u"ss:Name", SheetNameFor(kClassSheetName, sheets.names).c_str());
  DOMElement* table = Append(worksheet, u"Table");
  const std::pair<const char16_t*, const char16_t*> columns[] = {
      {u"Ученик", u"160"},
      {u"Запусков", u"70"},
      {u"Первый запуск", u"140"},
      {u"Последний запуск", u"140"},
      {u"Длительность последнего, с", u"150"},
      {u"Медиана длительности, с", u"150"},
      {u"Дополнительные вызовы инструкций, всего", u"220"},
  };
  RunRecord::Row headings;
  for (std::size_t n = 0; n < std::size(columns); ++n) {
    DOMElement* column = Append(table, u"Column");
    // Column indexes are 1-based, so the first column gets "1".
    column->setAttribute(u"ss:Index", DecimalText(static_cast<int64_t>(n + 1)).c_str());
    column->setAttribute(u"ss:AutoFitWidth", u"0");
    column->setAttribute(u"ss:Width", columns[n].second);
    headings.emplace_back(kStringType, columns[n].first);
  }
  AppendRow(table, headings);
  for (const PupilSummary& pupil : pupils) {
    std::vector<std::int64_t> lengths;
    std::int64_t calls = 0;
    for (const RunRecord* run : pupil.runs) {
      // A run without a parsable length is left out of the median but still counted in the runs
      // column; a missing call count adds 0.
      if (const auto seconds = NumberOf(*run, kTotalSecondsCaption)) lengths.push_back(*seconds);
      calls += NumberOf(*run, kExtraInstructionCallsCaption).value_or(0);
    }
    // Every summary is created together with its first run, so front() and back() always have a
    // run; they are the first and last runs shown.
    const auto lastLength = NumberOf(*pupil.runs.back(), kTotalSecondsCaption);
    RunRecord::Row row{{std::u16string(kStringType), pupil.sheetName},
                       {std::u16string(kNumberType), DecimalText(static_cast<int64_t>(pupil.runs.size()))},
                       {std::u16string(kStringType), StartText(*pupil.runs.front())},
                       {std::u16string(kStringType), StartText(*pupil.runs.back())},
                       lastLength ? RunRecord::Cell{kNumberType, DecimalText(*lastLength)}
                                  : RunRecord::Cell{kStringType, u""}};
    if (lengths.empty()) {
      row.emplace_back(kStringType, u"");
    } else {
      // The middle one, or the mean of the two middle ones, in whole seconds.
      std::sort(lengths.begin(), lengths.end());
      // Example: lengths 30, 50, 70, 90 give middle 2 and (50 + 70) / 2 = 60; 30, 50, 70 give 50;
      // 30, 51 give 40, with the half second dropped.
      const std::size_t middle = lengths.size() / 2;
      const std::int64_t median = lengths.size() % 2 == 1
                                      ? lengths[middle]
                                      : (lengths[middle - 1] + lengths[middle]) / 2;
      row.emplace_back(kNumberType, DecimalText(median));
    }
    row.emplace_back(kNumberType, DecimalText(calls));
    AppendRow(table, row);
  }
}

}  // namespace

ClassWorkbook BuildClassWorkbook(const fs::path& records, std::u16string_view exercise) {
  ClassWorkbook result;
  std::optional<FileFailure> unlisted;
  std::vector<NamedRecord> found;
  // Records of other exercises are read and dropped; a failed read of any file goes into skipped.
  for (const std::string& name : ListRecordNames(records, unlisted)) {
    ReadRecordResult read = ReadRecord(records / name);
    if (!read.record) {
      result.skipped.push_back((records / name).native() + ": " + read.skipped);
      continue;
    }
    if (read.record->exercise == exercise) found.push_back({name, std::move(*read.record)});
  }
  if (unlisted && unlisted->error != std::errc::no_such_file_or_directory) {
    result.problem = unlisted->error.message();
  }
  // Sorting before appending gives each pupil sheet and each summary its runs in display order.
  std::sort(found.begin(), found.end(), ShowsBefore);
  result.document = LoadTemplate();
  xercesc::DOMDocument& document = *result.document;
  std::map<const DOMElement*, std::size_t> pupilOf;
  std::vector<PupilSummary> pupils;
  for (const NamedRecord& named : found) {
    AppendRecord(document, named.record);
    const DOMElement* sheet = FindPupilWorksheet(document, named.record.pupil);
    // Pupils whose records lead to the same sheet share one summary, numbered in order of first
    // appearance.
    auto [at, added] = pupilOf.try_emplace(sheet, pupils.size());
    if (added) pupils.push_back({std::u16string(sheet->getAttribute(u"ss:Name")), {}});
    pupils[at->second].runs.push_back(&named.record);
  }
  AppendClassSheet(document, pupils);
  result.runs = found.size();
  return result;
}

}  // namespace results
