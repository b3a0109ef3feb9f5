// The renderer half of IMResourceManager: the device, the device side of
// every texture, and drawing.
//
//   Device creation and loss ..... InitDevice, CheckDeviceLost, RestoreDevice
//   Texture residency ............ CreateDeviceTexture, MakeCpuCopy,
//                                  RecreateTexture, DecodeLarger,
//                                  ReleaseDeviceTexture
//   Pixel access ................. CreateBlankTexture, GetTexturePitch,
//                                  UpdateTexture
//   Drawing ...................... DrawTexture and the frame protocol
//
// Every caller draws in layout pixels: the 800 x 600 screen the whole
// program is laid out on. The device's frame is that screen at the
// display's scale (1440 x 1080 on a 1920 x 1080 screen), and the mapping
// between the two is kept here alone: vertices, viewports and clears are
// scaled on their way to the device, and nothing above this file knows
// the frame's real size.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/platform/debug/DebugOutput.h"
#include "engine/platform/window/Window.h"
#include "engine/res/ResourceManager.h"

using platform::Format;
using platform::Result;

namespace {

constexpr uint32_t kQuadBytes = 4 * platform::kTransformedVertexStride;

// The first device pixel at or after the layout coordinate `layout`,
// worked out in the very arithmetic a vertex there gets, so that a
// viewport edge and a quad edge at the same place agree on every pixel.
int32_t DeviceEdge(int32_t layout, float scale) {
  return static_cast<int32_t>(std::ceil(double{static_cast<float>(layout) * scale - 0.5f}));
}

int32_t NextPowerOfTwo(int32_t size) {
  int32_t p = 1;
  while (p < size) p *= 2;
  return p;
}

}  // namespace

// --- Device creation and loss ------------------------------------------

int IMResourceManager::InitDevice(bool newWindowed, int32_t width, int32_t height,
                                  int32_t newRefreshRate) {
  if (!direct3D) {
    direct3D = platform::Direct3D::Create();
    if (!direct3D) throw std::runtime_error("Can't init Direct3D");
  }
  platform::DisplayMode mode;
  if (direct3D->GetAdapterDisplayMode(0, &mode) != Result::Ok) {
    throw std::runtime_error("Can't init DisplayMode");
  }
  platform::PresentParameters params;
  params.BackBufferFormat = Format::A8R8G8B8;
  params.BackBufferCount = 3;
  params.Windowed = newWindowed;
  params.PresentationInterval = 0;
  const RECT client = platform::GetClientRect();
  if (newWindowed) {
    layoutWidth = client.right - client.left;
    layoutHeight = client.bottom - client.top;
  } else {
    layoutWidth = width;
    layoutHeight = height;
    params.FullScreenRefreshRate = static_cast<uint32_t>(newRefreshRate);
    refreshRate = newRefreshRate;
  }
  // The frame is as large as the window shows the layout, when the window
  // shows the layout's own size of client area; otherwise it is stretched.
  const RECT frame = platform::GetFrameRect();
  const bool windowFits =
      client.right - client.left == layoutWidth && client.bottom - client.top == layoutHeight;
  const int32_t frameWidth = frame.right - frame.left;
  const int32_t frameHeight = frame.bottom - frame.top;
  constexpr auto kLargest = static_cast<int32_t>(platform::Device::kMaxBackBufferSize);
  const bool frameUsable = windowFits && frameWidth >= layoutWidth && frameHeight >= layoutHeight &&
                           frameWidth <= kLargest && frameHeight <= kLargest;
  params.BackBufferWidth = static_cast<uint32_t>(frameUsable ? frameWidth : layoutWidth);
  params.BackBufferHeight = static_cast<uint32_t>(frameUsable ? frameHeight : layoutHeight);
  windowed = newWindowed;
  backBufferWidth = static_cast<int32_t>(params.BackBufferWidth);
  backBufferHeight = static_cast<int32_t>(params.BackBufferHeight);
  frameScaleX = layoutWidth > 0 ? static_cast<float>(backBufferWidth) / layoutWidth : 1.0f;
  frameScaleY = layoutHeight > 0 ? static_cast<float>(backBufferHeight) / layoutHeight : 1.0f;
  layoutViewport = IMViewport{
      0, 0, static_cast<uint32_t>(layoutWidth), static_cast<uint32_t>(layoutHeight), 0.0f, 1.0f};

  quadBuffer.reset();
  device.reset();
  if (direct3D->CreateDevice(0, params, &device) != Result::Ok || !device) {
    device.reset();
    return 1;
  }
  if (device->CreateVertexBuffer(kQuadBytes, platform::kFvfTransformedDiffuseTex1, &quadBuffer) !=
      Result::Ok) {
    quadBuffer.reset();
  }
  deviceLost = false;
  return 0;
}

