// The registry half of IMResourceManager and the engine's life cycle (the
// drawing half is Renderer.cpp, the characters CharacterTextures.cpp).
//
// Sections:
//   Life cycle                 StartEngine, StopEngine
//   Registry                   Entry, CpuAlphaAt, FindTexture, LoadTexture
//   Pictures for larger frames the sets made 2 to 4 times larger, PicturePixels
//   References                 AddTexture, AddRefTexture, ReleaseTexture

#include "engine/res/ResourceManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/platform/clock/CurrentClock.h"
#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/platform/resources/ResourceModule.h"
#include "engine/platform/resources/ResourceName.h"
#include "engine/platform/text/Utf.h"
#include "engine/res/PicturePixels.h"
#include "engine/res/SkinTable.h"

// Set before InitDevice runs and kept until StopEngine; StartEngine resets it to null when device
// creation fails, so a failed start leaves no engine installed.
IMResourceManager* engineInstance = nullptr;

IMResourceManager::IMResourceManager() = default;

// Unbinds texture stage 0 first, then drops the entries, names and quad buffer before the device,
// and the device before direct3D.
IMResourceManager::~IMResourceManager() {
  if (device) device->SetTexture(0, nullptr);
  textures.clear();
  textureNames.clear();
  quadBuffer.reset();
  device.reset();
  direct3D.reset();
}

// --- Life cycle ----------------------------------------------------------

void IMResourceManager::StartEngine(bool windowed) {
  // The unique_ptr owns the engine until every start-up step has succeeded. If anything throws
  // before the release below, the half-built engine is destroyed.
  auto engine = std::make_unique<IMResourceManager>();
  engineInstance = engine.get();
  engine->frameCount = 0;
  engine->startTime = platform::timeGetTime();
  // Without a sound device the program runs silently.
  engine->InitSound();
  try {
    // Both failures end in the catch below: a nonzero return is turned into a throw, and
    // InitDevice may also throw on its own. The catch clears engineInstance and rethrows, and the
    // unique_ptr then deletes the engine.
    if (engine->InitDevice(windowed, 800, 600, 75) != 0) {
      throw std::runtime_error("Не могу создать устройство Direct3D");
    }
  } catch (...) {
    engineInstance = nullptr;
    throw;
  }
  SetCurrentDrawSurface(engine.get());
  // Each skin keeps the reference of its registration until shut-down.
  for (const char16_t* name : kSkinNames) engine->AddNamedPicture(name);
  // From here on the engine is owned through engineInstance, and StopEngine deletes it.
  engine.release();
}

void IMResourceManager::StopEngine() {
  IMResourceManager* engine = engineInstance;
  if (!engine) return;
  // Gives back the reference each skin took in StartEngine. A skin that never registered yields
  // handleCount from FindTexture, and ReleaseTexture ignores that handle.
  for (const char16_t* name : kSkinNames) engine->ReleaseTextureByName(name);
  // Wide arithmetic and a guard for no time passed: the counter of a long
  // run overflows 32 bits within the hour, and 0 ms must not divide.
  const uint32_t elapsed = platform::timeGetTime() - engine->startTime;
  // Unsigned subtraction stays correct across one wrap of the millisecond clock. For example, 4500
  // frames over 60000 ms gives 4500 * 1000 / 60000 = 75.
  const uint64_t fps = elapsed == 0 ? 0 : uint64_t{engine->frameCount} * 1000 / elapsed;
  platform::OutputDebugStringW(u"FPS: " + platform::Utf8ToUtf16(std::to_string(fps)) + u"\n");
  SetCurrentDrawSurface(nullptr);
  // Cleared before the delete, so nothing reached during destruction finds a dying engine.
  engineInstance = nullptr;
  delete engine;
}

// --- Registry ------------------------------------------------------------

IMTextureEntry* IMResourceManager::Entry(uint32_t handle) {
  // textures.size() always equals handleCount, because TakeHandle appends one slot for each new
  // handle. A released slot holds null, so a freed handle also yields null.
  if (handle >= textures.size()) return nullptr;
  return textures[handle].get();
}

