/*
 * Keeps the last installed surface in a file-local pointer, not owned, and falls back to one
 * shared detached surface while that pointer is null.
 */
#include "engine/res/DrawSurface.h"

namespace {
IMDrawSurface* installedSurface = nullptr;

IMDrawSurface& DetachedSurface() {
  static IMDetachedDrawSurface surface;
  return surface;
}
}  // namespace

IMDrawSurface& CurrentDrawSurface() {
  return installedSurface ? *installedSurface : DetachedSurface();
}

void SetCurrentDrawSurface(IMDrawSurface* surface) { installedSurface = surface; }
