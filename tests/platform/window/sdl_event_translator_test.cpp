// SDL events into window messages, with hand-made events: no display.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/window/VirtualKeys.h"
#include "engine/platform/window/sdl/SdlEventTranslator.h"
#include "tests/platform/window/MessageMatchers.h"

namespace platform {
namespace {

// The state follows the type, and a nonzero `repeat` marks the event as auto-repeat.
SDL_Event Key(uint32_t type, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t mod,
              uint8_t repeat = 0) {
  SDL_Event e{};
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = keycode;
  e.key.keysym.mod = mod;
  return e;
}

// Copies at most size − 1 bytes; the last byte stays zero from the e{} initialisation, so the text
// is always terminated.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.text.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

// `clicks` is SDL's own count of quick clicks, which the translator must
// not go by.
SDL_Event Button(uint32_t type, uint8_t button, int32_t x, int32_t y, uint32_t timestamp = 0,
                 uint8_t clicks = 1) {
  SDL_Event e{};
  e.button.type = type;
  e.button.timestamp = timestamp;
  e.button.button = button;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// `state` is SDL's mask of buttons held during the motion, such as SDL_BUTTON_LMASK.
SDL_Event Motion(int32_t x, int32_t y, uint32_t state) {
  SDL_Event e{};
  e.motion.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = state;
  return e;
}

// preciseY is set to match y; `direction` tells whether the system has flipped the wheel.
SDL_Event Wheel(int32_t y, uint32_t direction, int32_t mouseX, int32_t mouseY) {
  SDL_Event e{};
  e.wheel.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.preciseY = static_cast<float>(y);
  e.wheel.direction = direction;
  e.wheel.mouseX = mouseX;
  e.wheel.mouseY = mouseY;
  return e;
}

SDL_Event WindowEvent(uint8_t event) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// Feeds every event to one translator in order, so held buttons, modifiers and the last press
// carry from event to event. Each Translate may append zero, one or more messages.
std::vector<MSG> TranslateAll(SdlEventTranslator& translator,
                              const std::vector<SDL_Event>& events) {
  std::vector<MSG> out;
  for (const SDL_Event& e : events) translator.Translate(e, &out);
  return out;
}

// The lParam of key messages: a repeat count of 1 in the low 16 bits, bit 24 for an extended key,
// bit 29 for Alt held, bit 30 for a key already down, and bit 31 for a release. kAltUp sets bits
// 31, 30 and 29, for example.
constexpr int32_t kDown = 0x00000001;
constexpr int32_t kRepeat = 0x40000001;
constexpr int32_t kUp = static_cast<int32_t>(0xC0000001u);
constexpr int32_t kAltDown = 0x20000001;
constexpr int32_t kAltUp = static_cast<int32_t>(0xE0000001u);
constexpr int32_t kExtendedDown = 0x01000001;
constexpr int32_t kExtendedUp = static_cast<int32_t>(0xC1000001u);

struct KeyCase {
  const char* name;
  SDL_Event event;
  std::vector<MSG> expected;
};

class SdlWindowKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlWindowKeys, BecomeKeyMessagesAndTheirCharacters) {
  // Each case gets a fresh translator, so no key or modifier is held from another case.
  SdlEventTranslator translator(800, 600);
  EXPECT_EQ(TranslateAll(translator, {GetParam().event}), GetParam().expected);
}

// Only keys that type a control character get a WM_CHAR after WM_KEYDOWN; a letter's character is
// left to SDL's text event. Ctrl+C types 3, which is 'C' − 64, while Ctrl+Escape types nothing.
// The virtual key follows the scancode, not the layout's keycode, and a key with an unknown
// scancode sends nothing.
INSTANTIATE_TEST_SUITE_P(
    SdlWindowTranslation, SdlWindowKeys,
    ::testing::Values(
        KeyCase{"EscapeDownTypesItsCharacter",
                Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0),
                {{WM_KEYDOWN, VK_ESCAPE, kDown}, {WM_CHAR, 27, kDown}}},
        KeyCase{"EscapeUp",
                Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0),
                {{WM_KEYUP, VK_ESCAPE, kUp}}},
        KeyCase{"EnterTypesCarriageReturn",
                Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, 0),
                {{WM_KEYDOWN, VK_RETURN, kDown}, {WM_CHAR, 13, kDown}}},
        KeyCase{"KeypadEnterIsExtendedEnter",
                Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM),
                {{WM_KEYDOWN, VK_RETURN, kExtendedDown}, {WM_CHAR, 13, kExtendedDown}}},
        KeyCase{"BackspaceTypesBackspace",
                Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0),
                {{WM_KEYDOWN, VK_BACK, kDown}, {WM_CHAR, 8, kDown}}},
        KeyCase{"ShiftTabStillTypesTab",
                Key(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT),
                {{WM_KEYDOWN, VK_TAB, kDown}, {WM_CHAR, 9, kDown}}},
        KeyCase{"AutoRepeatSetsThePreviousStateBit",
                Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 1),
                {{WM_KEYDOWN, VK_BACK, kRepeat}, {WM_CHAR, 8, kRepeat}}},
        KeyCase{"LetterDownLeavesItsCharacterToTheText",
                Key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0),
                {{WM_KEYDOWN, 'A', kDown}}},
        KeyCase{"F1", Key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1, 0), {{WM_KEYDOWN, VK_F1, kDown}}},
        KeyCase{"ArrowsAreExtended",
                Key(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT, 0),
                {{WM_KEYUP, VK_LEFT, kExtendedUp}}},
        KeyCase{"RightCtrlIsExtendedControl",
                Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL),
                {{WM_KEYDOWN, VK_CONTROL, kExtendedDown}}},
        KeyCase{"CtrlLetterTypesItsControlCharacter",
                Key(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL),
                {{WM_KEYDOWN, 'C', kDown}, {WM_CHAR, 3, kDown}}},
        KeyCase{"CtrlEscapeTypesNothing",
                Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LCTRL),
                {{WM_KEYDOWN, VK_ESCAPE, kDown}}},
        KeyCase{"F10IsASystemKey",
                Key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10, 0),
                {{WM_SYSKEYDOWN, VK_F10, kDown}}},
        KeyCase{"F10UpIsASystemKey",
                Key(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10, 0),
                {{WM_SYSKEYUP, VK_F10, kUp}}},
        KeyCase{"AltDownIsASystemKeyWithAltHeld",
                Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
                {{WM_SYSKEYDOWN, VK_MENU, kAltDown}}},
        KeyCase{"AltUpIsASystemKeyWithAltNoLongerHeld",
                Key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0),
                {{WM_SYSKEYUP, VK_MENU, kUp}}},
        KeyCase{"AltLetterIsASystemKeyAndTypesNothing",
                Key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT),
                {{WM_SYSKEYDOWN, 'X', kAltDown}}},
        KeyCase{"AltLetterUp",
                Key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, KMOD_LALT),
                {{WM_SYSKEYUP, 'X', kAltUp}}},
        KeyCase{"CtrlAltIsAltGrNotASystemKey",
                Key(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e, KMOD_LCTRL | KMOD_LALT),
                {{WM_KEYDOWN, 'E', kAltDown}}},
        KeyCase{"RussianLayoutGivesThePhysicalKey",
                Key(SDL_KEYDOWN, SDL_SCANCODE_Q, 0x439, 0),
                {{WM_KEYDOWN, 'Q', kDown}}},
        KeyCase{
            "KeyWithoutCodeSendsNothing", Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, 0x416, 0), {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

struct TextCase {
  const char* name;
  uint16_t modifiers;
  const char* utf8;
  std::u16string expected;
};

class SdlWindowText : public ::testing::TestWithParam<TextCase> {};

// Text events carry no modifier state, so it is set on the translator beforehand.
TEST_P(SdlWindowText, BecomesOneCharPerUtf16Unit) {
  const TextCase& c = GetParam();
  SdlEventTranslator translator(800, 600);
  translator.SetModifiers(c.modifiers);
  std::vector<MSG> expected;
  // Each UTF-16 unit becomes its own WM_CHAR with a repeat count of 1 in lParam.
  for (const char16_t unit : c.expected) expected.push_back({WM_CHAR, unit, 1});
  EXPECT_EQ(TranslateAll(translator, {Text(c.utf8)}), expected);
}

// A character outside the basic plane gives two WM_CHAR messages, one per surrogate. Left Ctrl
// alone or left Alt alone drops the text as a shortcut, but right Alt or Ctrl+Alt (AltGr) keeps
// it.
INSTANTIATE_TEST_SUITE_P(
    SdlWindowTranslation, SdlWindowText,
    ::testing::Values(TextCase{"Latin", 0, "a", u"a"},
                      TextCase{"ShiftedLatin", KMOD_LSHIFT, "A", u"A"},
                      TextCase{"Cyrillic", 0, "\xD0\x96", u"\u0416"},
                      TextCase{"TwoCharactersAtOnce", 0,
                               "\xD1\x8F"
                               "b",
                               u"\u044Fb"},
                      TextCase{"BeyondTheBasicPlaneAsASurrogatePair", 0, "\xF0\x9F\x98\x80",
                               u"\U0001F600"},
                      TextCase{"AltGrTypes", KMOD_RALT, "\xC4\x99", u"\u0119"},
                      TextCase{"CtrlAltTypes", KMOD_LCTRL | KMOD_LALT, "@", u"@"},
                      TextCase{"CtrlMakesAShortcutNotText", KMOD_LCTRL, "c", u""},
                      TextCase{"LeftAltMakesAShortcutNotText", KMOD_LALT, "x", u""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The picture on a 1280 x 720 display: scale 1.2, bars of 160 pixels.
Letterbox WideScreen() { return Letterbox(800, 600, RECT{0, 0, 1280, 720}); }

TEST(SdlWindowMouse, ButtonsReportClientPositionsAndTheStateAfterTheEvent) {
  SdlEventTranslator translator(800, 600);
  translator.SetLetterbox(WideScreen());
  const std::vector<MSG> got =
      TranslateAll(translator, {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 160 + 612, 484),
                                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 160 + 612, 484),
                                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 160 + 612, 484),
                                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 160, 0),
                                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 160, 0),
                                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1119, 719),
                                // The side buttons have no message.
                                Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 300, 300)});
  // Window (772, 484) lies 612 pixels past the 160-pixel bar; 612 / 1.2 = 510 and 484 / 1.2 =
  // 403.3, giving client (510, 403). Window (1119, 719) gives 799.2 and 599.2, so (799, 599).
  // wParam is the button state after the event: the left release leaves MK_RBUTTON. The X1 press
  // adds no message, so six messages are expected for seven events.
  const int32_t at = MakeLParam(510, 403);
  EXPECT_EQ(got, (std::vector<MSG>{{WM_LBUTTONDOWN, MK_LBUTTON, at},
                                   {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at},
                                   {WM_LBUTTONUP, MK_RBUTTON, at},
                                   {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MakeLParam(0, 0)},
                                   {WM_RBUTTONUP, MK_MBUTTON, MakeLParam(0, 0)},
                                   {WM_MBUTTONUP, 0, MakeLParam(799, 599)}}));
}

