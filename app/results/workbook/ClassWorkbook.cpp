#include "app/results/workbook/ClassWorkbook.h"

#include <pwd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>
#include <xercesc/dom/DOM.hpp>

#include "app/pieces/DecimalText.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/workbook/LocalTimeText.h"
#include "app/results/workbook/PupilNames.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "app/results/workbook/WorkbookDocument.h"
#include "engine/platform/text/Utf.h"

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

// A count the run's row gives: nothing when it is not a whole number or is
// negative, which no run of the program writes.
std::optional<std::int64_t> CountOf(const RunRecord& record, std::u16string_view caption) {
  const std::u16string* value = ValueOf(record, caption);
  if (value == nullptr) return std::nullopt;
  std::string digits;
  for (const char16_t unit : *value) {
    if (unit > 0x7F) return std::nullopt;
    digits += static_cast<char>(unit);
  }
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 0) {
    return std::nullopt;
  }
  return number;
}

// When the run started, as its start row says it (or its record's time).
std::u16string StartText(const RunRecord& record) {
  if (const std::u16string* start = ValueOf(record, kStartTimeCaption)) return *start;
  return record.started > 0 ? FormatStartTime(record.started) : std::u16string();
}

RunRecord::Cell Text(std::u16string text) { return {std::u16string(kStringType), std::move(text)}; }
RunRecord::Cell Number(std::int64_t n) { return {std::u16string(kNumberType), DecimalText(n)}; }

DOMElement* Append(DOMElement* parent, const char16_t* name) {
  DOMElement* element = parent->getOwnerDocument()->createElement(name);
  parent->appendChild(element);
  return element;
}

// A new worksheet named `name` (a valid, unused sheet name) with its
// columns' widths, at the end of the document or before `before`.
DOMElement* AppendWorksheet(xercesc::DOMDocument& document, const std::u16string& name,
                            std::initializer_list<const char16_t*> widths,
                            DOMElement* before = nullptr) {
  DOMElement* worksheet = document.createElement(u"Worksheet");
  document.getDocumentElement()->insertBefore(worksheet, before);
  worksheet->setAttribute(u"ss:Name", name.c_str());
  DOMElement* table = Append(worksheet, u"Table");
  std::int64_t index = 1;
  // Each column with its position: some readers widen a column without one
  // on the first sheet only.
  for (const char16_t* width : widths) {
    DOMElement* column = Append(table, u"Column");
    column->setAttribute(u"ss:Index", DecimalText(index++).c_str());
    column->setAttribute(u"ss:AutoFitWidth", u"0");
    column->setAttribute(u"ss:Width", width);
  }
  return table;
}

// The pupils' sheets of the copy, each found from a pupil's typed name in
// constant time: the same sheet FindPupilWorksheet would find (the first
// whose key is the key of the name as stored, else of its safe variant),
// but from maps of the sheets' keys instead of a search of every sheet per
// record, which a folder of planted names would make quadratic.
class PupilSheets {
 public:
  struct Sheet {
    std::u16string name;
    DOMElement* table = nullptr;
    std::vector<const RunRecord*> runs;  // in the order they are shown
  };

  explicit PupilSheets(xercesc::DOMDocument& document) : document_(document) {}

  Sheet& For(std::u16string_view pupil) {
    const auto [known, added] = byTypedName_.try_emplace(std::u16string(pupil), 0);
    if (added) known->second = Find(pupil);
    return sheets_[known->second];
  }
  const std::vector<Sheet>& All() const { return sheets_; }
  std::vector<std::u16string> Names() const {
    std::vector<std::u16string> names;
    for (const Sheet& sheet : sheets_) names.push_back(sheet.name);
    return names;
  }

