#pragma once
// What the small dialogs of the end screen share: the series' background
// stretched over the dialog and a one-pixel black frame along its edges,
// and a button of a skin family.

#include <array>
#include <cstdint>
#include <string>

#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/StateView.h"
#include "engine/render/TextureView.h"

namespace results {

using DialogPicture = IMStaticPictureBase<IMTextureView>;
using DialogButton = IMButtonBase<IMStateView>;

// "DefaultBackGround" over the whole of `dialog`, in its layer 0.
DialogPicture* AddDialogBackground(IMDialogBase* dialog);

// The frame lines, "EditBarKaretka" stretched along the left, top, bottom
// and right edges of `dialog`, in that order; created after the
// background, so they draw over it.
std::array<DialogPicture*, 4> AddDialogFrame(IMDialogBase* dialog);

// A button of the skin family `name` at (x, y): the normal picture also
// when disabled, name + "Nuv" under the mouse, name + "Klick" pressed.
DialogButton* AddDialogButton(IMDialogBase* dialog, int32_t x, int32_t y,
                              const std::u16string& name);

}  // namespace results
