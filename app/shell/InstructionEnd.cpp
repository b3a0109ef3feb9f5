#include "app/shell/InstructionEnd.h"

#include "engine/platform/resources/EmbeddedData.h"
#include "engine/res/ResourceManager.h"

namespace shell {

namespace {

// Connects the next turn of the blink to a new timer.
void ArmBlink(IMWindow* window, IMStaticPictureBase<IMTextureView>* highlight,
              IMDialogBase* container, const std::shared_ptr<uint32_t>& armed) {
  const uint32_t timer = window->AddTimer(kSpaceBarBlinkMs);
  *armed = timer;
  // Bound to the highlight, so the blink ends with it and its container.
  window->ConnectTimer(
      timer, TrackControl<IMEvent>(highlight, [window, timer, highlight, container,
                                               armed](const IMEvent&) {
        return BlinkSpaceBar(window, timer, highlight, container, armed);
      }));
}

}  // namespace

IMStaticPictureBase<IMTextureView>* ShowInstructionEnd(IMWindow* window, IMDialogBase* container) {
  if (IMResourceManager* engine = engineInstance) {
    uint32_t speech = 0;
    if (const auto bytes = platform::FindNamedData(u"ENDHELPSOUND")) {
      speech = engine->LoadSound(u"ENDHELPSOUND", bytes->data(), bytes->size());
    }
    container->ConnectClosing([engine, speech](const IMEvent&) {
      engine->Stop(speech);
      return 0L;
    });
    engine->Play(speech, false);
    for (const char16_t* name : {u"KEYBOARDPIC", u"MOUSE", u"KEYSPACE"}) {
      engine->AddNamedPicture(name);
    }
  }
  container->CreatePicture(107, 347, u"KEYBOARDPIC", kInstructionEndLayer);
  container->CreatePicture(500, 209, u"MOUSE", kInstructionEndLayer);
  // Lies exactly on the keyboard picture's space bar.
  auto* highlight = container->CreatePicture(237, 502, u"KEYSPACE", kInstructionEndLayer);
  // The pictures hold their own references now: each image lives exactly
  // as long as its picture.
  if (IMResourceManager* engine = engineInstance) {
    for (const char16_t* name : {u"KEYBOARDPIC", u"MOUSE", u"KEYSPACE"}) {
      if (platform::FindNamedData(name)) engine->ReleaseTextureByName(name);
    }
  }

  auto armed = std::make_shared<uint32_t>(0);
  ArmBlink(window, highlight, container, armed);
  // The turn armed last would otherwise stay registered, with no slot, once
  // the container is gone.
  container->ConnectClosing([window, armed](const IMEvent&) {
    window->RemoveTimer(*armed);
    return 0L;
  });
  return highlight;
}

long BlinkSpaceBar(IMWindow* window, uint32_t timer, IMStaticPictureBase<IMTextureView>* highlight,
                   IMDialogBase* container, const std::shared_ptr<uint32_t>& armed) {
  window->RemoveTimer(timer);
  if (highlight->IsHidden()) {
    highlight->Show();
  } else {
    highlight->Hide();
  }
  ArmBlink(window, highlight, container, armed);
  return 0;
}

}  // namespace shell