TEST(SdlWindowMouse, ShiftAndCtrlFromTheKeyboardJoinTheButtonBits) {
  SdlEventTranslator translator(800, 600);
  const std::vector<MSG> got = TranslateAll(
      translator, {Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
                   Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
                   Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_LSHIFT | KMOD_RCTRL),
                   Motion(11, 21, SDL_BUTTON_LMASK),
                   Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RCTRL),
                   Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 11, 21)});
  // Indices 1, 3 and 5 depend on each key event giving exactly one message.
  EXPECT_EQ(got[1], (MSG{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(10, 20)}));
  EXPECT_EQ(got[3], (MSG{WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MakeLParam(11, 21)}));
  // Shift is released and so is the left button, which leaves MK_CONTROL alone.
  EXPECT_EQ(got[5], (MSG{WM_LBUTTONUP, MK_CONTROL, MakeLParam(11, 21)}));
}

struct Press {
  uint8_t button;
  uint32_t timestamp;
  int32_t x;  // window pixels
  int32_t y;
  uint32_t expected;  // the message the press must become
};

struct ClickCase {
  const char* name;
  std::vector<Press> presses;  // each released at once where it was pressed
  bool wideScreen = false;     // letterboxed at scale 1.2
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// Anything other than left or right counts as middle; the click cases use only these three
// buttons.
uint32_t ReleaseOf(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT:
      return WM_RBUTTONUP;
    default:
      return WM_MBUTTONUP;
  }
}

