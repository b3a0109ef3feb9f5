/*
 * Implements the test backend's answers from values a test sets: display mode and device creation
 * from flags and a countdown, device loss by comparing each device's epoch stamp with a boundary,
 * and Present by copying each frame into a packed vector that PixelAt and SaveFramePng read.
 */
#include "engine/platform/device/headless/HeadlessDeviceBackend.h"

#include <cassert>
#include <cstring>

#include "engine/platform/device/headless/FramePng.h"

namespace platform {

void HeadlessDeviceBackend::LoseDevices(Result level) {
  assert(level == Result::DeviceLost || level == Result::DeviceNotReset);
  lostLevel = level;
  // The pre-increment makes lostBefore exceed every stamp handed out so far, so existing devices
  // compare lower and are lost, while the next device is stamped equal to lostBefore and works.
  // E.g. devices stamped 0; after the call epoch and lostBefore are both 1.
  lostBefore = ++epoch;
}

Result HeadlessDeviceBackend::GetDisplayMode(DisplayMode* mode) {
  if (!displayModeAvailable) return Result::NotAvailable;
  *mode = kDisplayMode;
  return Result::Ok;
}

Result HeadlessDeviceBackend::CanCreateDevice(const PresentParameters&) {
  if (creationFailures > 0) {
    // Each refusal uses up one counted failure; at zero, creations succeed again.
    --creationFailures;
    return Result::NotAvailable;
  }
  return Result::Ok;
}

Result HeadlessDeviceBackend::CooperativeLevel(uint64_t deviceEpoch) const {
  return deviceEpoch < lostBefore ? lostLevel : Result::Ok;
}

void HeadlessDeviceBackend::Present(const uint32_t* pixels, int32_t frameWidth, int32_t frameHeight,
                                    int32_t pitchBytes, std::span<const RECT> changed) {
  ++presents;
  lastChanged.assign(changed.begin(), changed.end());
  width = frameWidth;
  height = frameHeight;
  frame.resize(static_cast<size_t>(width) * height);
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
  // Source rows packed like the vector's are copied in one go; otherwise row by row, skipping the
  // padding the pitch adds.
  if (static_cast<size_t>(pitchBytes) == rowBytes) {
    std::memcpy(frame.data(), pixels, rowBytes * height);
    return;
  }
  const auto* rows = reinterpret_cast<const uint8_t*>(pixels);
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(frame.data() + static_cast<size_t>(y) * width,
                rows + static_cast<size_t>(y) * pitchBytes, rowBytes);
  }
}

uint32_t HeadlessDeviceBackend::PixelAt(int32_t x, int32_t y) const {
  assert(x >= 0 && x < width && y >= 0 && y < height);
  return frame[static_cast<size_t>(y) * width + x];
}

bool HeadlessDeviceBackend::SaveFramePng(const std::string& path, std::string* error) const {
  if (frame.empty()) {
    if (error) *error = "no frame has been presented";
    return false;
  }
  // The stored frame is packed, so its pitch is exactly width * 4 bytes.
  return WriteFramePng(path, frame.data(), width, height, width * 4, error);
}

}  // namespace platform
