// The SDL backend on a real X server: a private Xvfb with no window
// manager, driven with xdotool. This is where the full-screen window must
// really cover the screen, and where pointer positions, keys and the
// presented picture are checked against what the X server itself says.
// Every case runs on both ways a frame reaches the screen: the window's
// own surface (what Xvfb, without direct rendering, gets by itself) and
// SDL's OpenGL renderer, asked for with SDL_RENDER_DRIVER, with Mesa's
// software OpenGL standing in for a school machine's graphics card.
//
// Waiting here is for another process: every wait polls the queue up to a
// deadline.

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/platform/window/VirtualKeys.h"
#include "engine/platform/window/sdl/SdlWindow.h"
#include "tests/platform/window/MessageMatchers.h"
#include "tests/platform/window/Programs.h"
#include "tests/platform/window/ScopedEnvironment.h"
#include "tests/platform/window/XvfbServer.h"

namespace platform {
namespace {

using testing::HaveProgram;
using testing::RunProgram;

// Generous, for a loaded machine: a passing test waits only as long as the
// X server takes.
constexpr auto kDeadline = std::chrono::seconds(10);
// The first frame waits for the software OpenGL driver to compile its
// shaders, which under the sanitizers takes seconds of its own.
constexpr auto kFirstFrameDeadline = std::chrono::seconds(40);
const std::u16string kTitle = u"Раскраска: проба окна";
const char* const kTitleUtf8 =
    "\xD0\xA0\xD0\xB0\xD1\x81\xD0\xBA\xD1\x80\xD0\xB0\xD1\x81\xD0\xBA"
    "\xD0\xB0: \xD0\xBF\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0 \xD0\xBE\xD0\xBA"
    "\xD0\xBD\xD0\xB0";

struct Click {
  POINT screen;  // real pixels on the X screen
  POINT client;  // where the message must say it was
};

struct Screen {
  int32_t width;
  int32_t height;
  RECT picture;  // where the 800 x 600 picture must be drawn
  std::vector<Click> clicks;
};

void PrintTo(const Screen& screen, std::ostream* os) {
  *os << screen.width << "x" << screen.height;
}

// How the window shows its frames: the SDL_RENDER_DRIVER it is started
// with, empty for the surface it gets without one (and then, on X, frames
// drawn in the memory it lends); and whether the server offers the
// shared-memory extension.
struct Path {
  std::string renderDriver;
  bool sharedMemory = true;

  std::string Name() const {
    return (renderDriver.empty() ? "surface" : renderDriver) + (sharedMemory ? "" : "_unshared");
  }
};

void PrintTo(const Path& path, std::ostream* os) { *os << path.Name(); }

// "KEY=value" lines, as xdotool's --shell output gives them.
std::map<std::string, std::string> ShellValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

bool IsKeyboardMessage(uint32_t message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP || message == WM_CHAR;
}

bool IsButtonMessage(uint32_t message) {
  return message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK;
}

// The Mesa driver behind SDL's OpenGL renderer never gives back its
// one-time set-up and the shaders it compiles for its first drawing. It is
// unloaded by the time the leak checker reports, so no suppression can name
// it (libdbus's leak is suppressed by name, see leak_suppressions.cpp); the
// checker looks away while the window is created and while a frame is
// presented instead, and only then.
class LeakCheckPause {
 public:
#if defined(__SANITIZE_ADDRESS__)
  LeakCheckPause() { __lsan_disable(); }
  ~LeakCheckPause() { __lsan_enable(); }
#else
  LeakCheckPause() {}
#endif
  LeakCheckPause(const LeakCheckPause&) = delete;
  LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

class SdlWindowXvfb : public ::testing::TestWithParam<std::tuple<Screen, Path>> {
 protected:
  static const Screen& TheScreen() { return std::get<0>(GetParam()); }
  static const Path& ThePath() { return std::get<1>(GetParam()); }

