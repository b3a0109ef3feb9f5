// The shell's screens one by one: the start screen's layout and its
// scrolling description, the default help page, the reward and the
// sequence of an exercise's screens.

#include <gmock/gmock.h>

#include <array>
#include <vector>

#include "app/shell/Reward.h"
#include "app/shell/StartScreen.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/res/ImageDecoder.h"
#include "tests/app/shell/shell_fixture.h"
#include "tests/video/ogg_test_streams.h"

namespace {

// --- The start screen ------------------------------------------------------

class StartScreen : public ProgramFixture {
 protected:
  shell::TextPicture* FindText(IMDialogBase* d, const std::u16string& text) {
    shell::TextPicture* found = nullptr;
    ForEach(d, [&](IMControl* c) {
      auto* label = dynamic_cast<shell::TextPicture*>(c);
      if (label && !found && label->GetPlainText() == text) found = label;
    });
    return found;
  }
};

TEST_F(StartScreen, ShowsTheExerciseAndTakesTheNameWithTheFocus) {
  Start();
  IMDialogBase* start = TopScreen();
  for (const char16_t* caption : {u"ВАНТО", u"ЛУМИРА"}) {
    shell::TextPicture* label = FindText(start, caption);
    ASSERT_NE(label, nullptr);
    // Centred on the 800-pixel screen, whatever its width.
    EXPECT_EQ(label->GetRect().left, 400 - label->GetWidth() / 2);
    EXPECT_EQ(label->colour, shell::kTextColour);
  }
  EXPECT_EQ(FindText(start, u"ВАНТО")->GetRect().top, 10);
  EXPECT_TRUE(FindText(start, u"ЛУМИРА")->bold);
  EXPECT_EQ(FindText(start, u"00517")->GetPosition(), (POINT{135, 115}));
  EXPECT_EQ(FindText(start, u"Игра «Пестрель»")->GetPosition(), (POINT{135, 152}));
  EXPECT_EQ(FindText(start, u"- выход")->GetPosition(), (POINT{600, 520}));
  EXPECT_EQ(FindText(start, u"- выход")->height, 16);
  shell::TextPicture* description = FindText(start, app->ExerciseDescription());
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(app->ExerciseDescription().size(), 830u);
  EXPECT_EQ(app->ExerciseDescription().substr(0, 4), u"   Н");
  EXPECT_NE(app->ExerciseDescription().find(u"синими.  Работу"), std::u16string::npos);
  EXPECT_EQ(ScreenRect(description).left, 119);
  EXPECT_EQ(ScreenRect(description).top, 187);

  IMEditBar* name = FindFirst<IMEditBar>(start);
  EXPECT_EQ(name->GetRect(), (RECT{135, 460, 655, 480}));
  EXPECT_EQ(FindButton(start, u"StartPopStartButton")->GetRect(), (RECT{690, 450, 774, 497}));
  EXPECT_EQ(FindButton(start, u"ExitButton")->GetRect(), (RECT{755, 22, 776, 43}));
  // No options screen in this program.
  EXPECT_EQ(FindButton(start, u"OptionsButton"), nullptr);

  // Typing goes to the name field from the first key.
  Type(u"Ваня Петров");
  EXPECT_EQ(name->GetText(), u"Ваня Петров");
}

// A click on the description, on the scroll bar beside it or on the
// screen around them took the focus from the name field: the name typed
// afterwards went nowhere, and the run was recorded nowhere.
TEST_F(StartScreen, TheNameFieldKeepsTheKeysWhateverIsClicked) {
  Start();
  IMEditBar* name = FindFirst<IMEditBar>(TopScreen());
  for (const POINT at : {POINT{200, 250}, POINT{719, 300}, POINT{400, 100}, POINT{60, 470}}) {
    ClickAt(at);
    Type(u"а");
  }
  EXPECT_EQ(name->GetText(), u"аааа");
  PressEnter();
  EXPECT_EQ(app->PupilName(), u"аааа");
  ASSERT_NE(app->Workbook(), nullptr);
}

TEST_F(StartScreen, ExitEndsTheProgram) {
  Start();
  Click(FindButton(TopScreen(), u"ExitButton"));
  EXPECT_TRUE(quit);
}

TEST_F(StartScreen, TheScrollBarShowsOnlyForATextTallerThanTheBox) {
  Start();
  const shell::StartScreenParts parts =
      shell::BuildStartScreen(app->Window(), shell::ExerciseTexts{u"1", u"t", u"d"}, false);
  Step();
  const shell::DescriptionBox& box = parts.description;
  struct Case {
    int32_t height;
    bool shown;
  } cases[] = {{0, false}, {18, false}, {236, false}, {237, true}, {900, true}};
  for (const Case& c : cases) {
    shell::FitDescription(box, c.height);
    EXPECT_EQ(!box.scrollBar->IsHidden(), c.shown) << c.height;
  }
  shell::FitDescription(box, 237);
  EXPECT_EQ(box.scrollBar->GetMinimum(), 0);
  EXPECT_EQ(box.scrollBar->GetMaximum(), 237);
  EXPECT_EQ(box.scrollBar->GetPageSize(), 236);
  // It scrolls by one pixel at most, and moves the text, not the box.
  box.scrollBar->SetScrollPos(5);
  EXPECT_EQ(box.scrollBar->GetScrollPos(), 1);
  EXPECT_EQ(box.inner->GetRect().top, -1);
  EXPECT_EQ(box.outer->GetRect(), (RECT{119, 187, 712, 423}));
}

TEST_F(StartScreen, ALongDescriptionScrollsToItsEndAndAShortOneDoesNot) {
  Start();
  const std::u16string sentence = u"Раскрась картинку, выбирая краски на палитре. ";
  std::u16string longText;
  for (int i = 0; i < 30; ++i) longText += sentence;
  const shell::StartScreenParts longOne =
      shell::BuildStartScreen(app->Window(), shell::ExerciseTexts{u"1", u"t", longText}, false);
  const shell::StartScreenParts shortOne =
      shell::BuildStartScreen(app->Window(), shell::ExerciseTexts{u"1", u"t", sentence}, false);
  Step();
  EXPECT_TRUE(shortOne.description.scrollBar->IsHidden());
  ASSERT_FALSE(longOne.description.scrollBar->IsHidden());
  const int32_t height = longOne.description.text->GetHeight();
  ASSERT_GT(height, 236);
  // Dragged to its end, the bar brings the text's last line to the box's
  // bottom.
  longOne.description.scrollBar->SetScrollPos(100000);
  EXPECT_EQ(longOne.description.inner->GetRect().top, -(height - 236));
}

TEST_F(StartScreen, TheProgramsOwnDescriptionFitsOrScrollsAsItsHeightSays) {
  Start();
  IMDialogBase* start = TopScreen();
  IMScroll* bar = FindFirst<IMScroll>(start);
  ASSERT_NE(bar, nullptr);
  shell::TextPicture* description = FindText(start, app->ExerciseDescription());
  EXPECT_EQ(bar->IsHidden(), description->GetHeight() <= 236) << description->GetHeight();
  // Every line of it lies within the box's width.
  EXPECT_LE(description->GetRect().right, 593);
}

// --- The reward ---------------------------------------------------------------

TEST(RewardChoice, EachPraiseTakesAFifthOfTheValuesOfRand) {
  std::array<int, shell::kPraiseCount> counts{};
  for (int r = 0; r < 32768; ++r) ++counts[static_cast<size_t>(shell::ChoosePraise(r))];
  for (int n : counts) EXPECT_TRUE(n == 6553 || n == 6554) << n;
  // The C library here draws up to 2^31 - 1: every value still names a pair.
  for (int r : {32768, 65535, 1 << 20, RAND_MAX}) {
    const int k = shell::ChoosePraise(r);
    EXPECT_GE(k, 0);
    EXPECT_LT(k, shell::kPraiseCount);
  }
}

TEST(RewardChoice, EveryPairNamesAWordAndACartoonTheProgramCarries) {
  for (int k = 0; k < shell::kPraiseCount; ++k) {
    EXPECT_TRUE(platform::FindNamedData(shell::PraiseSoundName(k))) << k;
    EXPECT_TRUE(platform::FindNamedData(shell::PraiseCartoonName(k))) << k;
  }
}

class Reward : public ProgramFixture {
 protected:
  // The sound id of the word of praise that is playing; 0 when none is.
  uint32_t PlayingPraise() {
    uint32_t playing = 0;
    for (int k = 0; k < shell::kPraiseCount; ++k) {
      const auto data = platform::FindNamedData(shell::PraiseSoundName(k));
      const uint32_t id =
          engineInstance->LoadSound(shell::PraiseSoundName(k), data->data(), data->size());
      if (engineInstance->IsPlaying(id)) playing = id;
    }
    return playing;
  }
  // What is left of `reward` is its Exit picture alone, shown.
  void ExpectOnlyTheExitPicture(IMDialogBase* reward) {
    int left = 0;
    ForEach(reward, [&left](IMControl* c) {
      ++left;
      EXPECT_EQ(c->GetRect(), (RECT{740, 10, 780, 50}));
      EXPECT_FALSE(c->IsHidden());
    });
    EXPECT_EQ(left, 1);
  }
};

TEST_F(Reward, TheCartoonPlaysInTheCloudThenOnlyTheExitPictureStays) {
  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  IMDialogBase* game = app->GameScreen();
  std::srand(7);
  app->ShowReward(game);
  Step();
  IMDialogBase* reward = TopScreen();
  ASSERT_NE(reward, game);
  auto* cartoon = FindFirst<shell::Cartoon>(reward);
  ASSERT_NE(cartoon, nullptr);
  EXPECT_TRUE(cartoon->IsPlaying());
  EXPECT_EQ(cartoon->GetRect(), (RECT{230, 176, 550, 376}));
  auto* cloud = FindFirst<shell::Picture>(reward);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->GetRect(), (RECT{137, 100, 643, 450}));
  // The word of praise of the same pair plays with it.
  EXPECT_NE(PlayingPraise(), 0u);

