#include "app/results/workbook/PupilNames.h"

#include <string>

#include "engine/platform/text/Cp1251.h"
#include "engine/platform/text/Utf.h"

namespace results {

namespace {

// The longest worksheet name every spreadsheet program accepts, in UTF-16
// units (the unit the file formats count in).
constexpr std::size_t kMaxSheetName = 31;

// The sheet of a pupil whose name leaves nothing a sheet may be called.
constexpr std::u16string_view kFallbackSheetName = u"Ученик";

// What stands in a sheet name for a character it may not hold.
constexpr char16_t kReplacement = u'_';

// The one sheet name a spreadsheet program keeps for itself (its change
// history), in small letters; a pupil of that name gets the replacement
// character appended.
constexpr std::u16string_view kReservedSheetName = u"history";

bool IsWhiteSpace(char16_t unit) {
  return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
         unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// In the blocks where capitals and small letters alternate, the capital is
// the one whose code has the given parity.
char16_t LowerOfPair(char16_t unit, bool capitalIsEven) {
  return (unit % 2 == 0) == capitalIsEven ? static_cast<char16_t>(unit + 1) : unit;
}

// The small letter of a Latin or Cyrillic capital; any other unit as it is.
// A fixed table, so that matching does not follow the machine's locale.
char16_t LowerCase(char16_t unit) {
  const auto shifted = [unit](int by) { return static_cast<char16_t>(unit + by); };
  if (unit >= u'A' && unit <= u'Z') return shifted(0x20);
  if (unit < 0xC0) return unit;
  if (unit <= 0xDE) return unit == 0xD7 ? unit : shifted(0x20);  // À..Þ but ×
  if (unit < 0x100) return unit;
  if (unit <= 0x17F) {               // Latin Extended-A
    if (unit == 0x130) return u'i';  // İ
    if (unit == 0x178) return 0xFF;  // Ÿ
    if (unit == 0x131 || unit == 0x138 || unit == 0x149 || unit == 0x17F) return unit;
    const bool capitalIsEven = unit < 0x139 || (unit >= 0x14A && unit < 0x179);
    return LowerOfPair(unit, capitalIsEven);
  }
  if (unit < 0x400) return unit;
  if (unit <= 0x40F) return shifted(0x50);  // Ѐ..Џ, Ё among them
  if (unit <= 0x42F) return shifted(0x20);  // А..Я
  if ((unit >= 0x460 && unit <= 0x481) || (unit >= 0x48A && unit <= 0x4BF) ||
      (unit >= 0x4D0 && unit <= 0x52F)) {
    return LowerOfPair(unit, true);
  }
  if (unit == 0x4C0) return 0x4CF;  // Ӏ
  if (unit >= 0x4C1 && unit <= 0x4CE) return LowerOfPair(unit, false);
  return unit;
}

std::u16string LowerCase(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& unit : lower) unit = LowerCase(unit);
  return lower;
}

// White space trimmed at both ends and each inner run made one space.
std::u16string CollapseWhiteSpace(std::u16string_view text) {
  std::u16string collapsed;
  bool spaceOwed = false;
  for (const char16_t unit : text) {
    if (IsWhiteSpace(unit)) {
      spaceOwed = !collapsed.empty();
    } else {
      if (spaceOwed) collapsed += u' ';
      spaceOwed = false;
      collapsed += unit;
    }
  }
  return collapsed;
}

// The text as the workbook stores it: through code page 1251, and with
// control characters, which XML cannot carry, as "?" as well.
std::u16string AsStored(std::u16string_view text) {
  std::u16string stored = platform::FilterCp1251(text);
  for (char16_t& unit : stored) {
    if (unit < 0x20) unit = u'?';
  }
  return stored;
}

bool IsForbiddenInSheetName(char16_t unit) {
  return std::u16string_view(u":\\/?*[]").find(unit) != std::u16string_view::npos || unit < 0x20 ||
         unit == 0x7F;
}

bool IsTrimmedFromSheetName(char16_t unit) { return unit == u'\'' || unit == u' '; }

void TrimEnd(std::u16string& text) {
  while (!text.empty() && IsTrimmedFromSheetName(text.back())) text.pop_back();
}

void TrimBothEnds(std::u16string& text) {
  TrimEnd(text);
  std::size_t start = 0;
  while (start < text.size() && IsTrimmedFromSheetName(text[start])) ++start;
  text.erase(0, start);
}

// At most `units` UTF-16 units of `text`, one fewer where the cut would part
// a surrogate pair, and no apostrophe or space left at the end. The code page
// leaves no pairs today; the cut stays whole should the workbook ever keep
// every character.
std::u16string CutTo(std::u16string_view text, std::size_t units) {
  if (text.size() > units) {
    if (units > 0 && platform::IsHighSurrogate(text[units - 1]) &&
        platform::IsLowSurrogate(text[units])) {
      --units;
    }
    text = text.substr(0, units);
  }
  std::u16string cut(text);
  TrimEnd(cut);
  return cut;
}

// The sheet name of a pupil as it would be without other sheets: the name
// with every rule of a worksheet name applied.
std::u16string SafeVariant(std::u16string_view name) {
  std::u16string safe = AsStored(CollapseWhiteSpace(name));
  for (char16_t& unit : safe) {
    if (IsForbiddenInSheetName(unit)) unit = kReplacement;
  }
  TrimBothEnds(safe);
  safe = CutTo(safe, kMaxSheetName);
  if (LowerCase(safe) == kReservedSheetName) safe += kReplacement;
  if (safe.empty()) safe = kFallbackSheetName;
  return safe;
}

std::u16string Utf16Digits(std::size_t number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string PupilKey(std::u16string_view name) { return LowerCase(CollapseWhiteSpace(name)); }

bool SamePupil(std::u16string_view a, std::u16string_view b) { return PupilKey(a) == PupilKey(b); }

std::optional<std::size_t> FindPupilSheet(std::u16string_view name,
                                          const std::vector<std::u16string>& sheetNames) {
  return PupilSheetIndex(sheetNames).Find(name);
}

std::u16string SheetNameFor(std::u16string_view name,
                            const std::vector<std::u16string>& existingSheetNames) {
  return PupilSheetIndex(existingSheetNames).NameForNewSheet(name);
}

PupilSheetIndex::PupilSheetIndex(const std::vector<std::u16string>& sheetNames) {
  firstWithKey_.reserve(sheetNames.size());
  takenNames_.reserve(sheetNames.size());
  for (const std::u16string& sheetName : sheetNames) Add(sheetName);
}

std::optional<std::size_t> PupilSheetIndex::Find(std::u16string_view name) const {
  // The name as the workbook stores it first: an earlier sheet of the
  // pupil however it was spelt then; else the sheet SheetNameFor made.
  for (const std::u16string& key :
       {PupilKey(AsStored(CollapseWhiteSpace(name))), PupilKey(SafeVariant(name))}) {
    if (const auto found = firstWithKey_.find(key); found != firstWithKey_.end()) {
      return found->second;
    }
  }
  return std::nullopt;
}

std::u16string PupilSheetIndex::NameForNewSheet(std::u16string_view name) const {
  const std::u16string safe = SafeVariant(name);
  std::u16string candidate = safe;
  for (std::size_t number = 2; takenNames_.count(LowerCase(candidate)) != 0; ++number) {
    const std::u16string suffix = u" (" + Utf16Digits(number) + u")";
    candidate = CutTo(safe, kMaxSheetName - suffix.size()) + suffix;
  }
  return candidate;
}

std::size_t PupilSheetIndex::Add(std::u16string_view sheetName) {
  firstWithKey_.try_emplace(PupilKey(sheetName), count_);
  takenNames_.insert(LowerCase(sheetName));
  return count_++;
}

}  // namespace results