std::optional<uint8_t> IMResourceManager::CpuAlphaAt(uint32_t handle, int32_t x, int32_t y) {
  IMTextureEntry* entry = Entry(handle);
  if (!entry || x < 0 || y < 0) return std::nullopt;
  // A larger picture answers from its layout-sized alpha. Its imageRect right and bottom are the
  // layout width and height, so (x, y) indexes layoutAlpha row by row.
  if (!entry->layoutAlpha.empty()) {
    const int32_t width = entry->imageRect.right;
    if (x >= width || y >= entry->imageRect.bottom) return std::nullopt;
    return entry->layoutAlpha[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
  }
  // Texels made for a larger frame: the one at the layout pixel's centre.
  if (entry->texelsPerPixel != 1.0f) {
    // The texel under the layout pixel's centre. With 2 texels per pixel, x = 10 gives (10.5 * 2)
    // = 21; with 1.5, it gives 15.75, truncated to 15.
    x = static_cast<int32_t>((x + 0.5f) * entry->texelsPerPixel);
    y = static_cast<int32_t>((y + 0.5f) * entry->texelsPerPixel);
  }
  if (!entry->cpuPixels || x >= entry->textureWidth || y >= entry->textureHeight) {
    return std::nullopt;
  }
  // The copy holds four bytes per texel in B, G, R, A order, so offset 3 is the alpha.
  return entry
      ->cpuPixels[static_cast<size_t>(y) * entry->cpuPitch + static_cast<size_t>(x) * 4 + 3];
}

uint32_t IMResourceManager::FindTexture(const std::u16string& name) const {
  const auto it = textureNames.find(name);
  // handleCount is never a live handle, so it serves as "not found".
  return it == textureNames.end() ? handleCount : it->second;
}

// Freed handles are reused last-freed first. Otherwise a new null slot is appended and handleCount
// grows in step with it.
uint32_t IMResourceManager::TakeHandle() {
  if (!freeHandles.empty()) {
    const uint32_t handle = freeHandles.back();
    freeHandles.pop_back();
    return handle;
  }
  textures.emplace_back();
  return handleCount++;
}

uint32_t IMResourceManager::RegisterTexture(const std::u16string& name,
                                            std::shared_ptr<platform::Texture> texture,
                                            IMImageSize image, platform::Format format) {
  const uint32_t handle = TakeHandle();
  // Overwrites any earlier mapping of the name; the public callers check FindTexture first.
  textureNames[name] = handle;
  auto entry = std::make_unique<IMTextureEntry>();
  // The texture's own size, which may be rounded up beyond the image. imageRect keeps the decoded
  // image's size.
  entry->textureWidth = static_cast<int32_t>(texture->Width());
  entry->textureHeight = static_cast<int32_t>(texture->Height());
  entry->texture = std::move(texture);
  entry->imageRect = RECT{0, 0, image.width, image.height};
  entry->name = name;
  entry->refCount = 1;
  entry->format = format;
  textures[handle] = std::move(entry);
  // Called after the entry is stored, because MakeCpuCopy works from the handle.
  MakeCpuCopy(handle);
  return handle;
}

uint32_t IMResourceManager::RegisterDecoded(const std::u16string& name, const Decode& decode) {
  // Each pass retries the whole decode after evicting one other resident texture. It ends on
  // success, on failure, or when nothing is left to evict.
  for (;;) {
    std::shared_ptr<platform::Texture> texture;
    bool locked = false;
    // The decoder calls this with the image size once it knows it. It creates and locks the
    // texture, and `locked` records whether UnlockRect is owed.
    const IMImageTarget target = [&](int32_t width,
                                     int32_t height) -> std::optional<IMPixelDestination> {
      texture = CreateDeviceTexture(width, height, platform::Format::A8R8G8B8);
      platform::LockedRect rect;
      if (!texture || texture->LockRect(0, &rect) != platform::Result::Ok) return std::nullopt;
      locked = true;
      return IMPixelDestination{static_cast<uint8_t*>(rect.pBits), rect.Pitch};
    };
    try {
      const std::optional<IMImageSize> image = decode(target);
      if (locked) texture->UnlockRect(0);
      // A failed decode or a missing texture registers nothing. The texture, if any, is dropped as
      // it goes out of scope.
      if (!image || !texture) return handleCount;
      return RegisterTexture(name, std::move(texture), *image, platform::Format::A8R8G8B8);
    } catch (const std::bad_alloc&) {
      if (locked) texture->UnlockRect(0);
      texture.reset();
      if (!EvictOneOtherThan(name)) return handleCount;
    }
  }
}

uint32_t IMResourceManager::LoadTexture(const std::u16string& name) {
  const uint32_t existing = FindTexture(name);
  // A registered name is shared, taking one more reference instead of decoding again.
  if (existing != handleCount) return AddRefTexture(existing);
  if (const auto id = platform::ResourceNumber(name)) {
    if (const auto bytes = platform::FindNumberedResource(*id)) {
      // Larger sets are looked for only among the program's own numbered pictures. Those found
      // only in the animations module are always loaded at layout size.
      if (IsScaled()) {
        const uint32_t larger = LoadLargerPicture(name, *id, *bytes);
        if (larger != handleCount) return larger;
      }
      return RegisterDecoded(name,
                             [bytes](const IMImageTarget& t) { return DecodeImage(*bytes, t); });
    }
    // Pictures the program lacks may come with the animations module,
    // which is read for this one lookup and let go again.
    const auto module = platform::ResourceModule::LoadAnimations();
    if (!module) return handleCount;
    const auto bytes = module->Find(*id);
    if (!bytes) return handleCount;
    return RegisterDecoded(name,
                           [bytes](const IMImageTarget& t) { return DecodeImage(*bytes, t); });
  }
  // Not a number, so the name is taken as a file path. The capture by reference lasts long enough,
  // since RegisterDecoded calls the decoder before returning.
  return RegisterDecoded(name,
                         [&name](const IMImageTarget& t) { return DecodeImageFile(name, t); });
}

// --- Pictures for larger frames --------------------------------------------

namespace {

// Decodes into straight B, G, R, A rows of the image's own width.
std::optional<IMPicturePixels> DecodeToPixels(std::span<const uint8_t> bytes) {
  IMPicturePixels out;
  if (!DecodeImage(bytes, PixelsTarget(out))) return std::nullopt;
  return out;
}

// `from` taken to width x height by averaging the part of it each new
// pixel covers (weighted by alpha, so that transparent texels lend no
// colour to an edge). Only ever used to take a picture down.
IMPicturePixels Shrink(const IMPicturePixels& from, int32_t width, int32_t height) {
  // Fully transparent output pixels keep the zero bytes the vector starts with.
  IMPicturePixels out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  // Source pixels per output pixel. Taking 200 columns down to 150 gives a step of 1.333, so
  // output x = 1 covers 1.333 to 2.667: two thirds each of columns 1 and 2.
  const double stepX = static_cast<double>(from.width) / width;
  const double stepY = static_cast<double>(from.height) / height;
  for (int32_t y = 0; y < height; ++y) {
    const double top = y * stepY;
    const double bottom = top + stepY;
    for (int32_t x = 0; x < width; ++x) {
      const double left = x * stepX;
      const double right = left + stepX;
      double sum[4] = {0, 0, 0, 0};
      double area = 0;
      // Starts at the column or row holding the left or top edge, and stops at the far edge or the
      // source's end, which guards against floating error at the last pixel.
      for (auto sy = static_cast<int32_t>(top); sy < bottom && sy < from.height; ++sy) {
        const double h = std::min<double>(sy + 1, bottom) - std::max<double>(sy, top);
        for (auto sx = static_cast<int32_t>(left); sx < right && sx < from.width; ++sx) {
          const double w = (std::min<double>(sx + 1, right) - std::max<double>(sx, left)) * h;
          const uint8_t* p = &from.bgra[(static_cast<size_t>(sy) * from.width + sx) * 4];
          // Each texel's colour is weighted by its alpha times its covered area. The output alpha
          // is the plain area-weighted mean alpha.
          const double a = p[3] * w;
          sum[0] += p[0] * a;
          sum[1] += p[1] * a;
          sum[2] += p[2] * a;
          sum[3] += a;
          area += w;
        }
      }
      uint8_t* q = &out.bgra[(static_cast<size_t>(y) * width + x) * 4];
      if (sum[3] > 0) {
        for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(std::lround(sum[c] / sum[3]));
      }
      q[3] = area > 0 ? static_cast<uint8_t>(std::lround(sum[3] / area)) : 0;
    }
  }
  return out;
}

}  // namespace

int32_t LargerPictureScale(uint16_t id, float scale) {
  int32_t best = 1;
  for (int32_t set = 2; set <= kLargestPictureScale; ++set) {
    // Resource numbers are 16-bit. For id 60000, set 2 would be 80000, so the search stops and set
    // 1 is used.
    if (set * kScaledPictureNumberStep + int32_t{id} > 0xFFFF) break;
    if (!platform::FindNumberedResource(
            static_cast<uint16_t>(set * kScaledPictureNumberStep + id))) {
      continue;
    }
    best = set;
    // With only sets 2 and 4 made, a scale of 3 finds 2 (below 3, so the search goes on) and then
    // 4, and stops there. A scale of 5 also ends with 4.
    if (static_cast<float>(set) >= scale) break;
  }
  return best;
}

std::optional<IMPicturePixels> PicturePixels(uint16_t id, float scale) {
  const auto layoutBytes = platform::FindNumberedResource(id);
  // The negated test also rejects a NaN scale.
  if (!layoutBytes || !(scale > 0.0f)) return std::nullopt;
  const int32_t set = scale > 1.0f ? LargerPictureScale(id, scale) : 1;
  std::optional<IMPicturePixels> source;
  // A set above 1 is returned only when its resource was found, so the dereference below has data.
  if (set > 1) {
    source = DecodeToPixels(*platform::FindNumberedResource(
        static_cast<uint16_t>(set * kScaledPictureNumberStep + id)));
  }
  const std::optional<IMPicturePixels> layout = DecodeToPixels(*layoutBytes);
  if (!layout) return std::nullopt;
  // A larger set that fails to decode, or is not exactly `set` times the layout size, is replaced
  // by the layout picture.
  if (!source || source->width != layout->width * set || source->height != layout->height * set) {
    source = layout;
  }
  // Layout 100 x 40 at scale 1.5 gives 150 x 60. With set 2 (200 x 80) as the source, that size is
  // reached by Shrink.
  const auto width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(layout->width * scale)));
  const auto height =
      std::max<int32_t>(1, static_cast<int32_t>(std::lround(layout->height * scale)));
  if (width == source->width && height == source->height) return source;
  if (width > source->width || height > source->height) {
    // Larger than any picture made: the largest, which the caller may
    // stretch, rather than a blur of our own.
    return source;
  }
  return Shrink(*source, width, height);
}