  // About two seconds: 25 frames at 12 a second.
  Wait(2000);
  EXPECT_TRUE(cartoon->IsPlaying());
  Wait(200);
  ExpectOnlyTheExitPicture(reward);
  // The finished picture still lies under it and no longer takes clicks.
  EXPECT_EQ(Screens(), (std::vector<IMDialogBase*>{game, reward}));
}

// A cartoon whose stream breaks off after its first pictures threw out of
// the main loop and ended the program. The reward must drop it and its
// cloud as it drops a cartoon it cannot open; the word of praise goes on
// and the Exit picture still leads to the end screen.
TEST_F(Reward, ACartoonThatBreaksOffHalfwayGoesWithItsCloudAndExitStillLeadsOn) {
  // The first six pictures whole, then one the decoder refuses.
  const std::vector<videotest::Bytes> pages =
      videotest::OnePacketPerPage(*platform::FindNamedData(shell::PraiseCartoonName(0)));
  ASSERT_GT(pages.size(), 9u);
  const auto serial = pages[0][14] | pages[0][15] << 8 | pages[0][16] << 16 | pages[0][17] << 24;
  std::vector<videotest::Bytes> damaged(pages.begin(), pages.begin() + 9);
  damaged.push_back(videotest::MakePage(serial, 9, false, videotest::Bytes(80, 0xFF)));
  damaged.insert(damaged.end(), pages.begin() + 9, pages.end());
  const videotest::Bytes stream = videotest::Join(damaged);

  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  IMDialogBase* game = app->GameScreen();
  app->ShowReward(game);
  Step();  // no time has passed: the cartoon still shows its first picture
  IMDialogBase* reward = TopScreen();
  auto* cartoon = FindFirst<shell::Cartoon>(reward);
  ASSERT_NE(cartoon, nullptr);
  ASSERT_EQ(cartoon->GetFrame(), 0);
  // The cartoon the reward chose, swapped for the damaged one.
  cartoon->Open(stream.data(), static_cast<int32_t>(stream.size()));

  // Half a second: well before the cartoon's own end, after the break.
  ASSERT_NO_THROW(Wait(500));
  EXPECT_EQ(FindFirst<shell::Cartoon>(reward), nullptr);
  ExpectOnlyTheExitPicture(reward);
  EXPECT_NE(PlayingPraise(), 0u);
  EXPECT_EQ(Screens(), (std::vector<IMDialogBase*>{game, reward}));

  ClickAt(POINT{760, 30});
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_TRUE(IsEndScreen(TopScreen()));
}

