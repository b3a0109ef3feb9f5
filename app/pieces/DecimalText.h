#pragma once
// Whole numbers as decimal text: the names of the program's numbered
// pictures and sounds, and numbers inside messages and statistics cells.
// It lives in a header of its own, with nothing to link, so that the
// results library, which the shell and the game are built on, can use it
// as well without depending on them.

#include <cstdint>
#include <string>

// The decimal digits of `n`, with a leading minus sign when it is negative:
// 215 gives u"215", -7 gives u"-7". The digits are ASCII whatever the
// locale, as resource names need.
inline std::u16string DecimalText(std::int64_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}
