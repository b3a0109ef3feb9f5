#pragma once
// The reward for a finished screen: a pale cloud with a short cartoon in
// its window and a spoken word of praise, one of five pairs chosen at
// random. The shell decides what happens when the cartoon ends.

#include <cstdint>
#include <functional>

#include "app/pieces/ScreenText.h"
#include "engine/gui/AnimationBase.h"
#include "engine/render/TheoraView.h"

namespace shell {

using Cartoon = IMAnimationBase<IMTheoraView>;

inline constexpr int kPraiseCount = 5;

// The pair k from a value of rand(): its low 15 bits r give
// floor(r * 5 / 32768), so each pair takes 6553 or 6554 of the 32768 values.
// (The C library here draws from 0 to 2^31 - 1, not to 32767; taken whole,
// the value would name a pair far beyond the fifth.)
int ChoosePraise(int randValue);

// The data of pair k, as the program carries them.
const char16_t* PraiseSoundName(int k);
const char16_t* PraiseCartoonName(int k);

struct RewardParts {
  IMDialogBase* container = nullptr;  // full screen, above the screens
  Cartoon* cartoon = nullptr;         // null when the cartoon cannot be shown
  Picture* cloud = nullptr;
};

// Builds the reward in `window` with the cloud's top-left at (x, y) and
// starts the word of praise of pair k. A cartoon whose data cannot be read
// is left out, and the cloud with it (one debug line says so); the word of
// praise still plays.
RewardParts BuildReward(IMDialogBase* window, int32_t x, int32_t y, int k);

// Plays the reward's cartoon once. When it ends, or breaks off because its
// stream turns out damaged, the cloud closes, then `finished` runs, and the
// cartoon closes last (closing it cuts whatever else listens for its end).
// Without a cartoon `finished` runs at once.
void PlayReward(const RewardParts& reward, std::function<void()> finished);

}  // namespace shell