 private:
  std::size_t Find(std::u16string_view pupil) {
    // The workbook's text of the name is already collapsed and free of
    // characters the code page lacks, so its key is the one
    // FindPupilSheet asks for first.
    const std::u16string stored = ForWorkbook(pupil);
    if (const auto it = byKey_.find(PupilKey(stored)); it != byKey_.end()) return it->second;
    // The safe variant: SheetNameFor's name when no sheet is in the way.
    // Sheet names are collapsed, so no sheet whose key differs from the
    // variant's can have its name in another letter case.
    const std::u16string safe = SheetNameFor(stored, {});
    const std::u16string safeKey = PupilKey(safe);
    if (const auto it = byKey_.find(safeKey); it != byKey_.end()) return it->second;
    sheets_.push_back(
        {safe, AppendWorksheet(document_, safe, {u"240", u"96", u"160", u"160"}), {}});
    byKey_.emplace(safeKey, sheets_.size() - 1);
    return sheets_.size() - 1;
  }

  xercesc::DOMDocument& document_;
  std::vector<Sheet> sheets_;
  std::unordered_map<std::u16string, std::size_t> byKey_;        // first sheet of a key
  std::unordered_map<std::u16string, std::size_t> byTypedName_;  // a name as a record has it
};

// The accounts of the records, each looked up once: a class folder holds a
// few dozen, and a directory service may be slow to ask.
class Accounts {
 public:
  const std::u16string& Of(uid_t uid) {
    const auto [at, added] = names_.try_emplace(uid);
    if (added) at->second = AccountName(uid);
    return at->second;
  }

 private:
  std::map<uid_t, std::u16string> names_;
};

// The rows of one run in its pupil's sheet, and beside its first row where
// it came from.
void AppendRun(DOMElement* table, const RunRecord& record, Accounts& accounts) {
  RunRecord::Row first = record.rows.empty() ? RunRecord::Row{} : record.rows.front();
  first.resize(std::max<std::size_t>(first.size(), 2), Text(u""));
  first.push_back(Text(u"Компьютер: " + platform::Utf8ToUtf16(record.machine)));
  first.push_back(Text(u"Учётная запись: " + accounts.Of(record.user)));
  AppendRow(table, first);
  for (std::size_t n = 1; n < record.rows.size(); ++n) AppendRow(table, record.rows[n]);
}

RunRecord::Row ClassRow(const PupilSheets::Sheet& pupil) {
  std::vector<std::int64_t> lengths;
  std::int64_t calls = 0;
  for (const RunRecord* run : pupil.runs) {
    if (const auto seconds = CountOf(*run, kTotalSecondsCaption)) lengths.push_back(*seconds);
    calls = SaturatingAdd(calls, CountOf(*run, kExtraInstructionCallsCaption).value_or(0));
  }
  const auto lastLength = CountOf(*pupil.runs.back(), kTotalSecondsCaption);
  const auto median = MedianOf(lengths);
  return {Text(pupil.name),
          Number(static_cast<std::int64_t>(pupil.runs.size())),
          Text(StartText(*pupil.runs.front())),
          Text(StartText(*pupil.runs.back())),
          lastLength ? Number(*lastLength) : Text(u""),
          median ? Number(*median) : Text(u""),
          Number(calls)};
}

// What the teacher should know of the records that the rows do not show.
std::vector<std::u16string> Notes(const ClassRecords& read) {
  std::vector<std::u16string> notes;
  if (!read.ownersKept && !read.runs.empty()) {
    notes.push_back(
        u"Кто записал каждый запуск, здесь проверить нельзя: файловая система папки с результатами "
        u"не хранит владельцев файлов (общая папка SMB, sshfs или флешка).");
  }
  if (!read.suspects.empty()) {
    notes.push_back(
        u"Записи, которые сделала не та учётная запись, что в них указана, не учтены: "
        u"они на листе «" +
        std::u16string(kSuspectSheetName) + u"».");
  }
  const std::size_t skipped = read.notes.size() - (read.unread > 0 ? 1 : 0);
  if (skipped > 0) {
    notes.push_back(u"Пропущено файлов, которые не читаются как записи запусков: " +
                    DecimalText(static_cast<std::int64_t>(skipped)) + u".");
  }
  if (read.unread > 0) {
    notes.push_back(u"Прочитаны не все записи: ещё " +
                    DecimalText(static_cast<std::int64_t>(read.unread)) +
                    u" сверх предела не прочитаны.");
  }
  return notes;
}

