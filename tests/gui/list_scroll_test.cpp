// The list and the scroll bar in a running window with the program's own
// skins, driven by window messages on the headless backends and the manual
// clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/List.h"
#include "engine/gui/MainWindow.h"
#include "engine/gui/Scroll.h"
#include "engine/platform/text/Utf.h"
#include "engine/res/ResourceManager.h"
#include "tests/render/engine_fixture.h"  // ColourNear
#include "tests/support/golden_image.h"
#include "tests/support/headless_program.h"

using ::testing::ElementsAre;

namespace {

class WidgetWindow : public HeadlessProgramTest {
 protected:
  WidgetWindow() {
    window->PlaceCursor(-100, -100);  // outside until a test moves it
    OpenWindow();
    baseTimers = root->TimerCount();
  }
  ~WidgetWindow() override { delete root; }

  // The main window with an empty screen on it.
  void OpenWindow() {
    root = CreateMainWindow(u"Игра", std::nullopt, false);
    screen = new IMDialogBase(root);
    Step();
  }

  // Handles what is queued, then one idle pass (update, frame, timers).
  void Step() {
    while (RunMessageLoopPass(root) == LoopPass::Message) {
    }
  }
  void Post(uint32_t message, uint32_t keys, int32_t x, int32_t y) {
    window->PostMessage(message, keys, MakeLParam(x, y));
  }
  void MoveTo(int32_t x, int32_t y) {
    window->PlaceCursor(x, y);
    Post(WM_MOUSEMOVE, held ? MK_LBUTTON : 0, x, y);
    Step();
  }
  void Press(int32_t x, int32_t y) {
    MoveTo(x, y);
    held = true;
    Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Step();
  }
  void Release(int32_t x, int32_t y) {
    held = false;
    Post(WM_LBUTTONUP, 0, x, y);
    Step();
  }
  void Click(int32_t x, int32_t y) {
    Press(x, y);
    Release(x, y);
  }
  void Wait(int64_t ms) {
    clock.Advance(ms);
    Step();
  }
  // Timers beyond those the window had before the test.
  size_t ExtraTimers() const { return root->TimerCount() - baseTimers; }

  IMWindow* root = nullptr;
  IMDialogBase* screen = nullptr;
  size_t baseTimers = 0;
  bool held = false;
};

// A 16 x 200 bar at (100, 50) of the screen, recording what it announces.
class ScrollBar : public WidgetWindow {
 protected:
  static constexpr int32_t kLeft = 100;
  static constexpr int32_t kTop = 50;
  static constexpr int32_t kX = kLeft + 8;  // the middle of the bar

  ScrollBar() { AddBar(); }
  void AddBar() {
    bar = new IMScroll(screen, RECT{kLeft, kTop, kLeft + 16, kTop + 200});
    bar->ConnectScrolled([this](const IMEvent& e, int32_t p) {
      EXPECT_EQ(e.source, bar);
      EXPECT_EQ(e.type, kEventGeneric);
      scrolled.push_back(p);
      scrolledAt.push_back(platform::timeGetTime());
      return 0L;
    });
    Step();
  }
  int32_t ThumbTop() const { return bar->thumb->GetRect().top; }
  int32_t ThumbLength() const {
    const RECT r = bar->thumb->GetRect();
    return r.bottom - r.top;
  }
  // Screen y of a point `y` pixels down the bar.
  static int32_t At(int32_t y) { return kTop + y; }