bool IMResourceManager::CheckDeviceLost() {
  if (deviceLost) return true;
  if (!device || device->TestCooperativeLevel() != Result::Ok) deviceLost = true;
  return deviceLost;
}

bool IMResourceManager::RestoreDevice() {
  for (uint32_t h = 0; h < textures.size(); ++h) {
    if (textures[h] && textures[h]->texture) ReleaseDeviceTexture(h);
  }
  if (deviceLost) {
    // The device is always made anew, never reset.
    deviceLost = InitDevice(windowed, layoutWidth, layoutHeight, refreshRate) != 0;
  }
  return !deviceLost;
}

// --- Texture residency -------------------------------------------------

std::shared_ptr<platform::Texture> IMResourceManager::CreateDeviceTexture(int32_t width,
                                                                          int32_t height,
                                                                          Format format) {
  if (!device) return nullptr;
  std::shared_ptr<platform::Texture> texture;
  const Result result =
      device->CreateTexture(static_cast<uint32_t>(NextPowerOfTwo(width)),
                            static_cast<uint32_t>(NextPowerOfTwo(height)), format, &texture);
  if (result == Result::OutOfVideoMemory) throw std::bad_alloc();
  if (result != Result::Ok) return nullptr;
  return texture;
}

void IMResourceManager::MakeCpuCopy(uint32_t handle) {
  IMTextureEntry* entry = Entry(handle);
  if (!entry || !entry->texture) return;
  const std::shared_ptr<const uint32_t[]> texels = entry->texture->SnapshotTexels();
  if (!texels) return;
  entry->cpuPixels =
      std::shared_ptr<const uint8_t[]>(texels, reinterpret_cast<const uint8_t*>(texels.get()));
  entry->cpuPitch = static_cast<int32_t>(entry->texture->PitchTexels() * 4);
}

void IMResourceManager::RecreateTexture(uint32_t handle) {
  IMTextureEntry* entry = Entry(handle);
  if (entry && !entry->texture && !entry->undecoded.empty()) {
    DecodeLarger(*entry);
    if (entry->texture) MakeCpuCopy(handle);
    return;
  }
  if (!entry || !entry->cpuPixels || entry->texture) return;
  for (;;) {
    try {
      auto texture = CreateDeviceTexture(entry->textureWidth, entry->textureHeight, entry->format);
      if (!texture) return;
      platform::LockedRect locked;
      if (texture->LockRect(0, &locked) != Result::Ok) return;
      const size_t rowBytes = static_cast<size_t>(std::min(locked.Pitch, entry->cpuPitch));
      for (int32_t y = 0; y < entry->textureHeight; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch,
                    entry->cpuPixels.get() + static_cast<ptrdiff_t>(y) * entry->cpuPitch, rowBytes);
      }
      texture->UnlockRect(0);
      entry->texture = std::move(texture);
      return;
    } catch (const std::bad_alloc&) {
      if (!EvictOneOtherThan(entry->name)) return;
    }
  }
}

