#pragma once
// The teacher's copy of a class's statistics, built from the run records
// alone, as ReadClassRecords gives them (ClassRecords.h): a first sheet
// "Класс" with one row per pupil (number of runs, first and last run, the
// last run's length, the median length, the extra calls of the instruction
// in all runs), then one sheet per pupil with the rows of every run, as the
// program's own workbook has them, and beside each run's first row the
// machine and the account it came from.
//
// Forgery candidates (a record whose file another account owns) count in no
// pupil's sheet and not on "Класс": they are listed on a sheet of their own,
// "Подозрительные записи", with the file, its owner and what the record
// claims. Where the file system keeps no owners the class sheet says that
// who wrote a run cannot be checked there; records left unread past the cap
// and files skipped are noted on it too.
//
// The numbers in a record are a pupil's to forge: a length or a count that
// is not a number, or is negative, is left out of the sums and the median,
// and the sums stop at the largest number rather than overflow.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>

#include "app/results/records/ClassRecords.h"
#include "app/results/records/WorkbookFile.h"
#include "app/results/workbook/XercesPtr.h"

namespace results {

inline constexpr char16_t kClassSheetName[] = u"Класс";
inline constexpr char16_t kSuspectSheetName[] = u"Подозрительные записи";

struct ClassWorkbook {
  XercesPtr<xercesc::DOMDocument> document;
  std::size_t runs = 0;      // records in it
  std::size_t suspects = 0;  // forgery candidates listed apart
  // One line per file in the records folder that was skipped, and why, and
  // one for the records left unread past the cap (English, for stderr).
  std::vector<std::string> skipped;
  std::size_t unread = 0;  // records past the cap
  // Whether the file system keeps each writer as the owner of a record.
  bool ownersKept = false;
  // The records folder could not be listed (a missing one holds no records).
  std::optional<FileFailure> failure;
};

// Builds the workbook from the records of `exercise` in `records`, reading
// at most `maxRecords` of them. Needs a session of the XML library. A
// missing records folder gives a workbook with only the class sheet.
ClassWorkbook BuildClassWorkbook(const std::filesystem::path& records, std::u16string_view exercise,
                                 std::size_t maxRecords = kMaxClassRecords);

// The account `uid` as the teacher knows it: its user name on this machine,
// else the number.
std::u16string AccountName(uid_t uid);

// The middle of the lengths (the mean of the two middle ones for an even
// count, rounded down), which it sorts; nothing for none.
std::optional<std::int64_t> MedianOf(std::vector<std::int64_t>& lengths);

// a + b, stopping at the largest number; both are not negative.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);

}  // namespace results