class SdlWindowClicks : public ::testing::TestWithParam<ClickCase> {};

// Guards against a second press becoming a double click by any rule but
// the desktop's (same button, 500 ms, 2 window pixels either way), and
// against a third quick press doubling again.
TEST_P(SdlWindowClicks, ASecondPressIsADoubleClickOnlyByTheDesktopRule) {
  const ClickCase& c = GetParam();
  SdlEventTranslator translator(800, 600);
  if (c.wideScreen) translator.SetLetterbox(WideScreen());
  std::vector<SDL_Event> events;
  std::vector<uint32_t> expected;
  uint8_t sdlClicks = 0;
  for (const Press& p : c.presses) {
    // SDL's count goes up with every press, as if each were within its own
    // larger radius; the translator must not go by it.
    ++sdlClicks;
    events.push_back(Button(SDL_MOUSEBUTTONDOWN, p.button, p.x, p.y, p.timestamp, sdlClicks));
    // Each release comes 30 ms after its press at the same spot. Timing runs press to press, as
    // the cases show: 1000 to 1501 is not a double click, though the release came at 1030.
    events.push_back(Button(SDL_MOUSEBUTTONUP, p.button, p.x, p.y, p.timestamp + 30, sdlClicks));
    expected.push_back(p.expected);
    expected.push_back(ReleaseOf(p.button));
  }
  std::vector<uint32_t> got;
  // Only message types are compared; positions and key state are checked elsewhere.
  for (const MSG& m : TranslateAll(translator, events)) got.push_back(m.message);
  EXPECT_EQ(got, expected);
}