TEST_F(Reward, ExitDuringTheCartoonClosesTheGameAndTheRewardAtOnce) {
  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  app->ShowReward(app->GameScreen());
  Step();
  Wait(500);
  ClickAt(POINT{760, 30});
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_TRUE(IsEndScreen(TopScreen()));
  // The cartoon went with its reward: nothing is left to play on.
  Wait(3000);
  EXPECT_EQ(Screens().size(), 1u);
}

TEST_F(Reward, ShowRewardAtClosesItselfAndTheCurrentScreenWhenTheCartoonEnds) {
  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  app->ShowRewardAt(10, 20);
  Step();
  IMDialogBase* reward = TopScreen();
  EXPECT_EQ(FindFirst<shell::Cartoon>(reward)->GetRect(), (RECT{103, 96, 423, 296}));
  EXPECT_EQ(FindFirst<shell::Picture>(reward)->GetPosition(), (POINT{10, 20}));
  Wait(2200);
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_TRUE(IsEndScreen(TopScreen()));
}

// --- The window's icon ---------------------------------------------------------

// Keeps the icon the program gives its window.
class IconWindow : public platform::HeadlessWindow {
 public:
  void SetIcon(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) override {
    size = IMImageSize{width, height};
    const auto at = [&](int32_t x, int32_t y) {
      const uint8_t* p = pixels + y * pitch + x * 4;
      return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    };
    corner = at(0, 0);
    sky = at(width / 2, height / 16);
  }
  IMImageSize size;
  uint32_t corner = 0;
  uint32_t sky = 0;
};