  void SetUp() override {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) {
      GTEST_SKIP() << "Xvfb and xdotool are needed for the X server tests";
    }
    std::string error;
    server = testing::XvfbServer::Start(TheScreen().width, TheScreen().height, &error,
                                        ThePath().sharedMemory);
    ASSERT_NE(server, nullptr) << error;
    // The test environment picks SDL's dummy driver for everything else.
    environment.Set("SDL_VIDEODRIVER", "x11");
    environment.Set("DISPLAY", server->Display());
    environment.Set("WAYLAND_DISPLAY", std::nullopt);
    environment.Set("SDL_RENDER_DRIVER", ThePath().renderDriver.empty()
                                             ? std::nullopt
                                             : std::optional(ThePath().renderDriver));
    window = std::make_unique<SdlWindow>();
    bool created = false;
    {
      const LeakCheckPause pause;
      created = window->Create(kTitle, 800, 600, false, &error);
    }
    ASSERT_TRUE(created) << error;
    // A renderer asked for and silently refused would test the surface twice.
    ASSERT_EQ(window->RendererName(), ThePath().renderDriver);
    const std::vector<MSG> first =
        CollectUntil([](const std::vector<MSG>& got) { return got.size() >= 3; });
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], (MSG{WM_SHOWWINDOW, 1, 0}));
    EXPECT_EQ(first[1], (MSG{WM_SIZE, SIZE_RESTORED, MakeLParam(800, 600)}));
    EXPECT_EQ(first[2], (MSG{WM_PAINT, 0, 0}));
  }

  void TearDown() override {
    window.reset();
    server.reset();
  }

  // Takes messages until `done` is satisfied with what has come, or the
  // deadline passes.
  std::vector<MSG> CollectUntil(const std::function<bool(const std::vector<MSG>&)>& done) {
    std::vector<MSG> got;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done(got) && std::chrono::steady_clock::now() < deadline) {
      window->WaitMessage(100);
      MSG m;
      while (window->PeekMessage(&m)) got.push_back(m);
    }
    return got;
  }

  // The button messages up to the release of a click.
  std::vector<MSG> ButtonMessagesOfAClick() {
    const std::vector<MSG> got = CollectUntil([](const std::vector<MSG>& got) {
      return std::any_of(got.begin(), got.end(),
                         [](const MSG& m) { return m.message == WM_LBUTTONUP; });
    });
    std::vector<MSG> buttons;
    std::copy_if(got.begin(), got.end(), std::back_inserter(buttons),
                 [](const MSG& m) { return IsButtonMessage(m.message); });
    return buttons;
  }

  static void Xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(RunProgram(command, output), 0) << "xdotool " << arguments.front();
  }

  // The client pixel the picture shows at a real screen pixel, worked out
  // from where the picture must be.
  static POINT ClientAt(POINT screen) {
    const RECT& p = TheScreen().picture;
    auto map = [](int32_t offset, int32_t size, int32_t client) {
      const int64_t scaled = int64_t{offset} * client;
      return static_cast<int32_t>(scaled >= 0 ? scaled / size : -((-scaled + size - 1) / size));
    };
    return POINT{map(screen.x - p.left, p.right - p.left, 800),
                 map(screen.y - p.top, p.bottom - p.top, 600)};
  }

  testing::ScopedEnvironment environment;
  std::unique_ptr<testing::XvfbServer> server;
  std::unique_ptr<SdlWindow> window;
};

// The main loop sleeps in WaitMessage for as long as nothing is due; a
// sound stream's thread posting a message must end that sleep at once on
// a real X connection too, where SDL waits on the connection itself.
TEST_P(SdlWindowXvfb, APostFromAnotherThreadEndsALongWait) {
  constexpr uint32_t kPosted = 0xC0DE;
  const auto start = std::chrono::steady_clock::now();
  std::thread poster([&] { window->PostMessage(kPosted, 7, 0); });
  bool arrived = false;
  while (!arrived && std::chrono::steady_clock::now() - start < kDeadline) {
    window->WaitMessage(60'000);
    MSG m;
    while (window->PeekMessage(&m)) arrived = arrived || m == MSG{kPosted, 7, 0};
  }
  poster.join();
  EXPECT_TRUE(arrived);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline);
}

