// The guide of the mouse instruction: its pictures, their glide and the
// lit button of a click.

#include "app/game/CursorMouse.h"

#include <algorithm>

#include "engine/gui/AnimationBase.h"
#include "engine/gui/MainWindow.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/render/SequenceView.h"
#include "engine/res/ResourceManager.h"

namespace {

// In the order they are registered and given back.
const char16_t* const kPictureNames[] = {u"MOUSE_M",     u"MOUSE_MB",    u"MOUSE_MB_PR",
                                         u"MOUSE_MB_R1", u"MOUSE_MB_R2", u"MOUSE_ML",
                                         u"MOUSE_MR",    u"CURSOR"};

constexpr int32_t kLayer = 60000;  // above everything else of the instruction
constexpr int32_t kMouseWidth = 46;
constexpr int32_t kMouseHeight = 79;
// Six frames a second, in the animation's units of 1/60000 s.
constexpr int32_t kClickFramePeriod = 10000;

}  // namespace

CursorMouse::CursorMouse(IMDialogBase* container) : container(container) {
  if (engineInstance) {
    if (const auto bytes = platform::FindNamedData(u"MOUSE_CLICK_SOUND")) {
      clickSound = engineInstance->LoadSound(u"MOUSE_CLICK_SOUND", bytes->data(), bytes->size());
    }
    for (const char16_t* name : kPictureNames) engineInstance->AddNamedPicture(name);
  }
  mousePicture = container->CreatePicture(mouseOffsetX, mouseOffsetY, u"MOUSE_M", kLayer);
  cursorPicture = container->CreatePicture(0, 0, u"CURSOR", kLayer);
}

CursorMouse::~CursorMouse() {
  // The engine goes with the window, and the window deletes every control
  // of the tree first: without an engine there is nothing left to give
  // back or to close.
  if (!engineInstance) return;
  for (const char16_t* name : kPictureNames) {
    // Only what the constructor registered: a name whose data is missing
    // took no reference, and releasing it would take one of someone else's.
    if (platform::FindNamedData(name)) engineInstance->ReleaseTextureByName(name);
  }
  mousePicture->Close();
  cursorPicture->Close();
}

void CursorMouse::SetCursorPicture(const std::u16string& name, int32_t offsetX, int32_t offsetY) {
  mouseOffsetX = offsetX;
  mouseOffsetY = offsetY;
  const RECT before = cursorPicture->GetRect();
  cursorPicture->SetTexture(name);
  cursorPicture->SetRect(cursorPicture->GetSourceRect());
  cursorPicture->MoveTo(POINT{before.left, before.top});
}

void CursorMouse::PlaceAt(int32_t x, int32_t y) {
  cursorPicture->MoveTo(POINT{x, y});
  mousePicture->MoveTo(POINT{x + mouseOffsetX, y + mouseOffsetY});
}

void CursorMouse::GlideBoth(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  IMWindow* window = cursorPicture->GetWindow();
  if (!window) return;
  window->GlideTo(static_cast<float>(fromX), static_cast<float>(fromY), toX, toY, cursorPicture);
  window->GlideTo(static_cast<float>(fromX + mouseOffsetX), static_cast<float>(fromY + mouseOffsetY),
                  toX + mouseOffsetX, toY + mouseOffsetY, mousePicture);
}

void CursorMouse::ShowClick() {
  auto* click =
      new IMAnimationBase<IMSequenceView>(container, container->GetLayer(mousePicture) + 1);
  const RECT mouse = mousePicture->GetRect();
  click->SetRect(RECT{mouse.left, mouse.top, mouse.left + kMouseWidth, mouse.top + kMouseHeight});
  clickFrameCount = 0;
  for (const char16_t* frame : {u"MOUSE_ML", u"MOUSE_M"}) {
    click->AddFrame(frame);
    click->SetFrame(click->GetFirstFrame());
  }
  click->SetFirstFrame(0);
  click->SetLastFrame(1);
  click->framePeriod = kClickFramePeriod;
  click->ConnectFinished(boost::bind(&IMControl::Close, click));
  // The animation may outlive the guide by a few frames; its handler ends
  // with the guide.
  click->ConnectFrameChanged(IMEventSignal::slot_type(&CursorMouse::OnClickFrame, this,
                                                      std::vector<int32_t>{0},
                                                      boost::placeholders::_1)
                                 .track_foreign(std::weak_ptr<void>(alive)));
  click->Play();
}

long CursorMouse::OnClickFrame(const std::vector<int32_t>& frames, const IMEvent&) {
  if (engineInstance && std::find(frames.begin(), frames.end(), clickFrameCount) != frames.end()) {
    if (engineInstance->IsPlaying(clickSound)) engineInstance->Stop(clickSound);
    engineInstance->Play(clickSound, false);
  }
  ++clickFrameCount;
  return 0;
}
