#pragma once
// The end of an instruction, after the exercise's own part: a short closing
// speech asking for the space bar, a keyboard and a mouse over the
// instruction, and the keyboard's space bar flashing yellow until the
// container goes. The Space key that then closes the container is the
// shell's (IMApp<T>::EndInstruction).

#include <cstdint>
#include <memory>

#include "engine/gui/MainWindow.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/TextureView.h"

namespace shell {

inline constexpr int32_t kInstructionEndLayer = 1000;  // above the instruction's body
inline constexpr uint32_t kSpaceBarBlinkMs = 500;

// Plays the closing speech (stopped when `container` closes), lays the
// keyboard, the mouse and the space-bar highlight out in `container` and
// starts the highlight's blink. Returns the highlight.
IMStaticPictureBase<IMTextureView>* ShowInstructionEnd(IMWindow* window, IMDialogBase* container);

// The blink's timer slot: removes `timer`, shows the highlight if it was
// hidden and hides it otherwise, and arms the next turn, whose timer it
// keeps in `armed` so that the container's closing can remove it.
long BlinkSpaceBar(IMWindow* window, uint32_t timer, IMStaticPictureBase<IMTextureView>* highlight,
                   IMDialogBase* container, const std::shared_ptr<uint32_t>& armed);

}  // namespace shell