void AppendClassSheet(xercesc::DOMDocument& document, const PupilSheets& pupils,
                      const std::vector<std::u16string>& notes) {
  const Worksheets sheets = WorksheetsOf(document);
  // First among the sheets, so that a spreadsheet program opens on it.
  DOMElement* table = AppendWorksheet(document, SheetNameFor(kClassSheetName, sheets.names),
                                      {u"160", u"70", u"140", u"140", u"150", u"150", u"220"},
                                      sheets.elements.empty() ? nullptr : sheets.elements.front());
  AppendRow(table,
            {Text(u"Ученик"), Text(u"Запусков"), Text(u"Первый запуск"), Text(u"Последний запуск"),
             Text(u"Длительность последнего, с"), Text(u"Медиана длительности, с"),
             Text(u"Дополнительные вызовы инструкций, всего")});
  for (const PupilSheets::Sheet& pupil : pupils.All()) AppendRow(table, ClassRow(pupil));
  if (notes.empty()) return;
  AppendRow(table, {});
  for (const std::u16string& note : notes) AppendRow(table, {Text(note)});
}

void AppendSuspectSheet(xercesc::DOMDocument& document, const fs::path& records,
                        const std::vector<SuspectRecord>& suspects, Accounts& accounts) {
  DOMElement* table =
      AppendWorksheet(document, SheetNameFor(kSuspectSheetName, WorksheetsOf(document).names),
                      {u"320", u"130", u"150", u"110", u"160", u"140"});
  AppendRow(table, {Text(u"Файл"), Text(u"Владелец файла"), Text(u"Учётная запись в записи"),
                    Text(u"Компьютер"), Text(u"Ученик"), Text(u"Начало")});
  for (const SuspectRecord& suspect : suspects) {
    AppendRow(table, {Text(platform::Utf8ToUtf16((records / suspect.name).native())),
                      Text(accounts.Of(suspect.owner)), Text(accounts.Of(suspect.record.user)),
                      Text(platform::Utf8ToUtf16(suspect.record.machine)),
                      Text(suspect.record.pupil), Text(StartText(suspect.record))});
  }
}

}  // namespace

std::u16string AccountName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr && found->pw_name[0] != '\0') {
    return platform::Utf8ToUtf16(found->pw_name);
  }
  return DecimalText(static_cast<std::int64_t>(uid));
}

std::optional<std::int64_t> MedianOf(std::vector<std::int64_t>& lengths) {
  if (lengths.empty()) return std::nullopt;
  std::sort(lengths.begin(), lengths.end());
  const std::size_t middle = lengths.size() / 2;
  if (lengths.size() % 2 == 1) return lengths[middle];
  // std::midpoint never overflows; towards the first, so rounded down.
  return std::midpoint(lengths[middle - 1], lengths[middle]);
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
  return a > kLargest - b ? kLargest : a + b;
}

ClassWorkbook BuildClassWorkbook(const fs::path& records, std::u16string_view exercise,
                                 std::size_t maxRecords) {
  ClassRecordsQuery query;
  query.exercise = exercise;
  query.maxRecords = maxRecords;
  ClassRecords read = ReadClassRecords(records, query);

  ClassWorkbook result;
  result.document = LoadTemplate();
  xercesc::DOMDocument& document = *result.document;
  Accounts accounts;
  PupilSheets pupils(document);
  for (const NamedRecord& named : read.runs) {
    PupilSheets::Sheet& sheet = pupils.For(named.record.pupil);
    AppendRun(sheet.table, named.record, accounts);
    sheet.runs.push_back(&named.record);
  }
  AppendClassSheet(document, pupils, Notes(read));
  if (!read.suspects.empty()) AppendSuspectSheet(document, records, read.suspects, accounts);

  result.runs = read.runs.size();
  result.suspects = read.suspects.size();
  result.skipped = std::move(read.notes);
  result.unread = read.unread;
  result.ownersKept = read.ownersKept;
  result.failure = std::move(read.failure);
  return result;
}

}  // namespace results
