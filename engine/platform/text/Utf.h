#pragma once

#include <string>
#include <string_view>

namespace platform {

// Conversions between the engine's UTF-16 text (char16_t, the same unit as
// Xerces-C's XMLCh) and the UTF-8 that Linux file names, terminals and most
// libraries use. Neither ever fails: whatever cannot be decoded becomes
// U+FFFD, and neither reads outside the input.

// A surrogate that is not part of a high-low pair becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Ill-formed UTF-8 (stray continuation bytes, truncated or overlong
// sequences, encoded surrogates, values above U+10FFFF, bytes C0, C1 and
// F5-FF) becomes U+FFFD, one for each maximal ill-formed subpart, as Unicode
// recommends: "\xE2\x82" is one U+FFFD, "\xC0\x80" is two.
std::u16string Utf8ToUtf16(std::string_view text);

// A character outside the basic plane takes two UTF-16 units, a high and
// then a low surrogate; neither half is a character on its own.
constexpr bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The character a high and a low surrogate encode together.
constexpr char32_t CombineSurrogates(char16_t high, char16_t low) {
  return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}
// Appends a character as one unit, or as a surrogate pair above U+FFFF.
void AppendUtf16(std::u16string& out, char32_t cp);

}  // namespace platform