TEST_P(SdlWindowXvfb, TheFullScreenWindowCoversTheWholeScreen) {
  // Ours is the only window with a name on this server.
  std::string found;
  Xdotool({"search", "--name", "."}, &found);
  const std::string id = found.substr(0, found.find('\n'));
  std::string geometry;
  Xdotool({"getwindowgeometry", "--shell", id}, &geometry);
  const auto values = ShellValues(geometry);
  EXPECT_EQ(values.at("X"), "0");
  EXPECT_EQ(values.at("Y"), "0");
  EXPECT_EQ(values.at("WIDTH"), std::to_string(TheScreen().width));
  EXPECT_EQ(values.at("HEIGHT"), std::to_string(TheScreen().height));
  std::string name;
  Xdotool({"getwindowname", id}, &name);
  EXPECT_EQ(name, std::string(kTitleUtf8) + "\n");
}

TEST_P(SdlWindowXvfb, ClicksArriveAtTheClientPointTheLetterboxShows) {
  for (const Click& click : TheScreen().clicks) {
    Xdotool({"mousemove", std::to_string(click.screen.x), std::to_string(click.screen.y), "click",
             "1"});
    const std::vector<MSG> buttons = ButtonMessagesOfAClick();
    const int32_t at = MakeLParam(click.client.x, click.client.y);
    EXPECT_EQ(buttons, (std::vector<MSG>{{WM_LBUTTONDOWN, MK_LBUTTON, at}, {WM_LBUTTONUP, 0, at}}))
        << "at screen " << click.screen.x << "," << click.screen.y;
  }
}

// The pointer rests in the middle of the screen, where the server put it,
// and has not moved since the window was made full screen. SDL gives a
// press the position of the last motion it saw, taken while the window
// still had its first size and place: at 1920 x 1080 a click on the exit
// prompt's Close button landed near the picture's top-left corner.
TEST_P(SdlWindowXvfb, AClickWithoutAMoveArrivesWhereThePointerIs) {
  const POINT middle{TheScreen().width / 2, TheScreen().height / 2};
  std::string location;
  Xdotool({"getmouselocation", "--shell"}, &location);
  ASSERT_EQ(ShellValues(location).at("X"), std::to_string(middle.x));
  Xdotool({"click", "1"});
  const std::vector<MSG> buttons = ButtonMessagesOfAClick();
  const POINT client = ClientAt(middle);
  const int32_t at = MakeLParam(client.x, client.y);
  EXPECT_EQ(buttons, (std::vector<MSG>{{WM_LBUTTONDOWN, MK_LBUTTON, at}, {WM_LBUTTONUP, 0, at}}));
}