  IMScroll* bar = nullptr;
  std::vector<int32_t> scrolled;
  std::vector<uint32_t> scrolledAt;
};

TEST_F(ScrollBar, DefaultsShowATenthOfTheRangeAtTheTop) {
  EXPECT_EQ(bar->GetScrollPos(), 0);
  EXPECT_EQ(bar->upButton->GetRect(), (RECT{0, 0, 16, 16}));
  EXPECT_EQ(bar->downButton->GetRect(), (RECT{0, 184, 16, 200}));
  EXPECT_EQ(bar->ground->GetRect(), (RECT{0, 0, 16, 200}));
  EXPECT_EQ(bar->thumb->GetRect(), (RECT{0, 16, 16, 32}));
  // The track above reaches under the thumb, the track below starts at
  // its end.
  EXPECT_EQ(bar->pageUpArea->GetRect(), (RECT{0, 16, 16, 32}));
  EXPECT_EQ(bar->pageDownArea->GetRect(), (RECT{0, 32, 16, 184}));
}

TEST_F(ScrollBar, WithoutARectangleItRunsDownTheParentsRightEdge) {
  auto* side = new IMScroll(screen);
  Step();
  EXPECT_EQ(side->GetRect(), (RECT{784, 0, 800, 600}));
  EXPECT_EQ(side->downButton->GetRect(), (RECT{0, 584, 16, 600}));
  // 568 pixels of track, a tenth of them thumb.
  EXPECT_EQ(side->thumb->GetRect(), (RECT{0, 16, 16, 72}));
}

struct ClickCase {
  const char* what;
  int32_t start;
  int32_t y;  // down the bar
  int32_t position;
  int32_t thumbTop;
};

TEST_F(ScrollBar, OneClickStepsByATenthOfAPageOnAButtonAndByAPageOnTheTrack) {
  const ClickCase cases[] = {
      {"down button", 0, 192, 1, 17},
      {"track below the thumb", 0, 100, 10, 32},
      {"up button", 50, 8, 49, 98},
      {"track above the thumb", 50, 30, 40, 83},
      {"down button at the end", 90, 192, 90, 167},
      {"up button at the start", 0, 8, 0, 16},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    bar->SetScrollPos(c.start);
    scrolled.clear();
    Click(kX, At(c.y));
    EXPECT_EQ(bar->GetScrollPos(), c.position);
    EXPECT_EQ(ThumbTop(), c.thumbTop);
    if (c.position == c.start) {
      EXPECT_TRUE(scrolled.empty());
    } else {
      EXPECT_THAT(scrolled, ElementsAre(c.position));
    }
    // The release let go of the repeat.
    EXPECT_EQ(ExtraTimers(), 0u);
    EXPECT_FALSE(bar->IsRepeating());
  }
}

TEST_F(ScrollBar, HoldingTheDownButtonRepeatsAfterHalfASecondThenEveryFiftyMsToTheEnd) {
  Press(kX, At(192));
  const uint32_t pressedAt = platform::timeGetTime();
  EXPECT_EQ(bar->GetScrollPos(), 1);
  Wait(499);
  EXPECT_EQ(bar->GetScrollPos(), 1);
  Wait(1);
  EXPECT_EQ(bar->GetScrollPos(), 2);
  Wait(49);
  EXPECT_EQ(bar->GetScrollPos(), 2);
  Wait(1);
  EXPECT_EQ(bar->GetScrollPos(), 3);
  for (int i = 0; i < 100; ++i) Wait(50);
  EXPECT_EQ(bar->GetScrollPos(), 90);
  ASSERT_EQ(scrolled.size(), 90u);
  for (size_t i = 0; i < scrolled.size(); ++i) {
    EXPECT_EQ(scrolled[i], static_cast<int32_t>(i) + 1);
    const uint32_t expectedAt = i == 0 ? 0 : 500 + 50 * static_cast<uint32_t>(i - 1);
    EXPECT_EQ(scrolledAt[i] - pressedAt, expectedAt) << "step " << i + 1;
  }
  EXPECT_EQ(ThumbTop(), 16 + 168 * 90 / 100);
  // One timer at a time, gone with the release.
  EXPECT_EQ(ExtraTimers(), 1u);
  Release(kX, At(192));
  EXPECT_EQ(ExtraTimers(), 0u);
  Wait(1000);
  EXPECT_EQ(scrolled.size(), 90u);
}

TEST_F(ScrollBar, HoldingTheTrackPagesUntilTheMouseLeavesIt) {
  Press(kX, At(150));
  EXPECT_EQ(bar->GetScrollPos(), 10);
  Wait(500);
  EXPECT_EQ(bar->GetScrollPos(), 20);
  MoveTo(kX + 40, At(150));  // off the bar, the button still down
  EXPECT_EQ(ExtraTimers(), 0u);
  Wait(1000);
  EXPECT_EQ(bar->GetScrollPos(), 20);
  Release(kX + 40, At(150));
}

TEST_F(ScrollBar, DraggingTheThumbFollowsTheMouseAndRoundsThePosition) {
  Press(kX, At(24));  // the middle of the thumb
  EXPECT_TRUE(bar->IsDragging());
  EXPECT_TRUE(scrolled.empty());
  MoveTo(kX, At(24 + 84));
  EXPECT_EQ(bar->GetScrollPos(), 50);  // 100 * 84 / 168 + 0.5, rounded down
  EXPECT_THAT(scrolled, ElementsAre(50));
  EXPECT_EQ(ThumbTop(), 16 + 84);
  // One pixel more: 50.6 rounds to 51, and the thumb is where the mouse
  // put it, not where 51 would put it (101, not 16 + 168 * 51 / 100).
  MoveTo(kX, At(24 + 85));
  EXPECT_EQ(bar->GetScrollPos(), 51);
  EXPECT_EQ(ThumbTop(), 101);
  Release(kX, At(24 + 85));
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_THAT(scrolled, ElementsAre(50, 51));
}

TEST_F(ScrollBar, DragStopsAtTheEndsOfTheTrack) {
  Press(kX, At(24));
  MoveTo(kX, At(400));
  EXPECT_EQ(ThumbTop(), 168);  // 200 - 16 - 16
  EXPECT_EQ(bar->GetScrollPos(), 90);
  MoveTo(kX, At(-300));
  EXPECT_EQ(ThumbTop(), 16);
  EXPECT_EQ(bar->GetScrollPos(), 0);
  Release(kX, At(-300));
}

// Crossing the buttons or the track on the way must not drop the thumb:
// their leave ends a repeat, not a drag.
TEST_F(ScrollBar, DragGoesOnOverTheButtons) {
  Press(kX, At(24));
  MoveTo(kX, At(195));  // over the down button, the thumb at the end
  EXPECT_EQ(bar->GetScrollPos(), 90);
  MoveTo(kX, At(100));  // leaves the down button for the track
  EXPECT_TRUE(bar->IsDragging());
  EXPECT_EQ(ThumbTop(), 168 + 100 - 195);
  EXPECT_EQ(bar->GetScrollPos(), 34);  // 100 * 57 / 168 = 33.9
  MoveTo(kX, At(60));                  // and the track for the thumb
  EXPECT_EQ(ThumbTop(), 73 + 60 - 100);
  EXPECT_EQ(bar->GetScrollPos(), 10);  // 100 * 17 / 168 = 10.1
  Release(kX, At(60));
}

TEST_F(ScrollBar, AReleaseAnywhereOrLeavingTheWindowEndsADrag) {
  // Released far to the right of the bar.
  Press(kX, At(24));
  MoveTo(kX + 300, At(24 + 84));
  EXPECT_EQ(bar->GetScrollPos(), 50);
  Release(kX + 300, At(24 + 84));
  MoveTo(kX + 300, At(24));
  EXPECT_EQ(bar->GetScrollPos(), 50);

  // The pointer leaves the window while the button is down.
  Press(kX, At(16 + 84 + 8));
  MoveTo(kX, At(16 + 84 + 8 + 20));
  const int32_t before = bar->GetScrollPos();
  window->PlaceCursor(-5, -5);  // no message: the window finds out on its next pass
  Step();
  EXPECT_FALSE(bar->IsDragging());
  held = false;
  MoveTo(kX, At(30));
  EXPECT_EQ(bar->GetScrollPos(), before);
}

struct ClampCase {
  const char* what;
  int32_t start;
  void (*change)(IMScroll*);
  int32_t position;
};

TEST_F(ScrollBar, RangeAndPageChangesClampThePositionSilently) {
  const ClampCase cases[] = {
      {"range shrinks", 90, [](IMScroll* b) { b->SetRange(0, 50); }, 40},
      {"range moves up", 5, [](IMScroll* b) { b->SetRange(10, 100); }, 10},
      {"page grows", 90, [](IMScroll* b) { b->SetPageSize(20); }, 80},
      {"page shrinks", 90, [](IMScroll* b) { b->SetPageSize(5); }, 90},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.what);
    bar->SetRange(0, 100);
    bar->SetPageSize(10);
    bar->SetScrollPos(c.start);
    scrolled.clear();
    c.change(bar);
    EXPECT_EQ(bar->GetScrollPos(), c.position);
    EXPECT_TRUE(scrolled.empty());
  }
  // The new range is laid out at once: 40 of 0 ... 50 with a page of 10.
  bar->SetRange(0, 50);
  bar->SetPageSize(10);
  bar->SetScrollPos(40);
  EXPECT_EQ(ThumbTop(), 16 + 168 * 40 / 50);
  EXPECT_EQ(ThumbLength(), 168 * 10 / 50);
}

