#pragma once
// A picture's pixels for a use outside the device, such as the display's
// own pointer: decoded from where the picture's texture would come from and
// drawn at the size the screen shows it at.

#include <optional>
#include <string>

// IMPicturePixels and PicturePixels, the numbered pictures' larger sets.
#include "engine/res/ResourceManager.h"

// A decoder's target that fills `out` with the image's own straight B, G,
// R, A rows (ImageDecoder.h); `out` must outlive the decoding.
IMImageTarget PixelsTarget(IMPicturePixels& out);

// Scales larger than this are refused: no screen needs them.
constexpr double kMaxPictureScale = 8.0;

// The picture `name`, found as LoadTexture finds it (a decimal resource
// number in the program, then in "Animations.dll"; otherwise a file path),
// at `scale` times its own size, each side rounded to whole pixels and at
// least one. A numbered picture of the program's own comes from its set
// made nearest above the scale, taken down (PicturePixels); only past the
// largest set, or for a picture with no larger sets, is it enlarged here.
// Nothing when the picture cannot be found or decoded, or the scale is not
// above 0 and at most kMaxPictureScale.
std::optional<IMPicturePixels> PicturePixelsAtScale(const std::u16string& name, double scale);