TEST_P(SdlWindowXvfb, AQuickSecondClickIsADoubleClick) {
  Xdotool({"mousemove", "300", "200", "click", "--repeat", "2", "--delay", "80", "1"});
  const std::vector<MSG> got = CollectUntil([](const std::vector<MSG>& got) {
    return std::count_if(got.begin(), got.end(),
                         [](const MSG& m) { return m.message == WM_LBUTTONUP; }) >= 2;
  });
  std::vector<uint32_t> buttons;
  for (const MSG& m : got) {
    if (IsButtonMessage(m.message)) buttons.push_back(m.message);
  }
  EXPECT_EQ(buttons,
            (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

struct Typing {
  const char* layout;  // the keyboard layout the keys are pressed in
  std::vector<std::string> xdotool;
  std::vector<std::pair<uint32_t, uint32_t>> messages;  // message, wParam
};

TEST_P(SdlWindowXvfb, KeysArriveAsVirtualKeysAndTypedCharacters) {
  if (!HaveProgram("setxkbmap")) GTEST_SKIP() << "setxkbmap is needed to switch layouts";
  // xdotool lets go of the keys of a combination in the order it names
  // them, so the modifier goes up first.
  const std::vector<Typing> cases{
      {"us", {"key", "Escape"}, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}, {WM_KEYUP, VK_ESCAPE}}},
      {"us", {"type", "a"}, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}},
      {"us", {"key", "F1"}, {{WM_KEYDOWN, VK_F1}, {WM_KEYUP, VK_F1}}},
      {"us", {"key", "Return"}, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN}}},
      {"us", {"key", "KP_Enter"}, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYUP, VK_RETURN}}},
      {"us", {"key", "BackSpace"}, {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}, {WM_KEYUP, VK_BACK}}},
      {"us", {"key", "Left"}, {{WM_KEYDOWN, VK_LEFT}, {WM_KEYUP, VK_LEFT}}},
      {"us",
       {"key", "shift+a"},
       {{WM_KEYDOWN, VK_SHIFT},
        {WM_KEYDOWN, 'A'},
        {WM_CHAR, 'A'},
        {WM_KEYUP, VK_SHIFT},
        {WM_KEYUP, 'A'}}},
      {"us",
       {"key", "ctrl+c"},
       {{WM_KEYDOWN, VK_CONTROL},
        {WM_KEYDOWN, 'C'},
        {WM_CHAR, 3},
        {WM_KEYUP, VK_CONTROL},
        {WM_KEYUP, 'C'}}},
      // With Alt already up, X's release is an ordinary key-up.
      {"us",
       {"key", "alt+x"},
       {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSKEYUP, VK_MENU}, {WM_KEYUP, 'X'}}},
      // A Russian layout types Cyrillic on the same keys, which keep the
      // codes of their positions.
      {"ru",
       {"key", "Cyrillic_zhe"},
       {{WM_KEYDOWN, VK_OEM_1}, {WM_CHAR, 0x436}, {WM_KEYUP, VK_OEM_1}}},
      {"ru", {"key", "Cyrillic_shorti"}, {{WM_KEYDOWN, 'Q'}, {WM_CHAR, 0x439}, {WM_KEYUP, 'Q'}}},
  };
  std::string layout = "us";
  for (const Typing& typing : cases) {
    if (layout != typing.layout) {
      layout = typing.layout;
      ASSERT_EQ(RunProgram({"setxkbmap", "-layout", layout}), 0);
    }
    Xdotool(typing.xdotool);
    const size_t wanted = typing.messages.size();
    const std::vector<MSG> got = CollectUntil([&](const std::vector<MSG>& got) {
      return static_cast<size_t>(std::count_if(got.begin(), got.end(), [](const MSG& m) {
               return IsKeyboardMessage(m.message);
             })) >= wanted;
    });
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (const MSG& m : got) {
      if (IsKeyboardMessage(m.message)) keys.emplace_back(m.message, m.wParam);
    }
    EXPECT_EQ(keys, typing.messages) << "xdotool " << typing.xdotool.back();
  }
}

