// Whole runs of the program, from the start screen to the end screen and
// the statistics file, driven only by window messages.

#include <gmock/gmock.h>

#include <array>
#include <fstream>

#include "app/results/workbook/LocalTimeText.h"
#include "app/results/workbook/StatisticsCaptions.h"
#include "tests/app/shell/shell_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class ProgramRun : public ProgramFixture {};

TEST_F(ProgramRun, FromTheStartScreenToTheStatisticsFile) {
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  ASSERT_TRUE(IsStartScreen(TopScreen()));
  ExpectScreen("shell-start-screen.png");
  // F1 on the start screen opens the instruction over it; it is not counted
  // in the run, which begins only with the game screen.
  PressKey(VK_F1);
  PressKey('A');

  ConfirmName(u"Ваня");
  ASSERT_NE(app->Workbook(), nullptr);
  EXPECT_EQ(app->PupilName(), u"Ваня");
  EXPECT_TRUE(app->IsInstructionRunning());
  // The instruction, skipped with Esc, leads to the game screen.
  Wait(1000);
  PressKey(VK_ESCAPE);
  EXPECT_FALSE(app->IsInstructionRunning());
  ASSERT_NE(app->GameScreen(), nullptr);
  EXPECT_EQ(TopScreen(), app->GameScreen());
  const int64_t gameOpened = platform::CurrentTime();
  EXPECT_EQ(app->ExtraInstructionCalls(), 0);

  // F1 three times during the game, each repeated instruction closed with
  // a key; then 75 seconds of colouring.
  for (int i = 0; i < 3; ++i) {
    PressKey(VK_F1);
    EXPECT_TRUE(app->IsInstructionRunning());
    Wait(500);
    PressKey(VK_SPACE);
    EXPECT_FALSE(app->IsInstructionRunning());
  }
  EXPECT_EQ(app->ExtraInstructionCalls(), 3);
  Wait(75'000, 500);
  PaintEverything();
  ASSERT_TRUE(
      std::all_of(app->Coloured().begin(), app->Coloured().end(), [](bool b) { return b; }));

  // The reward: cloud and cartoon over the finished picture.
  const auto rewards = Screens();
  ASSERT_EQ(rewards.size(), 2u);
  IMDialogBase* reward = rewards.back();
  Wait(1000);
  ExpectScreen("shell-reward.png");
  Wait(1500);
  // The cartoon has ended: only the Exit picture is left on the reward.
  int live = 0;
  ForEach(reward, [&live](IMControl*) { ++live; });
  EXPECT_EQ(live, 1);
  const int64_t rewardEnded = platform::CurrentTime();
  ClickAt(POINT{760, 30});

  // The end screen, alone: the game screen and its reward have gone.
  ASSERT_EQ(Screens().size(), 1u);
  IMDialogBase* end = TopScreen();
  ASSERT_TRUE(IsEndScreen(end));
  EXPECT_TRUE(Shows(end, u"Ваня"));
  EXPECT_TRUE(Shows(end, u"00517"));
  EXPECT_TRUE(Shows(end, u"Игра «Пестрель»"));
  EXPECT_TRUE(FindButton(end, u"PrintButton")->IsEnabled());
  EXPECT_TRUE(FindButton(end, u"SaveAsButton")->IsEnabled());
  ExpectScreen("shell-end-screen.png");

  Click(FindButton(end, u"CloseButton"));
  EXPECT_TRUE(quit);
  Finish();

  const auto rows = RowsOf(u"Ваня");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_THAT(rows[0], ElementsAre(std::u16string(results::kStartTimeCaption),
                                   results::FormatStartTime(gameOpened)));
  EXPECT_THAT(rows[1],
              ElementsAre(std::u16string(results::kExtraInstructionCallsCaption), u"3"));
  const std::string seconds = std::to_string(rewardEnded - gameOpened);
  EXPECT_THAT(rows[2], ElementsAre(std::u16string(results::kTotalSecondsCaption),
                                   std::u16string(seconds.begin(), seconds.end())));
  EXPECT_THAT(rows[3], IsEmpty());
}

TEST_F(ProgramRun, AnEmptyNameRunsWithoutStatisticsAndGreysPrintAndSaveAs) {
  Start();
  PressEnter();
  EXPECT_EQ(app->Workbook(), nullptr);
  PressKey(VK_ESCAPE);
  ASSERT_NE(app->GameScreen(), nullptr);
  PaintEverything();
  ClickAt(POINT{760, 30});
  IMDialogBase* end = TopScreen();
  ASSERT_TRUE(IsEndScreen(end));
  for (const char16_t* skin : {u"PrintButton", u"SaveAsButton"}) {
    auto* button = FindButton(end, skin);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsEnabled()) << platform::Utf16ToUtf8(skin);
    EXPECT_EQ(button->colour, 0xFF808080u);
    // A click reaches the button and does nothing.
    int clicks = 0;
    button->ConnectClicked([&clicks](const IMMouseEvent&) { return ++clicks, 0L; });
    Click(button);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(TopScreen(), end);
  }
  ExpectScreen("shell-end-screen-no-name.png");
  // The other buttons work.
  Click(FindButton(end, u"CloseButton"));
  EXPECT_TRUE(quit);
  Finish();
  EXPECT_FALSE(std::filesystem::exists(StatisticsFile()));
}