constexpr uint8_t kLeft = SDL_BUTTON_LEFT;
constexpr uint8_t kRight = SDL_BUTTON_RIGHT;
constexpr uint8_t kMiddle = SDL_BUTTON_MIDDLE;

// The limit is inclusive: 500 ms and 2 pixels still double, while 501 ms or 3 pixels do not.
// Across the wrap, 0xFFFFFF00 to 0x10 is 272 ms by unsigned subtraction. In TimedFromTheLatePress,
// 1600 is 600 ms after the first press, so it is plain, and 2000 is 400 ms after 1600, so it
// doubles. In MeasuredInWindowPixels, 3 window pixels would pass as 2.5 client pixels.
INSTANTIATE_TEST_SUITE_P(
    SdlWindowTranslation, SdlWindowClicks,
    ::testing::Values(
        ClickCase{
            "QuickSecondPressOnTheSameSpot",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1200, 100, 100, WM_LBUTTONDBLCLK}}},
        ClickCase{"ThirdPressStartsOverAndTheFourthDoublesAgain",
                  {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN},
                   {kLeft, 1100, 100, 100, WM_LBUTTONDBLCLK},
                   {kLeft, 1200, 100, 100, WM_LBUTTONDOWN},
                   {kLeft, 1300, 100, 100, WM_LBUTTONDBLCLK},
                   {kLeft, 1400, 100, 100, WM_LBUTTONDOWN}}},
        ClickCase{
            "AtTheDoubleClickTime",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1500, 100, 100, WM_LBUTTONDBLCLK}}},
        ClickCase{
            "PastTheDoubleClickTime",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1501, 100, 100, WM_LBUTTONDOWN}}},
        ClickCase{"TimedFromTheLatePressNotTheFirst",
                  {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN},
                   {kLeft, 1600, 100, 100, WM_LBUTTONDOWN},
                   {kLeft, 2000, 100, 100, WM_LBUTTONDBLCLK}}},
        ClickCase{"AcrossTheWrapOfSdlsMilliseconds",
                  {{kLeft, 0xFFFFFF00u, 100, 100, WM_LBUTTONDOWN},
                   {kLeft, 0x00000010u, 100, 100, WM_LBUTTONDBLCLK}}},
        ClickCase{
            "TwoPixelsOffUpAndLeft",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1100, 98, 98, WM_LBUTTONDBLCLK}}},
        ClickCase{
            "TwoPixelsOffDownAndRight",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1100, 102, 102, WM_LBUTTONDBLCLK}}},
        ClickCase{
            "ThreePixelsOffInX",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1100, 103, 100, WM_LBUTTONDOWN}}},
        ClickCase{
            "ThreePixelsOffInY",
            {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN}, {kLeft, 1100, 100, 97, WM_LBUTTONDOWN}}},
        // The box is centred on the press before, not on the first press
        // of the quick series: 4 pixels from the first, 2 from the second.
        ClickCase{"TheBoxMovesWithAPlainPress",
                  {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN},
                   {kLeft, 1100, 104, 100, WM_LBUTTONDOWN},
                   {kLeft, 1200, 102, 100, WM_LBUTTONDBLCLK}}},
        // A scroll bar's arrow, then its track 20 pixels on: two presses,
        // which SDL alone would have counted as a double click.
        ClickCase{"ArrowThenTrackOfAScrollBar",
                  {{kLeft, 1000, 780, 10, WM_LBUTTONDOWN}, {kLeft, 1150, 780, 30, WM_LBUTTONDOWN}}},
        // Three window pixels are 2.5 client pixels at scale 1.2; the box
        // is measured where the pointer really moved.
        ClickCase{
            "MeasuredInWindowPixelsNotClientPixels",
            {{kLeft, 1000, 400, 300, WM_LBUTTONDOWN}, {kLeft, 1100, 403, 300, WM_LBUTTONDOWN}},
            true},
        ClickCase{"AnotherButtonBetweenStartsOver",
                  {{kLeft, 1000, 100, 100, WM_LBUTTONDOWN},
                   {kRight, 1050, 100, 100, WM_RBUTTONDOWN},
                   {kLeft, 1100, 100, 100, WM_LBUTTONDOWN}}},
        ClickCase{
            "RightDoubleClick",
            {{kRight, 1000, 100, 100, WM_RBUTTONDOWN}, {kRight, 1200, 101, 99, WM_RBUTTONDBLCLK}}},
        ClickCase{"MiddleDoubleClick",
                  {{kMiddle, 1000, 100, 100, WM_MBUTTONDOWN},
                   {kMiddle, 1200, 100, 100, WM_MBUTTONDBLCLK}}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// (−10 − 160) / 1.2 = −141.7 gives −142, and 800 / 1.2 = 666.7 gives 666, so both axes round down,
// toward negative infinity. Positions are not clamped to the client. The held-button mask becomes
// MK_LBUTTON.
TEST(SdlWindowMouse, ACapturedPointerOutsideThePictureGivesPositionsOutsideTheClient) {
  SdlEventTranslator translator(800, 600);
  translator.SetLetterbox(WideScreen());
  const std::vector<MSG> got =
      TranslateAll(translator, {Motion(-10, 800, SDL_BUTTON_LMASK), Motion(100, 10, 0)});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wParam, MK_LBUTTON);
  EXPECT_EQ(LParamX(got[0].lParam), -142);
  EXPECT_EQ(LParamY(got[0].lParam), 666);
  // Over the left bar, and the button released elsewhere.
  EXPECT_EQ(got[1].wParam, 0u);
  // (100 − 160) / 1.2 = −50 exactly.
  EXPECT_EQ(LParamX(got[1].lParam), -50);
}

