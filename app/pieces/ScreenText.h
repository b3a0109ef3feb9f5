#pragma once
// The pieces every screen of the shell is made of: labels in the series'
// dark blue, the common background, the skin buttons and the exit cross.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/gui/StaticPicture.h"
#include "engine/render/StateView.h"
#include "engine/render/TextView.h"
#include "engine/render/TextureView.h"

namespace shell {

using TextPicture = IMStaticPictureBase<IMTextView>;
using Picture = IMStaticPictureBase<IMTextureView>;
using Button = IMButtonBase<IMStateView>;

// Opaque dark blue, the colour of every text of the series' screens.
inline constexpr uint32_t kTextColour = 0xFF072134u;

// A label in layer 0 of `parent`. Its style is set while it is still empty
// (so the characters are rendered once, in that style), then the text; the
// control takes the extent of the rendered text and its top-left corner
// goes to (x, y).
TextPicture* AddText(IMDialogBase* parent, int32_t x, int32_t y, std::u16string_view text,
                     int32_t height, bool bold = false);
// The same, centred across `parent`: x = width / 2 - text width / 2, each
// half truncated.
TextPicture* AddCentredText(IMDialogBase* parent, int32_t y, std::u16string_view text,
                            int32_t height, bool bold = false);

// The series' background picture stretched over the whole of `parent`.
Picture* AddBackground(IMDialogBase* parent);

// A screen in layer 0 of `window`, on the background, headed by the
// resource's and the course's names, centred.
IMDialogBase* AddSeriesScreen(IMDialogBase* window);

// A button of the skin family `name`: the normal picture also when
// disabled, then name + "Nuv" under the mouse and name + "Klick" pressed.
Button* AddSkinButton(IMDialogBase* parent, int32_t x, int32_t y, const std::u16string& name);
// The red cross in the top-right corner: one picture in every state.
Button* AddExitButton(IMDialogBase* parent);

}  // namespace shell