TEST_F(ProgramRun, RetryOnTheEndScreenRunsTheGameAgainTimedFromItsOwnStart) {
  Start();
  ConfirmName(u"Оля");
  PressKey(VK_ESCAPE);
  FinishThePicture();
  IMDialogBase* end = TopScreen();
  ASSERT_TRUE(IsEndScreen(end));

  Click(FindButton(end, u"RetryButton"));
  ASSERT_EQ(Screens().size(), 1u);
  ASSERT_TRUE(IsStartScreen(TopScreen()));
  // The field starts empty.
  EXPECT_EQ(FindFirst<IMEditBar>(TopScreen())->GetText(), u"");
  Wait(10'000, 1000);
  ConfirmName(u"Оля");
  PressKey(VK_ESCAPE);
  // The game again, not straight the end screen.
  EXPECT_EQ(TopScreen(), app->GameScreen());
  const int64_t secondStart = platform::CurrentTime();
  Wait(20'000, 1000);
  PressKey(VK_F12);
  Click(FindButton(app->ExitPrompt(), u"CloseButton"));
  EXPECT_TRUE(quit);
  Finish();

  // Both runs reach the file: the first one's four rows, then the second
  // one's start row (it ended before the picture was finished).
  const auto rows = RowsOf(u"Оля");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].back(), results::FormatStartTime(secondStart));
}

TEST_F(ProgramRun, EnterOnTheEndScreenDoesNothing) {
  Start();
  ConfirmName(u"Петя");
  PressKey(VK_ESCAPE);
  PaintEverything();
  ClickAt(POINT{760, 30});
  IMDialogBase* end = TopScreen();
  ASSERT_TRUE(IsEndScreen(end));
  Click(end);  // the end screen takes the keys only once clicked
  const auto rowsBefore = app->Workbook()->Rows();
  PressEnter();
  PressEnter();
  EXPECT_EQ(Screens(), std::vector<IMDialogBase*>{end});
  EXPECT_EQ(app->Workbook()->Rows(), rowsBefore);
}

TEST_F(ProgramRun, ClosingTheWindowThroughTheSystemWritesTheStatisticsToo) {
  Start();
  ConfirmName(u"Маша");
  PressKey(VK_ESCAPE);
  Post(WM_CLOSE, 0);
  Step();
  EXPECT_TRUE(quit);
  Finish();
  const auto rows = RowsOf(u"Маша");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].front(), results::kStartTimeCaption);
}