TEST(SdlWindowMouse, WheelCarriesNotchesTimes120AndTheScreenPosition) {
  SdlEventTranslator translator(800, 600);
  // A window at (100, 50) on its display: screen = client + (100, 50).
  translator.SetLetterbox(Letterbox(800, 600, RECT{100, 50, 900, 650}));
  translator.SetModifiers(KMOD_LCTRL);
  const std::vector<MSG> got = TranslateAll(
      translator,
      {Wheel(1, SDL_MOUSEWHEEL_NORMAL, 30, 40), Wheel(-2, SDL_MOUSEWHEEL_NORMAL, 30, 40),
       Wheel(1, SDL_MOUSEWHEEL_FLIPPED, 30, 40), Wheel(0, SDL_MOUSEWHEEL_NORMAL, 30, 40)});
  // A zero wheel step gives no message, so four events yield three.
  ASSERT_EQ(got.size(), 3u);
  // The high word holds 120 per notch and the low word the key state. A flipped wheel reverses the
  // sign, so 1 becomes −120.
  EXPECT_EQ(got[0], (MSG{WM_MOUSEWHEEL, (120u << 16) | MK_CONTROL, MakeLParam(130, 90)}));
  EXPECT_EQ(WheelDelta(got[1].wParam), -240);
  EXPECT_EQ(WheelDelta(got[2].wParam), -120);
}

TEST(SdlWindowState, WindowEventsBecomeWindowMessagesOncePerChange) {
  SdlEventTranslator translator(800, 600);
  const std::vector<MSG> got = TranslateAll(
      translator, {WindowEvent(SDL_WINDOWEVENT_SHOWN), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                   WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                   WindowEvent(SDL_WINDOWEVENT_HIDDEN), WindowEvent(SDL_WINDOWEVENT_SHOWN),
                   WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_MAXIMIZED),
                   WindowEvent(SDL_WINDOWEVENT_MOVED), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
                   WindowEvent(SDL_WINDOWEVENT_CLOSE), Quit()});
  // Traced in order: the first SHOWN and RESTORED give nothing, MINIMIZED gives WM_SIZE but its
  // repeat gives nothing, HIDDEN and SHOWN give WM_SHOWWINDOW 0 and 1, and RESTORED gives WM_SIZE
  // with the frame's 800 × 600. MAXIMIZED and MOVED give nothing, EXPOSED gives WM_PAINT, and both
  // CLOSE and QUIT give WM_CLOSE.
  EXPECT_EQ(got, (std::vector<MSG>{{WM_SIZE, SIZE_MINIMIZED, 0},
                                   {WM_SHOWWINDOW, 0, 0},
                                   {WM_SHOWWINDOW, 1, 0},
                                   {WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600)},
                                   {WM_PAINT, 0, 0},
                                   {WM_CLOSE, 0, 0},
                                   {WM_CLOSE, 0, 0}}));
}

}  // namespace
}  // namespace platform
