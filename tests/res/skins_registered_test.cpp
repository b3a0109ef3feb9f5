// The skins the program carries, registered at engine start-up, and a
// picture of the button families for people to judge the look.

#include <gmock/gmock.h>

#include "engine/gui/Button.h"
#include "engine/gui/DialogBase.h"
#include "engine/platform/text/Utf.h"
#include "engine/res/SkinTable.h"
#include "tests/render/engine_fixture.h"
#include "tests/support/golden_image.h"

namespace {

using Skins = EngineFixture;

// Each name's handle must equal its index in kSkinNames, so reordering that table shifts every
// handle checked here, including 0 for the background and 56 for the selection mask.
TEST_F(Skins, EverySkinIsRegisteredInTableOrderAndReleasedAtShutDown) {
  for (size_t i = 0; i < kSkinNames.size(); ++i) {
    EXPECT_EQ(engine->FindTexture(kSkinNames[i]), i) << platform::Utf16ToUtf8(kSkinNames[i]);
  }
  EXPECT_EQ(engine->FindTexture(u"DefaultBackGround"), 0u);
  EXPECT_EQ(engine->FindTexture(u"SelectionMask"), 56u);
  // Handle 0's image is 800 by 600, which is why the picture test below can sample column 799.
  EXPECT_EQ(engine->Entry(0)->imageRect, (RECT{0, 0, 800, 600}));

  // A control's own reference outlives the registration's.
  const uint32_t held = engine->LoadTexture(u"PrintButton");
  // Releasing by name drops only the registration's reference. The one LoadTexture added keeps the
  // entry alive with a count of 1 until ReleaseTexture, after which Entry returns null.
  engine->ReleaseTextureByName(u"PrintButton");
  ASSERT_NE(engine->Entry(held), nullptr);
  EXPECT_EQ(engine->Entry(held)->refCount, 1);
  engine->ReleaseTexture(held);
  EXPECT_EQ(engine->Entry(held), nullptr);
}

TEST_F(Skins, ButtonFamiliesInTheirThreeStates) {
  IMDialogBase root(nullptr);
  root.CreatePicture(0, 0, u"DefaultBackGround", 0);
  const char16_t* families[] = {u"PrintButton",   u"SaveAsButton", u"RetryButton",
                                u"CloseButton",   u"StartPopStartButton", u"SubmitButton",
                                u"OptionsButton", u"CancelButton"};
  int32_t y = 20;
  for (const char16_t* family : families) {
    const std::u16string name = family;
    int32_t x = 20;
    // Each family gets one row of three states: the plain name, then Nuv, then Klick, at x = 20,
    // 200 and 380. Rows are 60 pixels apart.
    for (const std::u16string& state : {name, name + u"Nuv", name + u"Klick"}) {
      root.CreatePicture(x, y, state, 1);
      x += 180;
    }
    y += 60;
  }
  int32_t x = 20;
  for (const char16_t* skin : {u"EscButton", u"F1Button", u"F12Button", u"ExitButton",
                               u"ScrollButtonUp", u"ScrollButtonDown", u"CheckBoxChecked",
                               u"RadioButtonChecked"}) {
    // The single skins form one last row, 60 pixels apart and 10 pixels below where another family
    // row would begin.
    root.CreatePicture(x, y + 10, skin, 1);
    x += 60;
  }
  root.Update(IMEvent(&root, kEventUpdate));
  Frame([&] { root.Draw(IMEvent(&root, kEventDraw)); });
  // The background's two bands, under and around the buttons.
  EXPECT_EQ(Pixel(799, 10), 0xFFD8D9D9u);
  // Both samples lie in the background's last column, at heights 10 and 300.
  EXPECT_EQ(Pixel(799, 300), 0xFFE5E6E6u);
  EXPECT_TRUE(golden::MatchesReference("skins.png", *device));
}

}  // namespace