class ProgramIcon : public ProgramFixture {};

TEST_F(ProgramIcon, TheWindowWearsTheProgramsOwnPicture) {
  auto* icons = static_cast<IconWindow*>(
      platform::InstallWindowBackend(std::make_unique<IconWindow>()));
  window = icons;
  Start();
  EXPECT_EQ(icons->size, (IMImageSize{256, 256}));
  // A rounded tile: clear in the corners, sky blue at the top.
  EXPECT_EQ(icons->corner >> 24, 0u);
  EXPECT_EQ(icons->sky >> 24, 0xFFu);
  EXPECT_GT(icons->sky & 0xFF, (icons->sky >> 16) & 0xFF);
}

// --- An exercise with the shell's defaults ------------------------------------

// Two screens of its own and the default help page.
class Exercise : public IMApp<Exercise> {
 public:
  Exercise() { SetExerciseInfo(u"1", u"Упражнение", u"Описание"); }
  void RegisterScreens() override {
    RegisterScreen(u"A", [this](IMDialogBase*) { opened.push_back("A"); });
    RegisterScreen(u"", [this](IMDialogBase*) { opened.push_back("empty"); });
    RegisterScreen(u"B", [this](IMDialogBase*) { opened.push_back("B"); });
    RegisterScreen(u"A", [this](IMDialogBase*) { opened.push_back("second A"); });
  }
  std::vector<std::string> opened;
};

class DefaultShell : public HeadlessProgramTest {
 protected:
  DefaultShell() {
    window->PlaceCursor(-100, -100);
    app = IMApp<Exercise>::Instance(u"Упражнение", false);
    app->ShowStartScreen();
    Step();
  }
  ~DefaultShell() override {
    app->Window()->Close();
    IMApp<Exercise>::Release();
  }
  void Step() {
    while (RunMessageLoopPass(app->Window()) == LoopPass::Message) {
    }
  }
  void Wait(int64_t ms) {
    for (; ms > 0; ms -= 20) {
      clock.Advance(20);
      Step();
    }
  }
  void Press(int32_t vk) {
    window->PostMessage(WM_KEYDOWN, static_cast<uint32_t>(vk), 0);
    window->PostMessage(WM_KEYUP, static_cast<uint32_t>(vk), 0);
    Step();
  }
  size_t Screens() const { return app->Window()->GetLayers().at(0).size(); }

  ScopedDataHome dataHome;
  Exercise* app = nullptr;
};

TEST_F(DefaultShell, InstanceMakesOneObjectAndCountsEveryCall) {
  EXPECT_EQ(IMApp<Exercise>::Current(), app);
  EXPECT_EQ(IMApp<Exercise>::Instance(u"ignored", true), app);
  EXPECT_EQ(IMApp<Exercise>::InstanceCalls(), 2);
  EXPECT_EQ(window->Title(), u"Упражнение");
  EXPECT_FALSE(window->IsWindowed());
  IMApp<Exercise>::Release();
  // Not the last call: the object stays.
  EXPECT_EQ(IMApp<Exercise>::Current(), app);
}

TEST_F(DefaultShell, ScreensRunInNameOrderWithTheFirstBuilderOfEachName) {
  Press(VK_RETURN);
  const size_t timers = app->Window()->TimerCount();
  // The help page closes itself after five seconds and takes its timer.
  Wait(4980);
  EXPECT_TRUE(app->opened.empty());
  Wait(40);
  EXPECT_EQ(app->opened, std::vector<std::string>{"A"});
  EXPECT_EQ(app->Window()->TimerCount(), timers - 1);
  // F1 works again once the page has gone by itself.
  EXPECT_FALSE(app->IsInstructionRunning());
  app->CurrentScreen()->Close();
  Step();
  EXPECT_EQ(app->opened, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(app->NextScreen(), u"");
}

TEST_F(DefaultShell, AHelpPageClosedEarlyTakesItsTimerWithIt) {
  const size_t timers = app->Window()->TimerCount();
  Press(VK_F1);
  EXPECT_EQ(app->Window()->TimerCount(), timers + 1);
  EXPECT_EQ(Screens(), 2u);
  Press('X');
  EXPECT_EQ(Screens(), 1u);
  EXPECT_EQ(app->Window()->TimerCount(), timers);
  // The repeated page closes itself too, and F1 works again afterwards.
  Press(VK_F1);
  Wait(5020);
  EXPECT_EQ(Screens(), 1u);
  EXPECT_FALSE(app->IsInstructionRunning());
  Press(VK_F1);
  EXPECT_EQ(Screens(), 2u);
  EXPECT_EQ(app->ExtraInstructionCalls(), 3);
}

}  // namespace
