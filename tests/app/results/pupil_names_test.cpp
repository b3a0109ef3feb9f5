// How a typed pupil name finds its worksheet, and how a new pupil's
// worksheet is named so that every spreadsheet program opens the workbook.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/results/workbook/PupilNames.h"
#include "engine/platform/text/Cp1251.h"
#include "engine/platform/text/Utf.h"

namespace {

using results::FindPupilSheet;
using results::PupilKey;
using results::SheetNameFor;
using Names = std::vector<std::u16string>;

std::string Shown(std::u16string_view text) { return platform::Utf16ToUtf8(text); }

std::u16string Repeat(std::size_t count, char16_t unit) { return std::u16string(count, unit); }

// Every rule a worksheet name must keep, checked on its own rather than
// through the code that makes the name, plus that the workbook's code page
// stores it unchanged (a "?" it would put in would be forbidden).
void ExpectValidSheetName(const std::u16string& sheet) {
  SCOPED_TRACE(Shown(sheet));
  EXPECT_FALSE(sheet.empty());
  EXPECT_LE(sheet.size(), 31u);
  EXPECT_EQ(sheet.find_first_of(u":\\/?*[]"), std::u16string::npos);
  EXPECT_NE(sheet.front(), u'\'');
  EXPECT_NE(sheet.back(), u'\'');
  EXPECT_EQ(platform::FilterCp1251(sheet), sheet);
  for (const char16_t unit : sheet) EXPECT_GE(unit, 0x20);
}

struct KeyCase {
  std::u16string name;
  std::u16string key;
};

// Different spellings of one pupil must give one key, or a pupil who types
// the name differently next lesson gets a second sheet; and letters that
// only look alike (Ё and Е) must stay apart, or two pupils share one.
TEST(PupilKey, IgnoresCaseAndWhiteSpaceByAFixedTable) {
  const KeyCase cases[] = {
      {u"Аня", u"аня"},
      {u"АНЯ", u"аня"},
      {u" Аня ", u"аня"},
      {u"\tАНЯ\r\n", u"аня"},
      {u"Аня   Петрова", u"аня петрова"},
      {u"Аня\t \u00A0Петрова", u"аня петрова"},
      {u"\u3000Аня\u2003Петрова\u202F", u"аня петрова"},
      {u"ЁЛКИН Ёжик", u"ёлкин ёжик"},
      {u"Ёлкин", u"ёлкин"},
      {u"Елкин", u"елкин"},
      {u"ЯЩЕРИЦА ЮЛЯ", u"ящерица юля"},
      {u"ЂЃЉЊЌЋЏЎЈЅІЇЄҐ", u"ђѓљњќћџўјѕіїєґ"},
      {u"ӘЛИЯ ҮҢҖҺӨ ӀӁ", u"әлия үңҗһө ӏӂ"},
      {u"Anna SMITH", u"anna smith"},
      {u"ÉLODIE ÆØÞ ×", u"élodie æøþ ×"},
      {u"ŁUKASZ ŽOFIE ŸVES İPEK", u"łukasz žofie ÿves ipek"},
      {u"ΣΟΦΙΑ ß", u"ΣΟΦΙΑ ß"},
      {u"7Б-2 (Аня)", u"7б-2 (аня)"},
      {u"", u""},
      {u" \t\n ", u""},
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(Shown(test.name));
    EXPECT_EQ(PupilKey(test.name), test.key);
  }
  EXPECT_TRUE(results::SamePupil(u"Аня", u"аня"));
  EXPECT_TRUE(results::SamePupil(u"Аня", u"АНЯ "));
  EXPECT_FALSE(results::SamePupil(u"Аня", u"Аня П"));
  EXPECT_FALSE(results::SamePupil(u"Ёлка", u"Елка"));
}

struct SheetCase {
  std::u16string name;
  Names existing;
  std::u16string sheet;
};

// Each rule of a worksheet name, and the one way a name breaking it is
// mended. A name a program refuses makes the teacher's workbook unreadable
// there; a mend that varied from run to run would scatter a pupil's rows.
TEST(SheetNameFor, MendsEachRuleOneWay) {
  const std::u16string thirty = Repeat(30, u'я');
  const SheetCase cases[] = {
      // The pupil's own spelling and case stay.
      {u"Аня", {}, u"Аня"},
      {u"аня петрова", {}, u"аня петрова"},
      {u"  Аня \t Петрова ", {}, u"Аня Петрова"},
      {u"Аня\u00A0Петрова", {}, u"Аня Петрова"},
      {u"Д'Артаньян", {}, u"Д'Артаньян"},
      // Forbidden characters, each on its own.
      {u"Аня: 2/3", {}, u"Аня_ 2_3"},
      {u"a\\b?c*d[e]f", {}, u"a_b_c_d_e_f"},
      // Apostrophes at either end, also where they hid spaces or came from
      // double quotes, which the workbook stores as apostrophes.
      {u"'Аня'", {}, u"Аня"},
      {u"''Аня' ", {}, u"Аня"},
      {u"' Аня '", {}, u"Аня"},
      {u"\"Аня\"", {}, u"Аня"},
      // What the code page lacks would be stored as "?", itself forbidden.
      {u"Zoë", {}, u"Zo_"},
      {u"Әлия", {}, u"_лия"},
      {u"Аня😀", {}, u"Аня_"},
      {u"Аня\x01Б", {}, u"Аня_Б"},
      // Nothing left.
      {u"", {}, u"Ученик"},
      {u" \t ", {}, u"Ученик"},
      {u"'''", {}, u"Ученик"},
      // The name one program keeps for itself.
      {u"History", {}, u"History_"},
      {u" HISTORY' ", {}, u"HISTORY_"},
      {u"History 2", {}, u"History 2"},
      // Length: 31 units stay, 32 are cut, and a cut leaves no space or
      // apostrophe at the end.
      {thirty + u"ю", {}, thirty + u"ю"},
      {thirty + u"юя", {}, thirty + u"ю"},
      {thirty + u" Петров", {}, thirty},
      {Repeat(29, u'я') + u"Д'Артаньян", {}, Repeat(29, u'я') + u"Д"},
      // A character outside the basic plane is two units as typed and one
      // "_" as stored; neither half is left behind at the edge.
      {thirty + u"😀b", {}, thirty + u"_"},
      {Repeat(29, u'я') + u"😀😀", {}, Repeat(29, u'я') + u"__"},
  };
  for (const SheetCase& test : cases) {
    SCOPED_TRACE(Shown(test.name));
    const std::u16string sheet = SheetNameFor(test.name, test.existing);
    EXPECT_EQ(sheet, test.sheet);
    ExpectValidSheetName(sheet);
    EXPECT_EQ(SheetNameFor(test.name, test.existing), sheet) << "the same name, the same sheet";
  }
}

// Two sheets whose names differ only in case are one sheet to a spreadsheet
// program, which then refuses the file or drops one; the number that makes
// a name unique must not push it past 31 units.
TEST(SheetNameFor, NumbersANameThatClashesIgnoringCase) {
  const std::u16string full = Repeat(31, u'я');
  Names nineTaken = {full};
  for (char16_t digit = u'2'; digit <= u'9'; ++digit) {
    nineTaken.push_back(Repeat(27, u'Я') + u" (" + digit + u")");
  }
  const std::u16string spaced = Repeat(26, u'я') + u" абвг";
  const SheetCase cases[] = {
      {u"Аня", {u"аня"}, u"Аня (2)"},
      {u"Аня", {u"АНЯ", u"аня (2)"}, u"Аня (3)"},
      {u"Аня", {u"аня (2)"}, u"Аня"},
      {u"Аня", {u"Аня Петрова", u"Ан"}, u"Аня"},
      {u"Zoé", {u"ZO_"}, u"Zo_ (2)"},
      {u"'''", {u"УЧЕНИК"}, u"Ученик (2)"},
      {full, {full}, Repeat(27, u'я') + u" (2)"},
      {full, nineTaken, Repeat(26, u'я') + u" (10)"},
      // The shortened name would end in a space before the number.
      {spaced, {spaced}, Repeat(26, u'я') + u" (2)"},
  };
  for (const SheetCase& test : cases) {
    SCOPED_TRACE(Shown(test.name));
    const std::u16string sheet = SheetNameFor(test.name, test.existing);
    EXPECT_EQ(sheet, test.sheet);
    ExpectValidSheetName(sheet);
  }
}

struct FindCase {
  std::u16string name;
  Names sheets;
  std::optional<std::size_t> index;
};

// The sheet a typed name belongs to, among the workbook's sheets: the first
// spelling's sheet for any later spelling, an older program's sheet named as
// typed, and the mended sheet of a name that broke a rule.
TEST(FindPupilSheet, FindsThePupilsSheetHoweverTheNameIsTyped) {
  const std::u16string longName = Repeat(35, u'я');
  const FindCase cases[] = {
      {u"аня", {u"Борис", u"Аня"}, 1},
      {u" АНЯ ", {u"Аня"}, 0},
      {u"Аня\tПетрова", {u"аня  петрова"}, 0},
      {u"Аня", {u"Аня", u"аня"}, 0},
      {u"Аня", {}, std::nullopt},
      {u"Аня", {u"Аня Петрова", u"Ан"}, std::nullopt},
      {u"Ёлка", {u"Елка"}, std::nullopt},
      {u"Аня: 2", {u"Аня_ 2"}, 0},
      {u"АНЯ: 2", {u"Аня", u"аня_ 2"}, 1},
      {u"Аня: 2", {u"Аня"}, std::nullopt},
      {u"Zoë", {u"Zo?"}, 0},
      {u"ZOË", {u"Zo_"}, 0},
      {u"History", {u"History_"}, 0},
      {longName, {Repeat(31, u'Я')}, 0},
  };
  for (const FindCase& test : cases) {
    SCOPED_TRACE(Shown(test.name));
    EXPECT_EQ(FindPupilSheet(test.name, test.sheets), test.index);
  }
}

// A class over several lessons, each pupil typing the name a little
// differently each time, as the save finds or adds the pupil's sheet. A
// mended name that the next run failed to find would add a sheet per run;
// a match too loose would put two pupils' rows in one sheet.
TEST(FindPupilSheet, FindsEverySheetSheetNameForMade) {
  const std::u16string longName = Repeat(31, u'я') + u" Петровна";
  const std::vector<Names> lessons = {
      {u"Аня", u"Аня: 2", u"Zoë", u"'Петя'", longName, u"'''"},
      {u"аня ", u"АНЯ: 2 ", u"ZOË", u"петя", Repeat(31, u'Я'), u"'''", u"Борис"},
  };
  Names sheets;
  // The index a view keeps while it adds sheets agrees with both at every
  // step.
  results::PupilSheetIndex index;
  for (const Names& lesson : lessons) {
    for (const std::u16string& name : lesson) {
      SCOPED_TRACE(Shown(name));
      EXPECT_EQ(index.Find(name), FindPupilSheet(name, sheets));
      if (FindPupilSheet(name, sheets).has_value()) continue;
      EXPECT_EQ(index.NameForNewSheet(name), SheetNameFor(name, sheets));
      sheets.push_back(SheetNameFor(name, sheets));
      index.Add(sheets.back());
      EXPECT_EQ(FindPupilSheet(name, sheets), sheets.size() - 1);
    }
  }
  const Names expected = {u"Аня",           u"Аня_ 2", u"Zo_",  u"Петя",
                          Repeat(31, u'я'), u"Ученик", u"Борис"};
  EXPECT_EQ(sheets, expected);
}

}  // namespace