TEST_F(ScrollBar, SetScrollPosClampsAndAnnouncesOnlyChanges) {
  bar->SetScrollPos(200);
  bar->SetScrollPos(90);
  bar->SetScrollPos(-5);
  bar->SetScrollPos(0);
  EXPECT_THAT(scrolled, ElementsAre(90, 0));
}

// A range starting above 0 is laid out from its own start: at its minimum
// the thumb is at the top of the track, not part-way down.
TEST_F(ScrollBar, ARangeAwayFromZeroIsLaidOutFromItsMinimum) {
  bar->SetRange(100, 200);
  EXPECT_EQ(bar->GetScrollPos(), 100);
  EXPECT_EQ(ThumbTop(), 16);
  bar->SetScrollPos(150);
  EXPECT_EQ(ThumbTop(), 16 + 84);
  Press(kX, At(16 + 84 + 8));
  MoveTo(kX, At(400));
  EXPECT_EQ(bar->GetScrollPos(), 190);
  Release(kX, At(400));
}

TEST_F(ScrollBar, AnEmptyRangeFillsTheTrackAndIgnoresStepsAndDrags) {
  bar->SetRange(0, 0);
  EXPECT_EQ(bar->GetScrollPos(), 0);
  EXPECT_EQ(bar->thumb->GetRect(), (RECT{0, 16, 16, 184}));
  scrolled.clear();
  Press(kX, At(192));
  Wait(600);
  Release(kX, At(192));
  Press(kX, At(100));
  MoveTo(kX, At(150));
  Release(kX, At(150));
  EXPECT_TRUE(scrolled.empty());
  EXPECT_EQ(ExtraTimers(), 0u);
  EXPECT_EQ(bar->thumb->GetRect(), (RECT{0, 16, 16, 184}));
}