std::u16string LargerSkinName(const std::u16string& name, int32_t set) {
  // Builds name + "_3x" for set 3. The decimal digits are ASCII, so widening each char is exact.
  std::u16string larger = name + u"_";
  for (const char c : std::to_string(set)) larger += static_cast<char16_t>(c);
  return larger + u"x";
}

// The same choice as LargerPictureScale, made over named data, which has no 16-bit number limit.
int32_t LargerSkinScale(const std::u16string& name, float scale) {
  int32_t best = 1;
  for (int32_t set = 2; set <= kLargestPictureScale; ++set) {
    if (!platform::FindNamedData(LargerSkinName(name, set))) continue;
    best = set;
    if (static_cast<float>(set) >= scale) break;
  }
  return best;
}

uint32_t IMResourceManager::LoadLargerPicture(const std::u16string& name, uint16_t id,
                                              std::span<const uint8_t> layoutBytes) {
  // The larger of the two scales, so the texture is at least as fine as the frame in both
  // directions.
  const int32_t set = LargerPictureScale(id, std::max(frameScaleX, frameScaleY));
  if (set <= 1) return handleCount;
  const auto largerBytes =
      platform::FindNumberedResource(static_cast<uint16_t>(set * kScaledPictureNumberStep + id));
  if (!largerBytes) return handleCount;
  return RegisterLarger(name, layoutBytes, *largerBytes, set);
}