void IMResourceManager::DecodeLarger(IMTextureEntry& entry) {
  const IMImageSize expected{entry.imageRect.right * static_cast<int32_t>(entry.texelsPerPixel),
                             entry.imageRect.bottom * static_cast<int32_t>(entry.texelsPerPixel)};
  for (;;) {
    std::shared_ptr<platform::Texture> texture;
    bool locked = false;
    const IMImageTarget target = [&](int32_t width,
                                     int32_t height) -> std::optional<IMPixelDestination> {
      // The header was read when the picture was registered; bytes that say
      // otherwise now are not decoded into a texture of the wrong size.
      if (IMImageSize{width, height} != expected) return std::nullopt;
      texture = CreateDeviceTexture(width, height, Format::A8R8G8B8);
      platform::LockedRect rect;
      if (!texture || texture->LockRect(0, &rect) != Result::Ok) return std::nullopt;
      locked = true;
      return IMPixelDestination{static_cast<uint8_t*>(rect.pBits), rect.Pitch};
    };
    try {
      const std::optional<IMImageSize> image = DecodeImage(entry.undecoded, target);
      if (locked) texture->UnlockRect(0);
      if (!image || !texture) {
        platform::OutputDebugStringW(u"The larger picture " + entry.name + u" does not decode\n");
        // Bytes that do not decode are not tried again at every frame; a
        // device that made no texture (lost, say) is asked again later.
        if (texture) entry.undecoded = {};
        return;
      }
      entry.textureWidth = static_cast<int32_t>(texture->Width());
      entry.textureHeight = static_cast<int32_t>(texture->Height());
      entry.texture = std::move(texture);
      // From now on an evicted texture comes back from its copy.
      entry.undecoded = {};
      return;
    } catch (const std::bad_alloc&) {
      if (locked) texture->UnlockRect(0);
      texture.reset();
      if (!EvictOneOtherThan(entry.name)) return;
    }
  }
}

void IMResourceManager::ReleaseDeviceTexture(uint32_t handle) {
  IMTextureEntry* entry = Entry(handle);
  if (!entry || !entry->texture) return;
  // The device keeps the texture bound to stage 0 alive; unbind it so that
  // its video memory really comes back.
  if (device) device->SetTexture(0, nullptr);
  entry->texture.reset();
}

bool IMResourceManager::EvictOneOtherThan(const std::u16string& keep) {
  for (uint32_t h = 0; h < textures.size(); ++h) {
    IMTextureEntry* entry = textures[h].get();
    if (entry && entry->texture && entry->name != keep) {
      ReleaseDeviceTexture(h);
      return true;
    }
  }
  return false;
}

// --- Pixel access ------------------------------------------------------

uint32_t IMResourceManager::CreateBlankTexture(const std::u16string& name, int32_t width,
                                               int32_t height, Format format) {
  const uint32_t existing = FindTexture(name);
  if (existing != handleCount) return AddRefTexture(existing);
  for (;;) {
    try {
      auto texture = CreateDeviceTexture(width, height, format);
      if (!texture) return handleCount;
      platform::LockedRect locked;
      if (texture->LockRect(0, &locked) == Result::Ok) {
        std::memset(locked.pBits, 0, static_cast<size_t>(locked.Pitch) * height);
        texture->UnlockRect(0);
      }
      return RegisterTexture(name, std::move(texture), IMImageSize{width, height}, format);
    } catch (const std::bad_alloc&) {
      if (!EvictOneOtherThan(name)) return handleCount;
    }
  }
}

int32_t IMResourceManager::GetTexturePitch(uint32_t handle) {
  RecreateTexture(handle);
  IMTextureEntry* entry = Entry(handle);
  if (!entry || !entry->texture) return 0;
  platform::LockedRect locked;
  if (entry->texture->LockRect(0, &locked) != Result::Ok) return 0;
  entry->texture->UnlockRect(0);
  return locked.Pitch;
}

void IMResourceManager::UpdateTexture(uint32_t handle, IMTextureWriter writer) {
  if (writer.empty()) throw boost::bad_function_call();
  RecreateTexture(handle);
  IMTextureEntry* entry = Entry(handle);
  if (!entry || !entry->texture || entry->texture->IsLocked()) {
    platform::OutputDebugStringW(u"UpdateTexture: the texture cannot be locked");
    return;
  }
  // The system-memory copy follows what is written, or a lost device would
  // bring back the texels of before (a video's first, black frame). The old
  // copy goes before the lock, so that the texture need not copy its texels
  // away from it; a lock that fails all the same leaves the texels as the
  // copy was.
  entry->cpuPixels.reset();
  platform::LockedRect locked;
  if (entry->texture->LockRect(0, &locked) != Result::Ok) {
    MakeCpuCopy(handle);
    platform::OutputDebugStringW(u"UpdateTexture: the texture cannot be locked");
    return;
  }
  writer(static_cast<uint8_t*>(locked.pBits), locked.Pitch, entry->imageRect.bottom);
  entry->texture->UnlockRect(0);
  MakeCpuCopy(handle);
}

