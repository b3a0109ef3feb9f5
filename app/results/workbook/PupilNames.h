#pragma once
// How a pupil's name finds its worksheet in the statistics workbook, and how
// a new pupil's worksheet is named.
//
// Pupils type their names freely, and a class types the same name in
// different ways from lesson to lesson: "Аня", "аня", " АНЯ ". All of these
// are one pupil, whose rows belong in one sheet. A worksheet name, on the
// other hand, has to satisfy every spreadsheet program a teacher may open
// the workbook with, so a name such as "Аня: 2 класс" cannot be a sheet name
// as typed; its sheet is named by a safe variant ("Аня_ 2 класс"), which is
// the same whenever the same name is typed, so that the next run finds it.
//
// The workbook keeps its text in code page 1251 (characters the page lacks
// become "?"). These functions apply that conversion themselves where it
// matters, so a sheet name they return is stored exactly as returned.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace results {

// The name as pupils are matched: white space (spaces, tabs, line breaks,
// no-break and other Unicode spaces) removed at both ends and every inner
// run of it made one space; Latin and Cyrillic capitals (Ё included) made
// small letters, by a fixed table that does not depend on the locale. Other
// characters stay as they are. A name of nothing but white space has an
// empty key.
std::u16string PupilKey(std::u16string_view name);

// Whether two typed names are the same pupil: their keys are equal.
bool SamePupil(std::u16string_view a, std::u16string_view b);

// The index in `sheetNames` (the workbook's worksheet names in document
// order) of the worksheet that holds the rows of the pupil `name`, or
// nothing when the pupil has none yet. That is the first sheet whose key is
// the key of the name as the workbook stores it (an earlier sheet of the
// pupil, however the name was spelt then, or one that an older version of
// the program named as typed), or else the first sheet whose key is that of
// the name's safe variant (the sheet SheetNameFor gave the pupil). Names
// that the workbook cannot tell apart (they differ only in characters the
// code page lacks, in characters a sheet name may not hold, or after the
// 31st character) therefore share one sheet.
std::optional<std::size_t> FindPupilSheet(std::u16string_view name,
                                          const std::vector<std::u16string>& sheetNames);

// The worksheet name for a pupil that has no sheet among `existingSheetNames`
// yet (see FindPupilSheet). It keeps the name's spelling and letter case,
// with these fixes, each always made the same way:
//  - white space at both ends removed, inner runs made one space;
//  - characters code page 1251 lacks, and control characters, become "_"
//    (where the workbook would have stored "?"); a double quote becomes an
//    apostrophe, as the workbook would store it;
//  - each of : \ / ? * [ ] becomes "_";
//  - apostrophes (and spaces) at either end are dropped;
//  - cut to 31 UTF-16 units, never between the two halves of a character
//    outside the basic plane, and without leaving an apostrophe or a space
//    at the end;
//  - "History", which one spreadsheet program reserves, becomes "History_";
//  - nothing left: "Ученик".
// If the result equals an existing name ignoring letter case (the same case
// table as PupilKey), " (2)", " (3)", ... is appended, the first that makes
// it unique, and the name is cut further so that the whole stays within 31
// units. The result is never empty and never contains a character that the
// workbook's code page conversion would change.
std::u16string SheetNameFor(std::u16string_view name,
                            const std::vector<std::u16string>& existingSheetNames);

// FindPupilSheet and SheetNameFor for many names over one workbook's sheets:
// each sheet's key is made once, so that placing a class's thousands of runs
// costs a look-up each rather than a pass over every sheet (which grows with
// the square of the class). Gives exactly what those two functions give for
// the sheet names added so far, in their order.
class PupilSheetIndex {
 public:
  PupilSheetIndex() = default;
  explicit PupilSheetIndex(const std::vector<std::u16string>& sheetNames);

  // FindPupilSheet(name, the sheet names so far).
  std::optional<std::size_t> Find(std::u16string_view name) const;
  // SheetNameFor(name, the sheet names so far).
  std::u16string NameForNewSheet(std::u16string_view name) const;
  // The sheet `sheetName` after the others; returns its index.
  std::size_t Add(std::u16string_view sheetName);
  std::size_t size() const { return count_; }

 private:
  std::unordered_map<std::u16string, std::size_t> firstWithKey_;  // PupilKey -> first sheet
  std::unordered_set<std::u16string> takenNames_;                 // in small letters
  std::size_t count_ = 0;
};

}  // namespace results
