// Device, the software device: the calls record a frame's ops, and the
// present draws only what differs from the frame before.
//
// Sections:
//   Helpers           serials, a fan's bounds, damage, when two ops are alike
//   Recording         SetTexture, SetFVF, SetViewport, Clear, Begin/EndScene,
//                     DrawPrimitive (the calls of a frame, each checked)
//   Comparing         SameOp, StartsAfresh: what differs from the last frame
//   Drawing           Execute; what opaque pictures hide (OpaqueTexelsOf,
//                     OpaqueCoverOf, ExecuteUncovered)
//   The frame         Flush (the damage drawn again), Present

#include "engine/platform/device/Device.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/platform/device/raster/OpaqueTexels.h"
#include "engine/platform/device/raster/TriangleRasteriser.h"

namespace platform {

namespace {

uint64_t NextSerial() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

bool IsFinite(const TransformedVertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Every pixel the fan may cover (both rasterisers cover only pixels whose
// centres lie within the vertices' extent), within `clip`.
RECT FanBounds(const std::vector<TransformedVertex>& fan, const RECT& clip) {
  double minX = fan[0].x;
  double maxX = fan[0].x;
  double minY = fan[0].y;
  double maxY = fan[0].y;
  for (const TransformedVertex& v : fan) {
    minX = std::min(minX, double{v.x});
    maxX = std::max(maxX, double{v.x});
    minY = std::min(minY, double{v.y});
    maxY = std::max(maxY, double{v.y});
  }
  auto limit = [](double value, int32_t low, int32_t high) {
    return static_cast<int32_t>(
        std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
  };
  return IntersectRect(RECT{limit(std::floor(minX), clip.left, clip.right),
                            limit(std::floor(minY), clip.top, clip.bottom),
                            limit(std::ceil(maxX) + 1.0, clip.left, clip.right),
                            limit(std::ceil(maxY) + 1.0, clip.top, clip.bottom)},
                       clip);
}

// A frame's damage is kept as a handful of rectangles; past these, one
// around all.
constexpr size_t kMostDamageRects = 8;

void AddDamage(std::vector<RECT>* damage, const RECT& r) {
  AddToAreas(damage, r, kMostDamageRects);
}

bool SameTextureView(const raster::TextureView& a, const raster::TextureView& b) {
  return a.pitch == b.pitch && a.width == b.width && a.height == b.height;
}

bool SameSetup(const raster::DrawSetup& a, const raster::DrawSetup& b) {
  return SameTextureView(a.texture, b.texture) && a.texelOr == b.texelOr &&
         a.diffuseOr == b.diffuseOr && a.blend == b.blend && a.sourceFactor == b.sourceFactor &&
         a.frameFactor == b.frameFactor && a.writeMask == b.writeMask &&
         a.magFilter == b.magFilter && a.minFilter == b.minFilter && a.cull == b.cull &&
         a.shade == b.shade && a.clip == b.clip;
}

}  // namespace

Device::Device(Key, std::shared_ptr<DeviceBackend> backend, const PresentParameters& params)
    : backend(std::move(backend)),
      params(params),
      serial(NextSerial()),
      lossEpoch(this->backend->LossEpoch()),
      frame(static_cast<int32_t>(params.BackBufferWidth),
            static_cast<int32_t>(params.BackBufferHeight),
            this->backend->LendFrame(static_cast<int32_t>(params.BackBufferWidth),
                                     static_cast<int32_t>(params.BackBufferHeight))),
      viewport{0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f} {}

Device::~Device() = default;

Result Device::TestCooperativeLevel() const { return backend->CooperativeLevel(lossEpoch); }

Result Device::CreateTexture(uint32_t width, uint32_t height, Format format,
                             std::shared_ptr<Texture>* out) {
  if (!std::has_single_bit(width) || !std::has_single_bit(height) || width > Texture::kMaxSize ||
      height > Texture::kMaxSize || (format != Format::A8R8G8B8 && format != Format::X8R8G8B8)) {
    return Result::InvalidCall;
  }
  if (IsLost()) return Result::DeviceLost;
  std::shared_ptr<Texture> made = Texture::Create(width, height, format, backend->Memory(), serial);
  if (!made) return Result::OutOfVideoMemory;
  *out = std::move(made);
  return Result::Ok;
}

Result Device::CreateVertexBuffer(uint32_t lengthBytes, uint32_t bufferFvf,
                                  std::shared_ptr<VertexBuffer>* out) {
  if (lengthBytes == 0 || bufferFvf != kFvfTransformedDiffuseTex1) return Result::InvalidCall;
  *out = VertexBuffer::Create(lengthBytes, bufferFvf, serial);
  return Result::Ok;
}

Result Device::SetTexture(uint32_t stage, std::shared_ptr<Texture> bound) {
  if (stage != 0 || (bound && bound->DeviceSerial() != serial)) return Result::InvalidCall;
  texture = std::move(bound);
  return Result::Ok;
}

Result Device::SetFVF(uint32_t value) {
  if (value != kFvfTransformedDiffuseTex1) return Result::InvalidCall;
  fvf = value;
  return Result::Ok;
}

Result Device::SetStreamSource(uint32_t index, std::shared_ptr<VertexBuffer> buffer,
                               uint32_t offsetBytes, uint32_t strideBytes) {
  if (index != 0 || (buffer && buffer->DeviceSerial() != serial)) return Result::InvalidCall;
  if (buffer && strideBytes != kTransformedVertexStride) return Result::InvalidCall;
  stream = std::move(buffer);
  streamOffset = offsetBytes;
  streamStride = strideBytes;
  return Result::Ok;
}

Result Device::SetViewport(const Viewport& v) {
  const bool fits = v.X <= params.BackBufferWidth && v.Width <= params.BackBufferWidth - v.X &&
                    v.Y <= params.BackBufferHeight && v.Height <= params.BackBufferHeight - v.Y;
  const bool depth = v.MinZ >= 0.0f && v.MinZ <= v.MaxZ && v.MaxZ <= 1.0f;
  if (!fits || !depth) return Result::InvalidCall;
  viewport = v;
  return Result::Ok;
}

Result Device::Clear(uint32_t argb) {
  if (IsLost()) return Result::DeviceLost;
  FrameOp op;
  op.clear = true;
  op.bounds = RECT{static_cast<int32_t>(viewport.X), static_cast<int32_t>(viewport.Y),
                   static_cast<int32_t>(viewport.X + viewport.Width),
                   static_cast<int32_t>(viewport.Y + viewport.Height)};
  op.argb = argb;
  pending.push_back(std::move(op));
  return Result::Ok;
}

Result Device::BeginScene() {
  if (inScene) return Result::InvalidCall;
  inScene = true;
  return Result::Ok;
}

Result Device::EndScene() {
  if (!inScene) return Result::InvalidCall;
  inScene = false;
  Flush();
  return Result::Ok;
}

Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  if (!inScene || type != PrimitiveType::TriangleFan || primitiveCount == 0) {
    return Result::InvalidCall;
  }
  if (!stream || fvf != kFvfTransformedDiffuseTex1 || stream->IsLocked() ||
      (texture && texture->IsLocked())) {
    return Result::InvalidCall;
  }
  const uint64_t count = uint64_t{primitiveCount} + 2;
  const uint64_t first = uint64_t{streamOffset} + uint64_t{startVertex} * streamStride;
  if (first + count * streamStride > stream->Length()) return Result::InvalidCall;
  raster::DrawSetup setup;
  setup.clip = RECT{static_cast<int32_t>(viewport.X), static_cast<int32_t>(viewport.Y),
                    static_cast<int32_t>(viewport.X + viewport.Width),
                    static_cast<int32_t>(viewport.Y + viewport.Height)};
  if (const Result resolved = pipeline.Resolve(texture.get(), &setup); resolved != Result::Ok) {
    return resolved;
  }
  if (IsLost()) return Result::DeviceLost;

  FrameOp op;
  op.vertices.resize(count);
  std::memcpy(op.vertices.data(), stream->Bytes() + first, count * sizeof(TransformedVertex));
  for (const TransformedVertex& v : op.vertices) {
    if (!IsFinite(v)) return Result::Ok;
  }
  op.bounds = FanBounds(op.vertices, setup.clip);
  // Wholly outside the viewport: nothing to draw, and nothing to compare
  // (a frame drawn into part of the screen passes over the rest this way).
  if (IsEmpty(op.bounds)) return Result::Ok;
  if (texture) {
    // The texels as they are now: a lock before the draw is carried out
    // gives the texture new ones and leaves these to the draw.
    op.texels = texture->SnapshotTexels();
    op.textureIdentity = texture->Identity();
    op.textureVersion = texture->Version();
  }
  op.setup = setup;
  pending.push_back(std::move(op));
  return Result::Ok;
}

bool Device::SameOp(const FrameOp& a, const FrameOp& b) {
  if (a.clear != b.clear || a.bounds != b.bounds) return false;
  if (a.clear) return a.argb == b.argb;
  return a.textureIdentity == b.textureIdentity && a.textureVersion == b.textureVersion &&
         a.vertices.size() == b.vertices.size() &&
         std::memcmp(a.vertices.data(), b.vertices.data(),
                     a.vertices.size() * sizeof(TransformedVertex)) == 0 &&
         SameSetup(a.setup, b.setup);
}

bool Device::StartsAfresh(const std::vector<FrameOp>& ops) const {
  return !ops.empty() && ops.front().clear && ops.front().bounds == frame.Bounds();
}

void Device::Execute(const FrameOp& op, const RECT& area) {
  const RECT clip = IntersectRect(op.bounds, area);
  if (IsEmpty(clip)) return;
  if (op.clear) {
    frame.Fill(clip, op.argb);
    return;
  }
  raster::DrawSetup setup = op.setup;
  setup.clip = IntersectRect(setup.clip, area);
  const std::vector<TransformedVertex>& fan = op.vertices;
  if (fan.size() == 4) {
    const TransformedVertex quad[4] = {fan[0], fan[1], fan[2], fan[3]};
    if (quads.Draw(frame, quad, setup)) return;
  }
  for (size_t i = 1; i + 1 < fan.size(); ++i) {
    raster::DrawTriangle(frame, fan[0], fan[i], fan[i + 1], fan[i].diffuse, setup);
  }
}

namespace {

// Takes `cover` out of every rectangle of `pieces`; what is left of each
// is up to four rectangles: above, below, left and right of the cover.
void Subtract(std::vector<RECT>* pieces, const RECT& cover) {
  std::vector<RECT> left;
  left.reserve(pieces->size() + 4);
  for (const RECT& piece : *pieces) {
    const RECT hidden = IntersectRect(piece, cover);
    if (IsEmpty(hidden)) {
      left.push_back(piece);
      continue;
    }
    const RECT around[] = {
        {piece.left, piece.top, piece.right, hidden.top},
        {piece.left, hidden.bottom, piece.right, piece.bottom},
        {piece.left, hidden.top, hidden.left, hidden.bottom},
        {hidden.right, hidden.top, piece.right, hidden.bottom},
    };
    for (const RECT& part : around) {
      if (!IsEmpty(part)) left.push_back(part);
    }
  }
  pieces->swap(left);
}

}  // namespace

RECT Device::OpaqueTexelsOf(const FrameOp& op, const RECT& sampled) {
  const raster::TextureView& texture = op.setup.texture;
  if ((op.setup.texelOr >> 24) == 0xFFu) {
    return RECT{0, 0, static_cast<int32_t>(texture.width), static_cast<int32_t>(texture.height)};
  }
  // Only the texels the quad reads are looked at: a picture's texture is
  // padded to a power of two around it.
  if (op.textureIdentity == 0) return raster::LargestOpaqueRect(texture, sampled);
  // A texture is looked through only when a whole frame draws it a second
  // time with the same texels: most whole frames are a screen's first, and
  // there looking costs more than it saves. Textures come and go with
  // screens; a table that outgrows any screen starts again.
  constexpr size_t kMostTextures = 1024;
  auto found = opaqueTexels.find(op.textureIdentity);
  if (found == opaqueTexels.end() || found->second.version != op.textureVersion ||
      found->second.sampled != sampled) {
    if (found == opaqueTexels.end() && opaqueTexels.size() >= kMostTextures) opaqueTexels.clear();
    opaqueTexels[op.textureIdentity] = OpaqueTexels{op.textureVersion, sampled, false, RECT{}};
    return RECT{};
  }
  if (!found->second.looked) {
    found->second.rect = raster::LargestOpaqueRect(texture, sampled);
    found->second.looked = true;
  }
  return found->second.rect;
}

RECT Device::OpaqueCoverOf(const FrameOp& op) {
  if (op.clear) return op.bounds;
  if (op.vertices.size() != 4) return RECT{};
  const std::vector<TransformedVertex>& fan = op.vertices;
  const TransformedVertex quad[4] = {fan[0], fan[1], fan[2], fan[3]};
  const RECT cover = raster::QuadRasteriser::OpaqueCover(
      quad, op.setup, [&](const RECT& sampled) { return OpaqueTexelsOf(op, sampled); });
  return IntersectRect(cover, op.bounds);
}

// Every op is drawn in order, as Execute would, but not where a later op
// decides the pixels alone (a clear, or an opaque quad): what it drew there
// would be drawn over. Only the largest few covers are kept, and an op cut
// into too many pieces is drawn whole, so that working this out stays small
// beside the drawing it saves.
void Device::ExecuteUncovered(const RECT& area) {
  constexpr size_t kMostCovers = 16;
  constexpr size_t kMostPieces = 64;
  // Largest first: a large cover takes most of an op at once, before the
  // small ones cut it up.
  std::vector<RECT> covers;
  std::vector<std::vector<RECT>> visible(pending.size());
  for (size_t i = pending.size(); i-- > 0;) {
    const FrameOp& op = pending[i];
    const RECT clip = IntersectRect(op.bounds, area);
    if (IsEmpty(clip)) continue;
    std::vector<RECT>& pieces = visible[i];
    pieces.assign(1, clip);
    for (const RECT& cover : covers) {
      Subtract(&pieces, cover);
      if (pieces.empty() || pieces.size() > kMostPieces) break;
    }
    if (pieces.size() > kMostPieces) pieces.assign(1, clip);
    const RECT cover = IntersectRect(OpaqueCoverOf(op), clip);
    if (IsEmpty(cover)) continue;
    const auto larger = [](const RECT& a, const RECT& b) { return RectArea(a) > RectArea(b); };
    covers.insert(std::upper_bound(covers.begin(), covers.end(), cover, larger), cover);
    if (covers.size() > kMostCovers) covers.pop_back();
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    for (const RECT& piece : visible[i]) Execute(pending[i], piece);
  }
}

void Device::Flush() {
  if (pending.empty()) return;
  std::vector<RECT> damage;
  const bool afresh = StartsAfresh(pending);
  // The back buffer holds what the frame presented last drew, but where
  // parts were drawn over since (`touchedSincePresented`), when nothing has
  // been drawn since the last Present; if both frames start afresh, only
  // the ops between their common beginning and their common end can make
  // pixels differ, and only within their bounds, besides those parts.
  if (!drawnSincePresent && StartsAfresh(presented) && afresh) {
    const size_t common = std::min(pending.size(), presented.size());
    size_t head = 0;
    while (head < common && SameOp(pending[head], presented[head])) ++head;
    size_t tail = 0;
    while (tail < common - head &&
           SameOp(pending[pending.size() - 1 - tail], presented[presented.size() - 1 - tail])) {
      ++tail;
    }
    for (size_t i = head; i < pending.size() - tail; ++i) AddDamage(&damage, pending[i].bounds);
    for (size_t i = head; i < presented.size() - tail; ++i) {
      AddDamage(&damage, presented[i].bounds);
    }
    for (const RECT& r : touchedSincePresented) AddDamage(&damage, r);
    int64_t damaged = 0;
    for (const RECT& r : damage) damaged += RectArea(r);
    // Most of the frame changed: one pass over all of it is cheaper.
    if (damaged * 2 > RectArea(frame.Bounds())) damage.assign(1, frame.Bounds());
  } else if (!afresh) {
    // Drawn over what is there (part of the screen drawn again, say): only
    // what the ops cover can change.
    for (const FrameOp& op : pending) AddDamage(&damage, op.bounds);
    for (const RECT& r : damage) AddDamage(&touchedSincePresented, r);
  } else {
    damage.assign(1, frame.Bounds());
  }
  for (const RECT& area : damage) {
    // Small areas (a moving brush, a caret) gain little from leaving out
    // what is hidden, and pay for working it out.
    if (RectArea(area) * 4 >= RectArea(frame.Bounds())) {
      ExecuteUncovered(area);
    } else {
      for (const FrameOp& op : pending) Execute(op, area);
    }
    AddDamage(&changedSincePresent, area);
  }
  drawnSincePresent = true;
  // A frame is compared op by op; one of more ops than any screen draws is
  // not worth keeping for that.
  constexpr size_t kMostKeptOps = 4096;
  if (drawn.size() + pending.size() > kMostKeptOps) {
    drawn.clear();
    drawnComplete = false;
  }
  if (drawnComplete) {
    for (FrameOp& op : pending) {
      op.texels.reset();
      drawn.push_back(std::move(op));
    }
  }
  pending.clear();
}

Result Device::Present() {
  if (inScene) return Result::InvalidCall;
  // What was recorded before a loss is drawn, as it would have been at
  // once.
  Flush();
  if (IsLost()) return Result::DeviceLost;
  backend->Present(frame.Data(), frame.Width(), frame.Height(), frame.PitchBytes(),
                   changedSincePresent);
  changedSincePresent.clear();
  // Presenting the same pixels again leaves the last presented frame as
  // the one they came from.
  if (drawnSincePresent) {
    if (!drawnComplete) {
      presented.clear();
      touchedSincePresented.clear();
    } else if (StartsAfresh(drawn)) {
      presented.swap(drawn);
      touchedSincePresented.clear();
    }
    // Otherwise only parts were drawn over: the frame presented before
    // stays the one to compare with, together with those parts.
    drawn.clear();
    drawnSincePresent = false;
    drawnComplete = true;
  }
  return Result::Ok;
}

}  // namespace platform