// --- Drawing -----------------------------------------------------------

void IMResourceManager::SetQuadStates(float texelsPerPixel) {
  using platform::RenderState;
  using platform::SamplerState;
  using platform::TextureStageState;
  device->SetRenderState(RenderState::AlphaTestEnable, false);
  device->SetRenderState(RenderState::SeparateAlphaBlendEnable, false);
  device->SetRenderState(RenderState::BlendOp, platform::BlendOp::Add);
  device->SetRenderState(RenderState::ColorWriteEnable, 0xFu);
  device->SetRenderState(RenderState::ShadeMode, platform::Shade::Gouraud);
  device->SetRenderState(RenderState::FogEnable, false);
  device->SetRenderState(RenderState::ZWriteEnable, false);
  device->SetRenderState(RenderState::FillMode, platform::Fill::Solid);
  device->SetRenderState(RenderState::CullMode, platform::Cull::CounterClockwise);
  device->SetRenderState(RenderState::AlphaBlendEnable, true);
  device->SetRenderState(RenderState::SrcBlend, platform::Blend::SrcAlpha);
  device->SetRenderState(RenderState::DestBlend, platform::Blend::InvSrcAlpha);
  device->SetTextureStageState(0, TextureStageState::ColorOp, platform::TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::ColorArg1, platform::TextureArg::Texture);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, platform::TextureArg::Diffuse);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, platform::TextureOp::Modulate);
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, platform::TextureArg::Texture);
  device->SetTextureStageState(0, TextureStageState::AlphaArg2, platform::TextureArg::Diffuse);
  if (!IsScaled()) {
    device->SetSamplerState(0, SamplerState::MinFilter, platform::Filter::Linear);
    device->SetSamplerState(0, SamplerState::MagFilter, platform::Filter::Point);
    return;
  }
  // On a larger frame, texels made for exactly its scale (characters) fall
  // one to a pixel and are taken as they are, sharp; anything else is
  // filtered: a layout picture blended up smoothly rather than in blocks,
  // a larger picture taken down.
  const platform::Filter filter = texelsPerPixel == frameScaleX && texelsPerPixel == frameScaleY
                                      ? platform::Filter::Point
                                      : platform::Filter::Linear;
  device->SetSamplerState(0, SamplerState::MinFilter, filter);
  device->SetSamplerState(0, SamplerState::MagFilter, filter);
}