TEST_F(ScrollBar, APageLargerThanTheRangeKeepsTheThumbOnTheTrack) {
  bar->SetPageSize(150);
  EXPECT_EQ(bar->GetScrollPos(), -50);
  EXPECT_EQ(bar->thumb->GetRect(), (RECT{0, 16, 16, 184}));
}

TEST_F(ScrollBar, ClosingTheBarWhileRepeatingRemovesItsTimer) {
  Press(kX, At(192));
  ASSERT_EQ(ExtraTimers(), 1u);
  bar->Close();
  EXPECT_EQ(ExtraTimers(), 0u);
  Step();  // deleted here
  Wait(1000);
  Release(kX, At(192));
  EXPECT_THAT(scrolled, ElementsAre(1));
}

// What the window still held when the last of its children went.
struct Leftovers {
  size_t timers = 0;
  size_t moveSlots = 0;
};

// A child in a layer above everything else: the window deletes it after
// the screen with the bar, while the window itself is still whole, and it
// notes what the window holds by then.
class TeardownWitness : public IMDialogBase {
 public:
  TeardownWitness(IMWindow* window, Leftovers* seen)
      : IMDialogBase(window, RECT{0, 0, 0, 0}, 100), window(window), seen(seen) {}
  ~TeardownWitness() override {
    *seen = Leftovers{window->TimerCount(), window->MouseMoved.num_slots()};
  }

