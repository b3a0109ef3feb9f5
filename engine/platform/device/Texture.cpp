/*
 * Reserves a texture's bytes from the backend's video-memory ledger, allocates its texels zeroed,
 * and gives the bytes back when the texture is destroyed. The texels sit in a shared_ptr, so a
 * snapshot and the texture can hold the same block. LockRect copies the block when another holder
 * exists and bumps the version, so Identity() and Version() together tell callers when texels may
 * have changed. Lock state is one flag, so LockRect and UnlockRect must alternate.
 */
#include "engine/platform/device/Texture.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

namespace {

// Zeroed texels from calloc, which takes large blocks from fresh pages that
// the system zeroes only when they are first touched.
std::shared_ptr<uint32_t[]> ZeroedTexels(size_t count) {
  auto* texels = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
  if (texels == nullptr) throw std::bad_alloc();
  // The deleter calls free to match calloc; the default shared_ptr<T[]> deleter would use
  // delete[], which must not be used on calloc memory.
  return std::shared_ptr<uint32_t[]>(texels, [](uint32_t* p) { std::free(p); });
}

uint64_t NextIdentity() {
  static std::atomic<uint64_t> next{1};
  // Starts at 1, and the atomic post-increment gives each call a distinct value even when textures
  // are made on several threads.
  return next++;
}

}  // namespace

std::shared_ptr<Texture> Texture::Create(uint32_t width, uint32_t height, Format format,
                                         std::shared_ptr<VideoMemory> memory,
                                         uint64_t deviceSerial) {
  // Widened before multiplying so two uint32_t sizes cannot wrap; e.g. 4096 x 4096 gives
  // 67,108,864 bytes.
  const uint64_t bytes = uint64_t{width} * height * 4;
  // The budget is asked first, so a refusal returns null before any texels are allocated.
  if (!memory->Reserve(bytes)) return nullptr;
  try {
    // The texel count times 4 bytes equals what Bytes() gives the destructor, so what is reserved
    // here and released there match.
    auto texels = ZeroedTexels(size_t{width} * height);
    return std::make_shared<Texture>(Key{}, width, height, format, std::move(memory), deviceSerial,
                                     std::move(texels));
  } catch (const std::bad_alloc&) {
    // The texture never existed, so its destructor will not give the bytes
    // back.
    memory->Release(bytes);
    return nullptr;
  }
}

Texture::Texture(Key, uint32_t width, uint32_t height, Format format,
                 std::shared_ptr<VideoMemory> memory, uint64_t deviceSerial,
                 std::shared_ptr<uint32_t[]> texels)
    : width(width),
      height(height),
      format(format),
      memory(std::move(memory)),
      deviceSerial(deviceSerial),
      texels(std::move(texels)),
      identity(NextIdentity()) {}

// The ledger is held by the texture's own shared_ptr, so it is still alive here even if the
// backend has gone.
Texture::~Texture() { memory->Release(Bytes()); }

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const {
  if (level != 0) return Result::InvalidCall;
  *desc = SurfaceDesc{format, width, height};
  return Result::Ok;
}

Result Texture::LockRect(uint32_t level, LockedRect* rect) {
  if (level != 0 || locked) return Result::InvalidCall;
  // A count above 1 means another holder, such as a snapshot, shares the block; copying before
  // handing out the pointer keeps what it sees unchanged. With no other holder the texels are
  // written in place.
  if (texels.use_count() > 1) {
    // Someone holds a snapshot: write to a copy of our own.
    const size_t count = size_t{width} * height;
    std::shared_ptr<uint32_t[]> own(static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t))),
                                    [](uint32_t* p) { std::free(p); });
    // Thrown before locked or version change, so the texture is left unlocked and unchanged.
    if (!own) throw std::bad_alloc();
    std::memcpy(own.get(), texels.get(), count * sizeof(uint32_t));
    texels = std::move(own);
  }
  locked = true;
  // Counted at lock, not at unlock, so the version already differs while the texels are being
  // written.
  ++version;
  // Rows are packed, width texels of 4 bytes each; e.g. a 256-wide texture has a pitch of 1024.
  rect->Pitch = static_cast<int32_t>(width * 4);
  rect->pBits = texels.get();
  return Result::Ok;
}

std::shared_ptr<const uint32_t[]> Texture::SnapshotTexels() const {
  if (locked) return nullptr;
  return texels;
}

Result Texture::UnlockRect(uint32_t level) {
  if (level != 0 || !locked) return Result::InvalidCall;
  locked = false;
  return Result::Ok;
}

}  // namespace platform
