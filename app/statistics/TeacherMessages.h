#pragma once
// What pestrel-statistics tells the teacher: always on stderr, and in a
// window as well when the teacher would not see stderr (the program was
// started from the applications menu). A window is only tried where there
// is a display to show it on; without one (a test, a text console) the
// messages go to stderr alone and nothing waits.

#include <string>

namespace statistics {

class TeacherMessages {
 public:
  // `windows`: whether messages are also shown in a window when a display
  // is there.
  explicit TeacherMessages(bool windows) : windows_(windows) {}

  // Whether messages go to a window when nothing asks for it: there is a
  // display, and stderr is not a terminal the teacher is looking at.
  static bool WindowsByDefault();

  // A problem that stopped the program, and what to do about it.
  void Error(const std::string& text) const { Tell(text, true); }
  // Something the teacher should know though the workbook was made.
  void Note(const std::string& text) const { Tell(text, false); }

 private:
  void Tell(const std::string& text, bool error) const;

  bool windows_;
};

}  // namespace statistics