uint32_t IMResourceManager::AddSkin(const std::u16string& name,
                                    std::span<const uint8_t> layoutBytes) {
  const uint32_t existing = FindTexture(name);
  if (existing != handleCount) return AddRefTexture(existing);
  if (IsScaled()) {
    const int32_t set = LargerSkinScale(name, std::max(frameScaleX, frameScaleY));
    // When there is no larger data, or RegisterLarger rejects it, the layout-size picture is
    // registered below.
    if (const auto largerBytes =
            set > 1 ? platform::FindNamedData(LargerSkinName(name, set)) : std::nullopt) {
      const uint32_t larger = RegisterLarger(name, layoutBytes, *largerBytes, set);
      if (larger != handleCount) return larger;
    }
  }
  return AddTexture(name, layoutBytes.data(), layoutBytes.size());
}

uint32_t IMResourceManager::AddNamedPicture(const std::u16string& name) {
  const auto bytes = platform::FindNamedData(name);
  return bytes ? AddSkin(name, *bytes) : handleCount;
}

uint32_t IMResourceManager::RegisterLarger(const std::u16string& name,
                                           std::span<const uint8_t> layoutBytes,
                                           std::span<const uint8_t> largerBytes, int32_t set) {
  // What is hit is decided on the layout's own picture, as on 800 x 600.
  const std::optional<IMPicturePixels> layout = DecodeToPixels(layoutBytes);
  if (!layout) return handleCount;
  // Only the larger picture's header is read here. With a 120 x 30 layout and set 3, it must be
  // exactly 360 x 90.
  const std::optional<IMImageSize> larger = ImageSize(largerBytes);
  // Not the same picture made larger: the layout's own serves instead.
  if (!larger || *larger != IMImageSize{layout->width * set, layout->height * set}) {
    return handleCount;
  }
  // No texture is made yet: textureWidth and textureHeight stay 0 and cpuPixels stays null, so
  // CpuAlphaAt answers from layoutAlpha.
  const uint32_t handle = TakeHandle();
  textureNames[name] = handle;
  auto entry = std::make_unique<IMTextureEntry>();
  entry->texelsPerPixel = static_cast<float>(set);
  entry->imageRect = RECT{0, 0, layout->width, layout->height};
  entry->layoutAlpha.resize(static_cast<size_t>(layout->width) * layout->height);
  for (size_t i = 0; i < entry->layoutAlpha.size(); ++i) {
    entry->layoutAlpha[i] = layout->bgra[i * 4 + 3];
  }
  entry->name = name;
  entry->refCount = 1;
  // A view of the bytes, not a copy; they must outlive the entry.
  entry->undecoded = largerBytes;
  textures[handle] = std::move(entry);
  return handle;
}

