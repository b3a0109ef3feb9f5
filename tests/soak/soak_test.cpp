// Twenty complete exercises in one process, Retry between them, on the
// headless window, device and sound output: nothing the program holds may
// keep growing from run to run, and the workbook keeps every run.
//
// Each run takes a slightly different path (the instruction skipped at a
// different moment, F1 and the exit prompt in some runs), so that what one
// path leaves behind shows as growth. What is counted is taken on the fresh
// start screen after each Retry, when everything of the run before should
// be gone.

#include <gmock/gmock.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/results/workbook/StatisticsCaptions.h"
#include "engine/platform/resources/EmbeddedData.h"
#include "engine/sound/CSoundStream.h"
#include "tests/app/shell/shell_fixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PESTREL_SOAK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PESTREL_SOAK_UNDER_ASAN 1
#endif

#ifdef PESTREL_SOAK_UNDER_ASAN
// The sanitizer runtime's count of live heap bytes (GCC ships no header
// declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Freed memory is held back 256 MB deep by default, which would show as
// resident memory growing for the first hundred runs; a shallow quarantine
// still catches a use soon after a free.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }
#endif

namespace {

constexpr int kRuns = 20;
// From this run on nothing may grow.
constexpr int kSteadyFrom = 3;
// Handles the texture table may gain once its runs are steady.
constexpr uint32_t kTextureTableSlack = 4;
// Allowed drift of the heap and of resident memory between the steady runs:
// allocator bookkeeping and caches that fill in steps. A texture of the
// screen alone is 2 MB, a leaked cartoon frame over 100 KB a run.
constexpr int64_t kHeapSlackBytes = 256 * 1024;
// The workbook is read afresh at each start and holds every run so far: its
// document grows by four rows a run (about 13 KB of the XML parser's
// blocks, seen here).
constexpr int64_t kWorkbookBytesPerRun = 24 * 1024;
constexpr int64_t kResidentSlackBytes = 3 * 1024 * 1024;

size_t EntriesIn(const char* folder) {
  std::error_code error;
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(folder, error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++n;
  }
  return n;
}

int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return int64_t{resident} * ::sysconf(_SC_PAGESIZE);
}

int64_t HeapBytesInUse() {
#ifdef PESTREL_SOAK_UNDER_ASAN
  return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<int64_t>(::mallinfo2().uordblks);
#endif
}

size_t SlotsOf(const IMControl& c) {
  return c.Drawn.num_slots() + c.Closing.num_slots() + c.Updated.num_slots() +
         c.Disabled.num_slots() + c.Enabled.num_slots() + c.Hidden.num_slots() +
         c.Shown.num_slots() + c.Invalidated.num_slots() + c.FocusGained.num_slots() +
         c.FocusLost.num_slots() + c.MouseMoved.num_slots() + c.MouseButton.num_slots() +
         c.Clicked.num_slots() + c.MouseEntered.num_slots() + c.MouseLeft.num_slots() +
         c.DoubleClicked.num_slots() + c.KeyMessage.num_slots() + c.KeyDown.num_slots() +
         c.KeyUp.num_slots();
}

// What the program holds at one moment.
struct Holdings {
  size_t liveTextures = 0;
  uint32_t textureTable = 0;
  size_t timers = 0;
  uint32_t soundStreams = 0;
  size_t soundSlots = 0;
  size_t fonts = 0;
  size_t controls = 0;
  size_t rootSlots = 0;
  size_t playing = 0;
  size_t openFiles = 0;
  int64_t heapBytes = 0;
  int64_t residentBytes = 0;

  // Everything but memory, which is compared with some slack.
  // The texture table is left out: its size is the most textures ever live
  // at one moment, which a longer text on one end screen than on any before
  // (its run's figures) may raise by a handle once. The live textures are
  // what would grow with a leak.
  auto Counts() const {
    return std::vector<size_t>{liveTextures, timers,   soundStreams, soundSlots, fonts,
                               controls,     rootSlots, playing,     openFiles};
  }
};

