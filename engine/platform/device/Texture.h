#pragma once
// A texture of the device: one level of power-of-two width and height,
// 32 bits per texel (A8R8G8B8 or X8R8G8B8), kept in memory the device's
// backend counts as video memory. Made by Device::CreateTexture and shared:
// the device holds a reference while the texture is bound to stage 0, so a
// bound texture keeps its bytes until it is unbound or replaced.
//
// New texels are zero bytes (transparent black). They are asked of the
// system already zeroed, so that rows nobody writes (the padding of a
// power-of-two texture below its image) take no memory.
//
// The texels can be shared as a read-only snapshot (SnapshotTexels): the
// engine keeps one of every texture as its system-memory copy. Writing
// (LockRect) while a snapshot is held first gives the texture texels of
// its own, so the snapshot never changes and costs nothing until then.

#include <cstdint>
#include <memory>

#include "engine/platform/device/DeviceTypes.h"
#include "engine/platform/device/VideoMemory.h"

namespace platform {

class Texture {
  struct Key {};  // only the device makes textures

 public:
  static constexpr uint32_t kMaxSize = 4096;

  // Reserves the bytes from `memory` and allocates the texels. Returns null
  // when the budget refuses them or the allocation fails.
  static std::shared_ptr<Texture> Create(uint32_t width, uint32_t height, Format format,
                                         std::shared_ptr<VideoMemory> memory,
                                         uint64_t deviceSerial);
  Texture(Key, uint32_t width, uint32_t height, Format format, std::shared_ptr<VideoMemory> memory,
          uint64_t deviceSerial, std::shared_ptr<uint32_t[]> texels);
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  uint32_t Width() const { return width; }
  uint32_t Height() const { return height; }
  Format GetFormat() const { return format; }
  // Only level 0 exists.
  uint32_t LevelCount() const { return 1; }
  // Bytes this texture takes from the video-memory budget.
  uint64_t Bytes() const { return uint64_t{width} * height * 4; }

  // Level 0: Ok and its format and size. Any other level: InvalidCall.
  Result GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
  // Level 0 while not locked: Ok, the first texel and the pitch in bytes;
  // the texels may be read and written until UnlockRect. Already locked or
  // another level: InvalidCall. The lock works while the device is lost.
  // Throws std::bad_alloc when a snapshot is held and there is no memory
  // for the texture's own texels.
  Result LockRect(uint32_t level, LockedRect* locked);
  // Level 0 while locked: Ok. Otherwise InvalidCall.
  Result UnlockRect(uint32_t level);
  bool IsLocked() const { return locked; }

  // For the rasteriser: texels row after row, PitchTexels() apart.
  const uint32_t* Texels() const { return texels.get(); }
  // The texels as they are now, kept unchanged for as long as the caller
  // holds them, after the texture itself is gone too; PitchTexels() x
  // Height() texels. Not while locked: the texels may be changing (null).
  std::shared_ptr<const uint32_t[]> SnapshotTexels() const;
  uint32_t PitchTexels() const { return width; }
  // The device that made this texture; no other device draws it.
  uint64_t DeviceSerial() const { return deviceSerial; }
  // Which texture this is among all made in the process, and how many
  // times it has been locked: the same pair means the same texels.
  uint64_t Identity() const { return identity; }
  uint64_t Version() const { return version; }

 private:
  uint32_t width;
  uint32_t height;
  Format format;
  std::shared_ptr<VideoMemory> memory;
  uint64_t deviceSerial;
  std::shared_ptr<uint32_t[]> texels;
  uint64_t identity;
  uint64_t version = 0;
  bool locked = false;
};

}  // namespace platform