TEST_F(ProgramRun, ANewPupilAfterRetryKeepsTheFirstPupilsRows) {
  Start();
  ConfirmName(u"Коля");
  PressKey(VK_ESCAPE);
  PaintEverything();
  ClickAt(POINT{760, 30});
  Click(FindButton(TopScreen(), u"RetryButton"));
  ConfirmName(u"Даша");
  PressKey(VK_ESCAPE);
  PaintEverything();
  ClickAt(POINT{760, 30});
  Click(FindButton(TopScreen(), u"CloseButton"));
  Finish();
  EXPECT_EQ(RowsOf(u"Коля").size(), 4u);
  EXPECT_EQ(RowsOf(u"Даша").size(), 4u);
}

// A run with no name after Retry went into the sheet of the pupil before,
// and its end screen offered Print and Save As with no name: a run without
// a name has no workbook.
TEST_F(ProgramRun, ARunWithoutANameAfterRetryLeavesTheLastPupilsSheetAlone) {
  Start();
  ConfirmName(u"Оля");
  PressKey(VK_ESCAPE);
  FinishThePicture();
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  ASSERT_EQ(RowsOf(u"Оля").size(), 4u);

  Click(FindButton(TopScreen(), u"RetryButton"));
  // Spaces alone are no name either.
  Type(u"  ");
  PressEnter();
  EXPECT_EQ(app->Workbook(), nullptr);
  PressKey(VK_ESCAPE);
  PressKey(VK_F12);
  Click(FindButton(app->ExitPrompt(), u"RetryButton"));
  ASSERT_TRUE(IsEndScreen(Screens()[0]));
  EXPECT_FALSE(FindButton(Screens()[0], u"PrintButton")->IsEnabled());
  Click(FindButton(TopScreen(), u"ExitButton"));
  Finish();
  EXPECT_EQ(RowsOf(u"Оля").size(), 4u);
}

// A run that could be written nowhere (neither into the pupil's outbox nor
// into the class's records folder) is kept in memory, the end screen says
// why in one line, and it is delivered once the folder answers, here with
// the next pupil's run.
TEST_F(ProgramRun, ARunWrittenNowhereIsSaidOnTheEndScreenAndDeliveredLater) {
  const std::filesystem::path folder = StatisticsFile().parent_path();
  for (const char* blocked : {"outbox", "records"}) {
    std::ofstream(folder / blocked) << "a file where a folder belongs";
  }
  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  FinishThePicture();
  IMDialogBase* end = TopScreen();
  ASSERT_TRUE(IsEndScreen(end));
  EXPECT_TRUE(Texts(end).find(u"Статистика не сохранена: на месте файла лежит не файл") !=
              std::u16string::npos);
  ExpectScreen("shell-end-screen-not-saved.png");

  // Another pupil: Ваня's run is kept for later, not dropped.
  Click(FindButton(end, u"RetryButton"));
  ConfirmName(u"Оля");
  std::filesystem::remove(folder / "outbox");
  std::filesystem::remove(folder / "records");
  PressKey(VK_ESCAPE);
  PressKey(VK_F12);
  Click(FindButton(app->ExitPrompt(), u"CloseButton"));
  Finish();
  EXPECT_EQ(RowsOf(u"Ваня").size(), 4u);
  EXPECT_EQ(RowsOf(u"Оля").size(), 1u);
}

// The end screen says where the run is: here, without a class's folder on
// the machine, in this user's own.
TEST_F(ProgramRun, TheEndScreenSaysWhereTheRunIs) {
  Start();
  ConfirmName(u"Ваня");
  PressKey(VK_ESCAPE);
  FinishThePicture();
  ASSERT_TRUE(IsEndScreen(TopScreen()));
  EXPECT_TRUE(Texts(TopScreen()).find(u"Результат сохранён на этом компьютере.") !=
              std::u16string::npos);
  EXPECT_EQ(RowsOf(u"Ваня").size(), 4u) << "in the view before the program closes";
}

}  // namespace