std::string Describe(const Holdings& h) {
  return "textures " + std::to_string(h.liveTextures) + "/" + std::to_string(h.textureTable) +
         ", timers " + std::to_string(h.timers) + ", sounds " + std::to_string(h.soundStreams) +
         " (" + std::to_string(h.soundSlots) + " slots), fonts " + std::to_string(h.fonts) +
         ", controls " + std::to_string(h.controls) + ", root slots " +
         std::to_string(h.rootSlots) + ", playing " + std::to_string(h.playing) + ", files " +
         std::to_string(h.openFiles) + ", heap " + std::to_string(h.heapBytes / 1024) +
         " KB, resident " + std::to_string(h.residentBytes / 1024) + " KB";
}

class Soak : public ProgramFixture {
 protected:
  // Ten minutes of sound, some 100 MB, would otherwise pile up in the test
  // output's record.
  Soak() { audio->KeepCapture(false); }

  Holdings Take() {
    Holdings h;
    IMResourceManager& engine = *engineInstance;
    h.textureTable = engine.HandleCount();
    for (uint32_t handle = 0; handle < h.textureTable; ++handle) {
      h.liveTextures += engine.Entry(handle) != nullptr;
    }
    h.timers = app->Window()->TimerCount();
    h.soundStreams = engine.LastSoundId();
    for (uint32_t id = 1; id <= h.soundStreams; ++id) {
      if (CSoundStream* s = engine.FindStream(id)) {
        h.soundSlots += s->playSignal.num_slots() + s->finishedSignal.num_slots() +
                        s->stopSignal.num_slots();
      }
    }
    h.fonts = engine.FontCount();
    ForEach(app->Window(), [&h](IMControl*) { ++h.controls; });
    h.rootSlots = SlotsOf(*app->Window());
    SettlePlaybackThreads();
    h.playing = PlayingCount();
    h.openFiles = EntriesIn("/proc/self/fd");
    h.heapBytes = HeapBytesInUse();
    h.residentBytes = ResidentBytes();
    return h;
  }