uint32_t IMResourceManager::AddTexture(const std::u16string& name, const void* data, size_t size) {
  const uint32_t existing = FindTexture(name);
  if (existing != handleCount) return AddRefTexture(existing);
  // A null pointer is taken as zero bytes, whatever `size` says.
  const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), data ? size : 0);
  return RegisterDecoded(name, [bytes](const IMImageTarget& t) { return DecodeImage(bytes, t); });
}

uint32_t IMResourceManager::AddRefTexture(uint32_t handle) {
  IMTextureEntry* entry = Entry(handle);
  if (!entry) return handleCount;
  // The count has no upper bound check; every call must be matched by a ReleaseTexture.
  ++entry->refCount;
  return handle;
}

void IMResourceManager::ReleaseTexture(uint32_t handle) {
  IMTextureEntry* entry = Entry(handle);
  if (!entry) return;
  // Releasing a free or unknown handle does nothing, because Entry returns null for it.
  if (--entry->refCount > 0) return;
  // The name is unmapped first so it can be registered again. The slot is then emptied and queued
  // for TakeHandle, so any handle still held may later name a different texture.
  textureNames.erase(entry->name);
  ReleaseDeviceTexture(handle);
  textures[handle].reset();
  freeHandles.push_back(handle);
}

void IMResourceManager::ReleaseTextureByName(const std::u16string& name) {
  ReleaseTexture(FindTexture(name));
}
