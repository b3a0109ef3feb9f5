#pragma once
// RunRecord, the result of one run of an exercise as a file of its own: the
// rows the run left in the pupil's worksheet, the pupil's name as typed, the
// exercise, and who wrote it where and when. Every run leaves one record,
// written once under a name nobody else can take and never written again;
// the class's workbook is a view built from the records (WorkbookView.h).
//
// The file is UTF-8 text, one field a line, so that it can be read with a
// small cap and no nesting, and a teacher can read it in any editor:
//
//   pestrel-run 1
//   exercise<TAB>Игра «Пестрель»
//   pupil<TAB>Аня
//   machine<TAB>class-3
//   user<TAB>1001
//   started<TAB>946684800
//   written<TAB>946684895
//   order<TAB>3
//   row<TAB>String<TAB>Время начала работы с упражнением<TAB>String<TAB>01-January-2000 00:00
//   row
//   end
//
// The first line names the format and its version; a reader skips a record
// of a later version. Each row line holds the types and texts of its cells
// in turn; "row" alone is an empty row. In a value a backslash, a tab, a
// line feed and a carriage return are written "\\", "\t", "\n", "\r". The
// last line "end" shows that the record is whole. Lines a reader does not
// know are ignored, so later versions may add fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace results {

inline constexpr int kRunRecordVersion = 1;
// No run's record comes near this; a larger file is not read.
inline constexpr std::uintmax_t kMaxRunRecordBytes = 1u << 20;  // 1 MiB
// Record files end so; everything else in the records folder is not one.
inline constexpr char kRunRecordExtension[] = ".run";

struct RunRecord {
  // One cell: its spreadsheet type ("String", "Number") and its text.
  using Cell = std::pair<std::u16string, std::u16string>;
  // A row's cells; an empty row has none.
  using Row = std::vector<Cell>;

  std::u16string exercise;  // the window title: which workbook it belongs to
  std::u16string pupil;     // as typed on the start screen
  std::string machine;      // the host name of the machine that ran it
  std::uint32_t user = 0;   // the account's user id
  std::int64_t started = 0;  // seconds since 1970 of its first row; 0: unknown
  std::int64_t written = 0;  // seconds since 1970 when it was recorded
  // Orders records of the same start second: the writer's own count of
  // records, or a run's place in a workbook of the earlier version.
  std::uint64_t order = 0;
  std::vector<Row> rows;

  bool operator==(const RunRecord&) const = default;
};

// The record as its file holds it.
std::string FormatRunRecord(const RunRecord& record);

// A record read back, or why the bytes are not one (one short line): not
// this format, a later version, cut short (no "end"), or a line that does
// not parse.
struct ParsedRunRecord {
  std::optional<RunRecord> record;
  std::string problem;
};
ParsedRunRecord ParseRunRecord(std::string_view bytes);

// A file name for a new record that no other writer takes: the time it is
// written (UTC, so that names sort by time), the machine, the user id, the
// process, this process's count and 64 random bits, e.g.
// "20000101T000000Z-class-3-u1001-p4242-00000003-5f0e1d2c3b4a6978.run".
std::string NewRunRecordName(const RunRecord& record);

// The name of a record made from a run of a workbook of the earlier version:
// the same on every machine for the same run, so that two machines importing
// one workbook at once make one record of each run, not two.
std::string LegacyRunRecordName(std::u16string_view sheetName, const std::vector<RunRecord::Row>& rows,
                                int occurrence);

// The rows' texts, without their types and without the empty rows: what a
// run looks like in any copy of the workbook, whoever saved it last.
std::vector<std::vector<std::u16string>> RowTexts(const std::vector<RunRecord::Row>& rows);

// A 64-bit hash of `bytes` that is the same on every machine and in every
// build (FNV-1a), for names and indexes, not for secrets.
std::uint64_t StableHash(std::string_view bytes, std::uint64_t seed = 1469598103934665603ull);

// This machine's name as records carry it: letters, digits, "." and "-",
// anything else "_", at most 40 characters; "machine" when it has none.
std::string MachineName();

}  // namespace results