 private:
  IMWindow* window;
  Leftovers* seen;
};

// Guards against a bar that, deleted with its window in the middle of a
// repeat or a drag, leaves its timer or its hold on the window's moves
// behind: a slot bound to a deleted bar, or a timer with nobody to stop
// it. The sanitizers see any use of the deleted bar on the way.
TEST_F(ScrollBar, DeletingTheWindowWhileRepeatingOrDraggingIsSafe) {
  struct Case {
    const char* what;
    std::function<void()> start;
    std::function<bool()> goingOn;
  };
  const Case cases[] = {
      {"repeat on the down button", [this] { Press(kX, At(192)); },
       [this] { return bar->IsRepeating() && ExtraTimers() == 1; }},
      {"drag of the thumb",
       [this] {
         Press(kX, At(24));
         MoveTo(kX, At(24 + 84));
       },
       [this] { return bar->IsDragging() && scrolled.size() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t moveSlots = root->MouseMoved.num_slots();
    c.start();
    ASSERT_TRUE(c.goingOn());

    Leftovers left;
    new TeardownWitness(root, &left);
    delete root;
    EXPECT_EQ(left.timers, baseTimers);
    EXPECT_EQ(left.moveSlots, moveSlots);

    // Time, moves and the release go on in a new window; nothing reaches
    // the old bar.
    scrolled.clear();
    OpenWindow();
    AddBar();
    Wait(1000);
    MoveTo(kX, At(150));
    Release(kX, At(150));
    EXPECT_TRUE(scrolled.empty());
    EXPECT_EQ(ExtraTimers(), 0u);
  }
}

// --- List -------------------------------------------------------------------

class ListBox : public WidgetWindow {
 protected:
  static constexpr int32_t kLeft = 30;
  static constexpr int32_t kTop = 58;

  ListBox() {
    list = new IMList(screen);
    list->SetRect(RECT{kLeft, kTop, kLeft + 300, kTop + 100});
    for (const char16_t* name : {u"Принтер в классе", u"Учительская", u"PDF"}) {
      list->AddItem(name);
    }
    Step();
  }
  // Screen position of a point (x, y) of the list's inside.
  static POINT Inside(int32_t x, int32_t y) { return POINT{kLeft + 1 + x, kTop + 1 + y}; }
  void ClickInside(int32_t x, int32_t y) {
    const POINT p = Inside(x, y);
    Click(p.x, p.y);
  }

  IMList* list = nullptr;
};

TEST_F(ListBox, FrameGroundAndItemsFillTheRectangle) {
  EXPECT_EQ(list->GetRect(), (RECT{30, 58, 330, 158}));
  EXPECT_EQ(list->frame->GetRect(), (RECT{30, 58, 330, 158}));
  EXPECT_EQ(list->inner->GetRect(), (RECT{1, 1, 299, 99}));
  EXPECT_EQ(list->ground->GetRect(), (RECT{1, 1, 299, 99}));
  EXPECT_EQ(list->leftLine->GetRect(), (RECT{0, 0, 1, 100}));
  EXPECT_EQ(list->topLine->GetRect(), (RECT{0, 0, 300, 1}));
  EXPECT_EQ(list->bottomLine->GetRect(), (RECT{0, 99, 300, 100}));
  EXPECT_EQ(list->rightLine->GetRect(), (RECT{299, 0, 300, 100}));
  ASSERT_EQ(list->items.size(), 3u);
  int32_t y = 0;
  for (const IMList::Item* item : list->items) {
    EXPECT_EQ(item->GetRect().top, y);
    EXPECT_EQ(item->GetRect().left, 0);
    EXPECT_GT(item->GetHeight(), 0);
    EXPECT_EQ(item->colour, 0xFF000000u);
    y += item->GetHeight();
  }
  EXPECT_EQ(list->selected, nullptr);
  EXPECT_TRUE(list->highlight->IsHidden());
}

TEST_F(ListBox, ClickingAnItemSelectsItAndBandsItsLine) {
  IMList::Item* second = list->items[1];
  const RECT r = second->GetRect();
  ClickInside(5, r.top + 2);
  EXPECT_EQ(list->selected, second);
  EXPECT_FALSE(list->highlight->IsHidden());
  EXPECT_EQ(list->highlight->GetRect(), (RECT{0, r.top, 298, r.bottom + 1}));
  // Clicking it again keeps it.
  ClickInside(5, r.top + 2);
  EXPECT_EQ(list->selected, second);
  // Another line moves the band there.
  const RECT third = list->items[2]->GetRect();
  ClickInside(2, third.top + 1);
  EXPECT_EQ(list->selected, list->items[2]);
  EXPECT_EQ(list->highlight->GetRect(), (RECT{0, third.top, 298, third.bottom + 1}));
}

TEST_F(ListBox, AClickBesideTheTextOrBelowTheItemsHitsNothing) {
  list->Select(list->items[0]);
  const RECT r = list->items[2]->GetRect();  // "PDF", the shortest
  ClickInside(r.right + 5, r.top + 2);
  EXPECT_EQ(list->selected, list->items[0]);
  ClickInside(5, 90);
  EXPECT_EQ(list->selected, list->items[0]);
}

TEST_F(ListBox, SelectingNothingHidesTheBand) {
  list->Select(list->items[0]);
  list->Select(nullptr);
  EXPECT_EQ(list->selected, nullptr);
  EXPECT_TRUE(list->highlight->IsHidden());
}

TEST_F(ListBox, ClosingTheListTakesItsFrameAway) {
  list->Close();
  Step();
  EXPECT_TRUE(screen->GetLayers().empty());
}

// --- A list longer than its box ---------------------------------------------

// Fourteen printers in the 300 x 100 box: the lines below the fifth were
// drawn under the frame and could never be reached.
class LongList : public ListBox {
 protected:
  LongList() {
    for (int i = 4; i <= 14; ++i) list->AddItem(u"Кабинет " + platform::Utf8ToUtf16(std::to_string(i)));
    Step();
  }
  int32_t LineHeight() const { return list->items[0]->GetHeight(); }
  // Where item `i`'s line stands on the screen now.
  RECT OnScreen(size_t i) const {
    return OffsetRect(list->items[i]->GetRect(), kLeft + list->inner->GetRect().left,
                      kTop + list->inner->GetRect().top);
  }
  void Wheel(int32_t notches) {
    const POINT p = Inside(100, 50);
    MoveTo(p.x, p.y);
    window->PostMessage(WM_MOUSEWHEEL, static_cast<uint32_t>(notches * 120) << 16,
                        MakeLParam(p.x, p.y));
    Step();
  }
};

TEST_F(LongList, TheBarAppearsInsideTheFrameAndNarrowsTheLines) {
  ASSERT_EQ(list->items.size(), 14u);
  EXPECT_FALSE(list->scrollBar->IsHidden());
  EXPECT_EQ(list->scrollBar->GetRect(), (RECT{283, 1, 299, 99}));
  EXPECT_EQ(list->inner->GetWidth(), 298 - 16);
  EXPECT_EQ(list->scrollBar->GetMaximum(), 14 * LineHeight());
  EXPECT_EQ(list->scrollBar->GetPageSize(), 98);
  list->Select(list->items[0]);
  EXPECT_EQ(list->highlight->GetRect().right, 282);
}

// The down button, the track and the wheel each bring the last line in,
// and it can then be chosen with a click.
TEST_F(LongList, EveryLineCanBeScrolledToAndClicked) {
  const RECT bar = OffsetRect(list->scrollBar->GetRect(), kLeft, kTop);
  const int32_t barX = (bar.left + bar.right) / 2;
  // The track below the thumb pages until the end.
  for (int i = 0; i < 10; ++i) Click(barX, bar.bottom - 20);
  EXPECT_EQ(list->scrollBar->GetScrollPos(), 14 * LineHeight() - 98);
  const RECT last = OnScreen(13);
  EXPECT_EQ(last.bottom, kTop + 99);
  Click(last.left + 3, last.top + 3);
  EXPECT_EQ(list->selected, list->items[13]);
  EXPECT_EQ(list->TextOf(list->selected), u"Кабинет 14");
  // The up button steps back by a tenth of the page.
  Click(barX, bar.top + 8);
  EXPECT_EQ(list->scrollBar->GetScrollPos(), 14 * LineHeight() - 98 - 9);

  Wheel(20);  // away from the user: back to the top, and no further
  EXPECT_EQ(list->scrollBar->GetScrollPos(), 0);
  EXPECT_EQ(OnScreen(0).top, kTop + 1);
  Wheel(-2);
  EXPECT_EQ(list->scrollBar->GetScrollPos(), 2 * LineHeight());
  const RECT third = OnScreen(2);
  EXPECT_EQ(third.top, kTop + 1);
  Click(third.left + 3, third.top + 3);
  EXPECT_EQ(list->selected, list->items[2]);
}

TEST_F(LongList, ScrollIntoViewMovesTheLeastThatShowsTheWholeLine) {
  list->ScrollIntoView(list->items[10]);
  EXPECT_EQ(list->scrollBar->GetScrollPos(), 11 * LineHeight() - 98);
  EXPECT_EQ(OnScreen(10).bottom, kTop + 99);
  // Already whole in view: nothing moves.
  list->ScrollIntoView(list->items[9]);
  EXPECT_EQ(list->scrollBar->GetScrollPos(), 11 * LineHeight() - 98);
  list->ScrollIntoView(list->items[1]);
  EXPECT_EQ(list->scrollBar->GetScrollPos(), LineHeight());
  EXPECT_EQ(OnScreen(1).top, kTop + 1);
}

// A queue's name longer than the box was drawn on under the bar's buttons.
TEST_F(LongList, ALongLineIsCutWithAnEllipsisAndKeepsItsWholeText) {
  const std::u16string name = u"Кабинет информатики, второй этаж, принтер у окна (цветной)";
  IMList::Item* item = list->AddItem(name);
  Step();
  EXPECT_LE(item->GetRect().right, list->inner->GetWidth());
  const std::u16string shown = item->GetPlainText();
  ASSERT_GT(shown.size(), 1u);
  EXPECT_EQ(shown.back(), u'…');
  EXPECT_EQ(name.substr(0, shown.size() - 1), shown.substr(0, shown.size() - 1));
  EXPECT_EQ(list->TextOf(item), name);
  // Short lines are left whole.
  EXPECT_EQ(list->items[0]->GetPlainText(), u"Принтер в классе");
  EXPECT_EQ(list->TextOf(nullptr), u"");
}

// --- Picture ----------------------------------------------------------------

// A list with its second line selected and a bar scrolled part-way, as the
// program draws them.
TEST_F(ListBox, ListAndScrollBarAsDrawn) {
  screen->CreatePicture(0, 0, u"DefaultBackGround", -1);
  auto* bar = new IMScroll(screen, RECT{340, 58, 356, 258});
  bar->SetScrollPos(30);
  list->Select(list->items[1]);
  Step();
  EXPECT_TRUE(golden::MatchesReference("list-scroll.png", *device));
  // The frame line, the white ground, the band over the white and the
  // text on it.
  EXPECT_EQ(device->PixelAt(30, 100), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(329, 100), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(100, 157), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(300, 150), 0xFFFFFFFFu);
  const RECT band = list->highlight->GetRect();
  const POINT inBand = Inside(290, band.top + 2);
  // #0056FF at alpha 28 over white (the frame's own alpha is the
  // blend's, not the screen's).
  const uint32_t banded = device->PixelAt(inBand.x, inBand.y) | 0xFF000000u;
  EXPECT_TRUE(ColourNear(banded, 0xFFE3ECFFu, 2)) << std::hex << banded;
  // The thumb of position 30 stands on the track, below the up button.
  const int32_t thumbTop = 58 + 16 + 168 * 30 / 100;
  EXPECT_NE(device->PixelAt(348, thumbTop + 4), device->PixelAt(348, thumbTop - 4));
}

}  // namespace