  // One exercise from the start screen to the end screen. `run` picks the
  // moment the instruction is skipped and which of the extra keys are used.
  void OneExercise(int run, const std::u16string& pupil) {
    ASSERT_TRUE(IsStartScreen(TopScreen())) << "run " << run;
    ConfirmName(pupil);
    ASSERT_TRUE(app->IsInstructionRunning()) << "run " << run;
    // Skipped somewhere in its first 38 seconds: before the pointer shows,
    // in the middle of a glide, during a click, after the cloud's blink.
    Wait(int64_t{run} * 1900 % 39'000, 250);
    PressKey(VK_ESCAPE);
    if (app->IsInstructionRunning()) PressKey(VK_SPACE);
    ASSERT_EQ(TopScreen(), app->GameScreen()) << "run " << run;
    if (run % 3 == 1) {
      // The instruction again, left in a glide by any key.
      PressKey(VK_F1);
      Wait(20'750, 250);
      PressKey('Q');
      EXPECT_FALSE(app->IsInstructionRunning()) << "run " << run;
    }
    if (run % 4 == 2) {
      PressKey(VK_F12);
      ASSERT_NE(app->ExitPrompt(), nullptr) << "run " << run;
      Click(FindButton(app->ExitPrompt(), u"CancelButton"));
    }
    PaintEverything();
    // The reward's cartoon played through, then its Exit.
    Wait(3000, 40);
    ClickAt(POINT{760, 30});
    ASSERT_TRUE(IsEndScreen(TopScreen())) << "run " << run;
  }
};

TEST_F(Soak, TwentyExercisesInARowHoldNoMoreFromTheThirdOnAndAreAllRecorded) {
  const std::u16string pupils[] = {u"Соня", u"Артём"};
  Start();
  // Each sound keeps its stream, decoder and buffer from its first play to
  // the end, and which praise is heard is chance: every sound is played
  // once first, so that a stream or a buffer more is a fault and not a
  // phrase heard for the first time.
  std::vector<uint32_t> sounds;
  for (const char16_t* numbered : {u"201", u"207", u"208", u"209", u"210", u"215"}) {
    sounds.push_back(engineInstance->LoadSound(numbered));
  }
  for (const char16_t* named : {u"MOUSE_CLICK_SOUND", u"ENDHELPSOUND", u"bravo_sound",
                                u"gotovo_sound", u"molodec_sound", u"otlichno_sound",
                                u"ura_sound"}) {
    const auto data = platform::FindNamedData(named);
    ASSERT_TRUE(data) << platform::Utf16ToUtf8(named);
    sounds.push_back(engineInstance->LoadSound(named, data->data(), data->size()));
  }
  for (uint32_t id : sounds) {
    ASSERT_TRUE(engineInstance->Play(id, false)) << "sound " << id;
    engineInstance->Stop(id);
  }
  Step();
  const uint32_t programSounds = engineInstance->LastSoundId();
  std::vector<Holdings> taken;
  for (int run = 1; run <= kRuns; ++run) {
    OneExercise(run, pupils[run % 2]);
    if (HasFatalFailure()) return;
    IMDialogBase* end = TopScreen();
    if (run == kRuns) {
      Click(FindButton(end, u"CloseButton"));
      break;
    }
    Click(FindButton(end, u"RetryButton"));
    // Two seconds on the new start screen with every playback thread
    // keeping up with the clock, so that what is still heard then is
    // still playing and not a thread that missed a step of the clock.
    for (int ms = 0; ms < 2000; ms += 20) {
      AdvanceAndSettle(20);
      Step();
    }
    ASSERT_TRUE(IsStartScreen(TopScreen())) << "after run " << run;
    taken.push_back(Take());
  }
  ASSERT_TRUE(quit);
  Finish();

  for (size_t i = 0; i < taken.size(); ++i) {
    std::printf("after run %zu: %s\n", i + 1, Describe(taken[i]).c_str());
  }
  const Holdings& steady = taken[kSteadyFrom - 1];
  for (size_t i = kSteadyFrom; i < taken.size(); ++i) {
    SCOPED_TRACE("after run " + std::to_string(i + 1) + " against run " +
                 std::to_string(kSteadyFrom));
    EXPECT_EQ(taken[i].soundStreams, programSounds);
    EXPECT_EQ(taken[i].Counts(), steady.Counts())
        << Describe(taken[i]) << "\nagainst " << Describe(steady);
    EXPECT_LE(taken[i].textureTable, steady.textureTable + kTextureTableSlack);
    const int64_t workbookGrowth =
        kWorkbookBytesPerRun * static_cast<int64_t>(i + 1 - kSteadyFrom);
    EXPECT_LE(taken[i].heapBytes - steady.heapBytes, kHeapSlackBytes + workbookGrowth);
  }
  // Resident memory moves several megabytes from one moment to the next
  // (the allocator's free lists, the sanitizer's quarantine draining): a
  // single high reading is noise, so the floor is compared, the lowest of
  // the last runs against the lowest of the first steady ones. What a run
  // keeps raises every reading after it, the lowest too.
  const auto lowest = [&taken](size_t from, size_t to) {
    int64_t least = std::numeric_limits<int64_t>::max();
    for (size_t i = from; i < to; ++i) least = std::min(least, taken[i].residentBytes);
    return least;
  };
  const size_t half = taken.size() / 2;
  EXPECT_LE(lowest(half, taken.size()) - lowest(kSteadyFrom - 1, half), kResidentSlackBytes)
      << "resident memory grew from " << lowest(kSteadyFrom - 1, half) / 1024 << " KB to "
      << lowest(half, taken.size()) / 1024 << " KB";

  // Ten runs for each pupil, four rows each (start, F1 count, seconds and a
  // blank row), all in the file.
  for (const std::u16string& pupil : pupils) {
    const auto rows = RowsOf(pupil);
    ASSERT_EQ(rows.size(), 4u * kRuns / 2) << platform::Utf16ToUtf8(pupil);
    for (size_t r = 0; r < rows.size(); r += 4) {
      EXPECT_EQ(rows[r].front(), results::kStartTimeCaption) << "row " << r;
      EXPECT_EQ(rows[r + 1].front(), results::kExtraInstructionCallsCaption) << "row " << r;
      EXPECT_EQ(rows[r + 2].front(), results::kTotalSecondsCaption) << "row " << r;
      EXPECT_TRUE(rows[r + 3].empty()) << "row " << r;
    }
  }
}

}  // namespace