long IMResourceManager::DrawTexture(uint32_t handle, const RECT& dest, const RECT* sourceRect,
                                    uint32_t colour, float angle) {
  RecreateTexture(handle);
  IMTextureEntry* entry = Entry(handle);
  if (!entry || !entry->texture || !device || !quadBuffer) return 0;
  const RECT source = sourceRect ? *sourceRect : entry->imageRect;
  if (!(dest.left < dest.right && dest.top < dest.bottom)) return 0;
  SetQuadStates(entry->texelsPerPixel);

  // Texel edges map onto pixel edges once positions move half a pixel up
  // and left, so a 1:1 draw reproduces the picture exactly. The source is
  // in layout pixels; a texture of more texels per pixel is read as so
  // much smaller.
  const float texW = static_cast<float>(entry->textureWidth) / entry->texelsPerPixel;
  const float texH = static_cast<float>(entry->textureHeight) / entry->texelsPerPixel;
  const float u0 = static_cast<float>(source.left) / texW;
  const float u1 = static_cast<float>(source.right) / texW;
  const float v0 = static_cast<float>(source.top) / texH;
  const float v1 = static_cast<float>(source.bottom) / texH;
  struct Corner {
    float x, y, u, v;
  } corners[4] = {
      {static_cast<float>(dest.left), static_cast<float>(dest.top), u0, v0},
      {static_cast<float>(dest.right), static_cast<float>(dest.top), u1, v0},
      {static_cast<float>(dest.right), static_cast<float>(dest.bottom), u1, v1},
      {static_cast<float>(dest.left), static_cast<float>(dest.bottom), u0, v1},
  };
  if (angle != 0.0f) {
    // A turned rectangle keeps its distances, so every corner keeps the
    // texture coordinates of its unturned self, source origin included.
    const float cx = static_cast<float>(dest.left + dest.right) * 0.5f;
    const float cy = static_cast<float>(dest.top + dest.bottom) * 0.5f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (Corner& corner : corners) {
      const float dx = corner.x - cx;
      const float dy = corner.y - cy;
      corner.x = cx + dx * c - dy * s;
      corner.y = cy + dx * s + dy * c;
    }
  }
  void* bytes = nullptr;
  if (quadBuffer->Lock(0, kQuadBytes, &bytes) != Result::Ok) return 0;
  auto* vertices = static_cast<platform::TransformedVertex*>(bytes);
  for (int i = 0; i < 4; ++i) {
    vertices[i] = platform::TransformedVertex{
        (static_cast<float>(drawOriginX) + corners[i].x) * frameScaleX - 0.5f,
        (static_cast<float>(drawOriginY) + corners[i].y) * frameScaleY - 0.5f,
        0.0f,
        1.0f,
        colour,
        corners[i].u,
        corners[i].v};
  }
  quadBuffer->Unlock();
  device->SetFVF(platform::kFvfTransformedDiffuseTex1);
  device->SetStreamSource(0, quadBuffer, 0, platform::kTransformedVertexStride);
  device->SetTexture(0, entry->texture);
  device->DrawPrimitive(platform::PrimitiveType::TriangleFan, 0, 2);
  ++drawCount;
  return 0;
}

IMViewport IMResourceManager::GetViewport() const {
  if (!device)
    return IMViewport{
        0, 0, static_cast<uint32_t>(layoutWidth), static_cast<uint32_t>(layoutHeight), 0.0f, 1.0f};
  return layoutViewport;
}

void IMResourceManager::SetViewport(const IMViewport& v) {
  if (!device) return;
  // Checked in layout pixels, as the device would check it in its own.
  const auto w = static_cast<uint32_t>(layoutWidth);
  const auto h = static_cast<uint32_t>(layoutHeight);
  if (v.X > w || v.Width > w - v.X || v.Y > h || v.Height > h - v.Y) return;
  const auto x = static_cast<int32_t>(v.X);
  const auto y = static_cast<int32_t>(v.Y);
  const int32_t left = DeviceEdge(x, frameScaleX);
  const int32_t top = DeviceEdge(y, frameScaleY);
  const int32_t right =
      std::min(DeviceEdge(x + static_cast<int32_t>(v.Width), frameScaleX), backBufferWidth);
  const int32_t bottom =
      std::min(DeviceEdge(y + static_cast<int32_t>(v.Height), frameScaleY), backBufferHeight);
  const IMViewport scaled{static_cast<uint32_t>(std::max(left, 0)),
                          static_cast<uint32_t>(std::max(top, 0)),
                          static_cast<uint32_t>(std::max(right - std::max(left, 0), 0)),
                          static_cast<uint32_t>(std::max(bottom - std::max(top, 0), 0)),
                          v.MinZ,
                          v.MaxZ};
  if (device->SetViewport(scaled) == Result::Ok) layoutViewport = v;
}

RECT IMResourceManager::ScreenRect() const {
  if (layoutWidth <= 0 || layoutHeight <= 0) {
    return RECT{0, 0, IMDetachedDrawSurface::kScreenWidth, IMDetachedDrawSurface::kScreenHeight};
  }
  return RECT{0, 0, layoutWidth, layoutHeight};
}

void IMResourceManager::Clear(uint32_t argb) {
  if (device) device->Clear(argb);
}

void IMResourceManager::BeginScene() {
  if (device) device->BeginScene();
}

void IMResourceManager::EndScene() {
  if (device) device->EndScene();
}

void IMResourceManager::Present() {
  if (device) device->Present();
}
