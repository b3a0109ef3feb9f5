#pragma once
// The program's icon on its window: the picture of resource 500, a paint
// bucket pouring onto a palette (drawn by tools/icon).

#include <cstdint>

namespace shell {

inline constexpr uint16_t kIconResource = 500;

// Gives the main window the program's icon; nothing when the program
// carries no such picture or it cannot be decoded.
void SetProgramIcon();

}  // namespace shell