TEST_P(SdlWindowXvfb, HeldKeysAreSeenWhileTheyAreHeld) {
  Xdotool({"keydown", "ctrl"});
  CollectUntil([](const std::vector<MSG>& got) {
    return std::any_of(got.begin(), got.end(),
                       [](const MSG& m) { return m.message == WM_KEYDOWN; });
  });
  EXPECT_TRUE(window->IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(window->IsKeyDown(VK_LCONTROL));
  EXPECT_FALSE(window->IsKeyDown(VK_SHIFT));
  Xdotool({"keyup", "ctrl"});
  CollectUntil([](const std::vector<MSG>& got) {
    return std::any_of(got.begin(), got.end(), [](const MSG& m) { return m.message == WM_KEYUP; });
  });
  EXPECT_FALSE(window->IsKeyDown(VK_CONTROL));
}

TEST_P(SdlWindowXvfb, TheCursorAgreesWithMouseMessagesAndTheRealPointer) {
  for (const POINT client : {POINT{0, 0}, POINT{478, 378}, POINT{799, 599}, POINT{400, 1}}) {
    window->SetCursorPos(window->ClientToScreen(client).x, window->ClientToScreen(client).y);
    const int32_t at = MakeLParam(client.x, client.y);
    const std::vector<MSG> got = CollectUntil([&](const std::vector<MSG>& got) {
      return std::any_of(got.begin(), got.end(),
                         [&](const MSG& m) { return m.message == WM_MOUSEMOVE && m.lParam == at; });
    });
    EXPECT_TRUE(
        std::any_of(got.begin(), got.end(),
                    [&](const MSG& m) { return m.message == WM_MOUSEMOVE && m.lParam == at; }))
        << "no mouse move at " << client.x << "," << client.y;
    const POINT cursor = window->GetCursorPos();
    const POINT origin = window->ClientToScreen(POINT{0, 0});
    EXPECT_EQ((POINT{cursor.x - origin.x, cursor.y - origin.y}), client);
    std::string location;
    Xdotool({"getmouselocation", "--shell"}, &location);
    const auto values = ShellValues(location);
    const POINT real{std::stoi(values.at("X")), std::stoi(values.at("Y"))};
    EXPECT_EQ(ClientAt(real), client) << "the pointer is really at " << real.x << "," << real.y;
  }
}

// What the X server's pointer is now, through tests/xvfb/screen.py (which
// asks XFixes): "VISIBLE WxH X,Y", and one pixel of it with its serial.
std::string PointerNow(const std::vector<std::string>& arguments = {"pointer"}) {
  const char* data = std::getenv("PESTREL_TEST_DATA");
  std::vector<std::string> command{"python3",
                                   std::string(data ? data : "tests/data") + "/../xvfb/screen.py"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::string output;
  EXPECT_EQ(RunProgram(command, &output), 0) << "screen.py " << arguments.front();
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

// A picture given to the window becomes the display's own pointer: an
// ARGB pointer of its pixels (colours multiplied by alpha, as X keeps
// them) with its hot spot, shown whatever the display counter says; each
// picture is sent once, and without one the counter rules again.
TEST_P(SdlWindowXvfb, APictureBecomesTheDisplaysColourPointer) {
  ASSERT_TRUE(window->CanShowPointerImage()) << "Xvfb renders colour pointers";
  const RECT& p = TheScreen().picture;
  EXPECT_DOUBLE_EQ(window->DisplayScale(), (p.bottom - p.top) / 600.0);
  const POINT middle = window->ClientToScreen(POINT{400, 300});
  window->SetCursorPos(middle.x, middle.y);
  CollectUntil([](const std::vector<MSG>& got) {
    return std::any_of(got.begin(), got.end(),
                       [](const MSG& m) { return m.message == WM_MOUSEMOVE; });
  });

  auto image = std::make_shared<PointerImage>();
  image->width = 20;
  image->height = 24;
  image->hotSpot = POINT{3, 22};
  image->pixels.assign(20 * 24 * 4, 0);
  const auto put = [&](int32_t x, int32_t y, uint32_t argb) {
    uint8_t* at = image->pixels.data() + (static_cast<size_t>(y) * 20 + x) * 4;
    at[0] = static_cast<uint8_t>(argb);
    at[1] = static_cast<uint8_t>(argb >> 8);
    at[2] = static_cast<uint8_t>(argb >> 16);
    at[3] = static_cast<uint8_t>(argb >> 24);
  };
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 20; ++x) put(x, y, 0xFF00FF00u);
  }
  put(1, 1, 0x80FF0000u);  // half-transparent red

  window->ShowCursor(false);  // hidden, as the game's hide leaves it
  EXPECT_EQ(PointerNow().rfind("0 ", 0), 0u) << "no pixel of the pointer shows";
  ASSERT_TRUE(window->SetPointerImage(image));
  EXPECT_EQ(PointerNow(), "400 20x24 3,22");
  const std::string green = PointerNow({"pointer-pixel", "5", "5"});
  EXPECT_EQ(green.substr(0, 8), "FF00FF00");
  EXPECT_EQ(PointerNow({"pointer-pixel", "1", "1"}).substr(0, 8), "80800000");

  // Another picture, then the first again: the first is not sent again.
  auto other = std::make_shared<PointerImage>(*image);
  other->hotSpot = POINT{0, 0};
  ASSERT_TRUE(window->SetPointerImage(other));
  EXPECT_EQ(PointerNow(), "400 20x24 0,0");
  ASSERT_TRUE(window->SetPointerImage(image));
  EXPECT_EQ(PointerNow({"pointer-pixel", "5", "5"}), green);

  // Without a picture the counter rules: hidden, then the system's own.
  ASSERT_TRUE(window->SetPointerImage(nullptr));
  EXPECT_EQ(PointerNow().rfind("0 ", 0), 0u) << "no pixel of the pointer shows";
  window->ShowCursor(true);
  EXPECT_NE(PointerNow().rfind("0 ", 0), 0u) << "the system's pointer shows";
  EXPECT_EQ(PointerNow().find(" 20x24 "), std::string::npos);

  // A picture whose hot spot lies outside it is refused.
  auto bad = std::make_shared<PointerImage>(*image);
  bad->hotSpot = POINT{3, 24};
  EXPECT_FALSE(window->SetPointerImage(bad));
}

// Quadrants of red, green, blue and white, in memory order B, G, R, A. The
// white one has alpha 0, which must not matter.
std::vector<uint32_t> TestPattern() {
  std::vector<uint32_t> pixels(800 * 600);
  for (int32_t y = 0; y < 600; ++y) {
    for (int32_t x = 0; x < 800; ++x) {
      const bool right = x >= 400;
      const bool bottom = y >= 300;
      uint32_t argb = 0;
      if (!right && !bottom) argb = 0xFFFF0000u;
      if (right && !bottom) argb = 0xFF00FF00u;
      if (!right && bottom) argb = 0xFF0000FFu;
      if (right && bottom) argb = 0x00FFFFFFu;
      pixels[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] = argb;
    }
  }
  return pixels;
}

constexpr RECT kWholeFrame{0, 0, 800, 600};

void SaveScreenshot(const std::vector<uint32_t>& rgb, int32_t width, int32_t height) {
  const char* folder = std::getenv("PESTREL_SCREENSHOT_DIR");
  if (folder == nullptr) return;
  std::ofstream file(std::string(folder) + "/sdl-window-" + std::to_string(width) + "x" +
                         std::to_string(height) + ".ppm",
                     std::ios::binary);
  file << "P6\n" << width << " " << height << "\n255\n";
  for (const uint32_t pixel : rgb) {
    file.put(static_cast<char>(pixel >> 16))
        .put(static_cast<char>(pixel >> 8))
        .put(static_cast<char>(pixel));
  }
}

TEST_P(SdlWindowXvfb, APresentedFrameFillsThePictureAndLeavesTheBarsBlack) {
  const std::vector<uint32_t> pattern = TestPattern();
  const RECT& p = TheScreen().picture;
  auto screenOf = [&](int32_t clientX, int32_t clientY) {
    return POINT{p.left + (clientX * (p.right - p.left) + 400) / 800,
                 p.top + (clientY * (p.bottom - p.top) + 300) / 600};
  };
  struct Sample {
    POINT at;
    uint32_t rgb;
  };
  std::vector<Sample> samples{{screenOf(200, 150), 0xFF0000u}, {screenOf(600, 150), 0x00FF00u},
                              {screenOf(200, 450), 0x0000FFu}, {screenOf(600, 450), 0xFFFFFFu},
                              {screenOf(2, 2), 0xFF0000u},     {screenOf(797, 597), 0xFFFFFFu}};
  if (p.left > 0) {
    samples.push_back({POINT{p.left / 2, TheScreen().height / 2}, 0});
    samples.push_back({POINT{(p.right + TheScreen().width) / 2, TheScreen().height / 2}, 0});
    samples.push_back({POINT{p.left - 1, 10}, 0});
  }

  std::vector<uint32_t> shot;
  int32_t width = 0;
  int32_t height = 0;
  auto matches = [&] {
    return std::all_of(samples.begin(), samples.end(), [&](const Sample& s) {
      return shot[static_cast<size_t>(s.at.y) * width + s.at.x] == s.rgb;
    });
  };
  // Presents `frame` until the screen shows the samples (or time is up).
  auto presentUntilShown = [&](const std::vector<uint32_t>& frame, std::span<const RECT> changed) {
    const auto deadline = std::chrono::steady_clock::now() + kFirstFrameDeadline;
    do {
      {
        const LeakCheckPause pause;
        window->Present(reinterpret_cast<const uint8_t*>(frame.data()), 800, 600, 800 * 4, changed);
      }
      window->WaitMessage(50);
      shot = server->Screenshot(&width, &height);
    } while ((shot.empty() || !matches()) && std::chrono::steady_clock::now() < deadline);
  };
  auto expectSamples = [&](const char* when) {
    for (const Sample& s : samples) {
      EXPECT_EQ(shot[static_cast<size_t>(s.at.y) * width + s.at.x], s.rgb)
          << when << ", at " << s.at.x << "," << s.at.y;
    }
  };

  presentUntilShown(pattern, std::span<const RECT>(&kWholeFrame, 1));
  ASSERT_EQ(width, TheScreen().width);
  ASSERT_EQ(height, TheScreen().height);
  SaveScreenshot(shot, width, height);
  expectSamples("the whole frame");

  // A frame that differs in two squares, presented with only the first
  // named as changed: that square shows, and the rest stays as it was. The
  // second square, not named, must not reach the screen: a window that
  // sent more than it was told would show it, and the cost of a frame would
  // be the whole picture again.
  std::vector<uint32_t> next = pattern;
  auto paint = [&](const RECT& square, uint32_t argb) {
    for (int32_t y = square.top; y < square.bottom; ++y) {
      for (int32_t x = square.left; x < square.right; ++x) {
        next[static_cast<size_t>(y) * 800 + static_cast<size_t>(x)] = argb;
      }
    }
  };
  const RECT square{180, 130, 220, 170};
  paint(square, 0xFF00FFFFu);
  paint(RECT{580, 430, 620, 470}, 0xFF000000u);
  samples[0].rgb = 0x00FFFFu;
  presentUntilShown(next, std::span<const RECT>(&square, 1));
  expectSamples("after the square changed");
}

// Full screen, the window asks for frames as large as the picture stands on
// the display, and shows such a frame pixel for pixel in the picture's
// place, on every path: frames handed over, and frames drawn in the memory
// the window lends where it lends any (X without SDL's renderer, shared
// with the server or not). A change is shown where it is and nowhere else,
// and only what the present names as changed is sent.
TEST_P(SdlWindowXvfb, AFrameOfThePicturesSizeIsShownPixelForPixel) {
  const RECT& p = TheScreen().picture;
  const int32_t frameWidth = p.right - p.left;
  const int32_t frameHeight = p.bottom - p.top;
  ASSERT_EQ(window->GetFrameRect(), (RECT{0, 0, frameWidth, frameHeight}));
  const size_t pixelCount = static_cast<size_t>(frameWidth) * frameHeight;
  // Lent only where no renderer shows the frames.
  const std::shared_ptr<uint32_t[]> lent = window->LendFrame(frameWidth, frameHeight);
  EXPECT_EQ(lent != nullptr, ThePath().renderDriver.empty());
  EXPECT_EQ(window->LendFrame(frameWidth + 1, frameHeight), nullptr) << "only the frame's size";

  std::vector<uint32_t> shot;
  int32_t width = 0;
  int32_t height = 0;
  auto shows = [&](const uint32_t* expected) {
    if (shot.empty()) return false;
    for (int32_t y = 0; y < frameHeight; ++y) {
      for (int32_t x = 0; x < frameWidth; ++x) {
        if ((shot[static_cast<size_t>(y + p.top) * width + x + p.left] & 0xFFFFFFu) !=
            (expected[static_cast<size_t>(y) * frameWidth + x] & 0xFFFFFFu)) {
          return false;
        }
      }
    }
    return true;
  };
  auto present = [&](const uint32_t* pixels, std::span<const RECT> changed) {
    const LeakCheckPause pause;
    window->Present(reinterpret_cast<const uint8_t*>(pixels), frameWidth, frameHeight,
                    frameWidth * 4, changed);
  };
  auto presentUntilShown = [&](const uint32_t* pixels, std::span<const RECT> changed) {
    const auto deadline = std::chrono::steady_clock::now() + kFirstFrameDeadline;
    do {
      present(pixels, changed);
      window->WaitMessage(50);
      shot = server->Screenshot(&width, &height);
    } while (!shows(pixels) && std::chrono::steady_clock::now() < deadline);
  };
  auto paint = [frameWidth](uint32_t* pixels, const RECT& r, uint32_t argb) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
      std::fill_n(pixels + static_cast<size_t>(y) * frameWidth + r.left, r.right - r.left, argb);
    }
  };

  for (const bool inLent : {false, true}) {
    if (inLent && !lent) continue;
    SCOPED_TRACE(inLent ? "drawn in the lent memory" : "handed over");
    std::vector<uint32_t> own(pixelCount);
    uint32_t* frame = inLent ? lent.get() : own.data();
    // Every pixel a colour of its own along its row and column, so that a
    // frame shifted, stretched or filtered by a single pixel shows.
    for (int32_t y = 0; y < frameHeight; ++y) {
      for (int32_t x = 0; x < frameWidth; ++x) {
        frame[static_cast<size_t>(y) * frameWidth + x] =
            0xFF000000u | static_cast<uint32_t>((x * 7 + (inLent ? 50 : 0)) % 256) << 16 |
            static_cast<uint32_t>(y * 13 % 256) << 8 | static_cast<uint32_t>((x + y) % 256);
      }
    }
    const RECT whole{0, 0, frameWidth, frameHeight};
    presentUntilShown(frame, std::span<const RECT>(&whole, 1));
    ASSERT_EQ(width, TheScreen().width);
    EXPECT_TRUE(shows(frame)) << "the frame, one to one at " << p.left << "," << p.top;

    // A square changed and named, and one changed without being named: the
    // window shows the first and, not asked to, leaves the second as it was.
    std::vector<uint32_t> expected(frame, frame + pixelCount);
    const RECT square{frameWidth / 3, frameHeight / 3, frameWidth / 3 + 17, frameHeight / 3 + 11};
    const RECT unnamed{10, 10, 30, 30};
    paint(frame, square, 0xFF00FFFFu);
    paint(expected.data(), square, 0xFF00FFFFu);
    paint(frame, unnamed, 0xFFFF0000u);
    const auto deadline = std::chrono::steady_clock::now() + kFirstFrameDeadline;
    do {
      present(frame, std::span<const RECT>(&square, 1));
      window->WaitMessage(50);
      shot = server->Screenshot(&width, &height);
    } while (!shows(expected.data()) && std::chrono::steady_clock::now() < deadline);
    EXPECT_TRUE(shows(expected.data())) << "after a square changed, and only that square";
  }
}

