// The instruction in the whole program, driven only by window messages:
// the first one to its end and the Space key, Esc in its middle, and a
// repeated one over the game.

#include <gmock/gmock.h>

#include "engine/platform/resources/EmbeddedData.h"
#include "tests/app/shell/shell_fixture.h"

namespace {

class InstructionInProgram : public ProgramFixture {
 protected:
  // Loading drops the slots waiting for a sound's end: only for sounds
  // nothing waits for any more.
  uint32_t Sound(const std::u16string& name) {
    if (const auto bytes = platform::FindNamedData(name)) {
      return engineInstance->LoadSound(name, bytes->data(), bytes->size());
    }
    return engineInstance->LoadSound(name);
  }
  bool HoldsPicture(IMDialogBase* container, const std::u16string& name) const {
    bool found = false;
    ForEach(container, [&](IMControl* c) {
      auto* view = dynamic_cast<IMTextureView*>(c);
      found = found || (view && view->hasTexture && engineInstance->Entry(view->texture)->name == name);
    });
    return found;
  }
};

TEST_F(InstructionInProgram, TheFirstRunsToItsEndAndSpaceOpensTheGame) {
  Start();
  ConfirmName(u"Ваня");
  IMDialogBase* instruction = TopScreen();
  ASSERT_NE(instruction, nullptr);
  EXPECT_EQ(app->InstructionScreen(), instruction);
  Run(10000);
  PressKey(VK_SPACE);  // before the end Space does nothing
  EXPECT_EQ(TopScreen(), instruction);
  EXPECT_EQ(app->GameScreen(), nullptr);

  Run(28600);
  EXPECT_TRUE(app->IsInstructionFinished());
  EXPECT_TRUE(HoldsPicture(instruction, u"KEYBOARDPIC"));
  EXPECT_TRUE(HoldsPicture(instruction, u"MOUSE"));
  EXPECT_TRUE(HoldsPicture(instruction, u"KEYSPACE"));
  EXPECT_TRUE(engineInstance->IsPlaying(Sound(u"ENDHELPSOUND")));
  EXPECT_EQ(TopScreen(), instruction);

  PressKey(VK_SPACE);
  ASSERT_NE(app->GameScreen(), nullptr);
  EXPECT_EQ(TopScreen(), app->GameScreen());
  EXPECT_FALSE(app->IsInstructionRunning());
  EXPECT_FALSE(engineInstance->IsPlaying(Sound(u"ENDHELPSOUND")));
  Step();
  // The game screen runs on no timer: none of the instruction's is left.
  EXPECT_EQ(app->Window()->TimerCount(), 0u);
}

TEST_F(InstructionInProgram, EscInTheMiddleOpensTheGameWithoutTheClosingSpeech) {
  Start();
  ConfirmName(u"Ваня");
  IMDialogBase* instruction = TopScreen();
  Run(10000);
  PressKey(VK_ESCAPE);
  ASSERT_NE(app->GameScreen(), nullptr);
  EXPECT_EQ(TopScreen(), app->GameScreen());
  EXPECT_TRUE(app->IsInstructionFinished());
  EXPECT_EQ(app->InstructionGuide(), nullptr);
  EXPECT_FALSE(engineInstance->IsPlaying(Sound(u"201")));
  EXPECT_FALSE(engineInstance->IsPlaying(Sound(u"ENDHELPSOUND")));
  Run(40000);
  EXPECT_EQ(app->Window()->TimerCount(), 0u);
  EXPECT_EQ(TopScreen(), app->GameScreen());
  EXPECT_EQ(Screens().size(), 1u);
  (void)instruction;
}

TEST_F(InstructionInProgram, ARepeatedOneOverTheGameIsClosedBySpaceOnce) {
  Start();
  ConfirmName(u"Ваня");
  Run(1000);
  PressKey(VK_ESCAPE);
  IMDialogBase* game = app->GameScreen();
  ASSERT_NE(game, nullptr);
  const size_t timers = app->Window()->TimerCount();

  PressKey(VK_F1);
  IMDialogBase* repeated = TopScreen();
  ASSERT_NE(repeated, game);
  EXPECT_EQ(app->InstructionScreen(), repeated);
  Run(38600);
  EXPECT_TRUE(HoldsPicture(repeated, u"KEYBOARDPIC"));
  EXPECT_TRUE(HoldsPicture(repeated, u"176"));
  EXPECT_FALSE(HoldsPicture(game, u"176"));
  // Space reaches the any-key closer and the Space closer: one close.
  PressKey(VK_SPACE);
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{game});
  EXPECT_FALSE(app->IsInstructionRunning());
  EXPECT_EQ(app->ExtraInstructionCalls(), 1);
  Step();
  EXPECT_EQ(app->Window()->TimerCount(), timers);
}

}  // namespace
