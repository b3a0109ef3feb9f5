#pragma once
// Where a texture is opaque: a large upright rectangle of texels whose
// alpha is whole. A quad drawn from inside it hides all it covers, so what
// lies under that part need not be drawn.

#include "engine/platform/device/raster/DrawSetup.h"
#include "engine/platform/geometry/Rect.h"

namespace platform::raster {

inline constexpr int32_t kOpaqueBlock = 8;

// The region (texel coordinates, cut to the texture) is looked at in
// blocks of kOpaqueBlock x kOpaqueBlock texels from its top left corner, the
// last ones cut at its edges; a block is opaque when all its texels have
// alpha 255. Returns the largest rectangle (by area) of opaque blocks, in
// texel coordinates; empty when there is none. Blocks keep the search to
// one quick pass over the texels: a screen's first frame looks through
// every texture it draws, and an exact search took several times as long
// as drawing the frame.
RECT LargestOpaqueRect(const TextureView& texture, const RECT& region);

}  // namespace platform::raster