INSTANTIATE_TEST_SUITE_P(
    SdlWindowXvfbScreens, SdlWindowXvfb,
    ::testing::Combine(
        ::testing::Values(
            Screen{800,
                   600,
                   RECT{0, 0, 800, 600},
                   {{{612, 484}, {612, 484}}, {{0, 0}, {0, 0}}, {{799, 599}, {799, 599}}}},
            // The case no window manager resizes: scale 1.28, no bars.
            Screen{1024,
                   768,
                   RECT{0, 0, 1024, 768},
                   {{{612, 484}, {478, 378}}, {{0, 0}, {0, 0}}, {{1023, 767}, {799, 599}}}},
            // Scale 1.2 with bars of 160 pixels left and right; a click on a
            // bar is outside the client area.
            Screen{1280,
                   720,
                   RECT{160, 0, 1120, 720},
                   {{{772, 484}, {510, 403}},
                    {{160, 0}, {0, 0}},
                    {{1119, 719}, {799, 599}},
                    {{50, 300}, {-92, 250}}}},
            // Scale 1.8 with bars of 240 pixels: the school's full-HD screen.
            Screen{1920, 1080, RECT{240, 0, 1680, 1080}, {{{960, 540}, {400, 300}}}}),
        ::testing::Values(Path{""}, Path{"opengl"})),
    [](const ::testing::TestParamInfo<std::tuple<Screen, Path>>& info) {
      const Screen& screen = std::get<0>(info.param);
      return std::to_string(screen.width) + "x" + std::to_string(screen.height) + "_" +
             std::get<1>(info.param).Name();
    });

// A thin client's server, which cannot read the program's memory: the
// frames' parts travel as pixels, on the school's full-HD screen.
INSTANTIATE_TEST_SUITE_P(
    SdlWindowXvfbUnshared, SdlWindowXvfb,
    ::testing::Combine(::testing::Values(Screen{
                           1920, 1080, RECT{240, 0, 1680, 1080}, {{{960, 540}, {400, 300}}}}),
                       ::testing::Values(Path{"", false})),
    [](const ::testing::TestParamInfo<std::tuple<Screen, Path>>& info) {
      const Screen& screen = std::get<0>(info.param);
      return std::to_string(screen.width) + "x" + std::to_string(screen.height) + "_" +
             std::get<1>(info.param).Name();
    });

}  // namespace
}  // namespace platform
