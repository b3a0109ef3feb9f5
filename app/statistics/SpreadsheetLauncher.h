#pragma once
// Opens the teacher's copy in the desktop's spreadsheet program, where the
// teacher may edit it and save it in place.
//
// Not through a generic opener: on a machine without a desktop's file
// associations one hands the file to whatever claims it, such as a viewer
// that works on a temporary copy, where the teacher's edits would be lost.
// Instead: the application the desktop names as the default for the
// workbook's type (`xdg-mime query default`, else `gio mime`), started
// through its own desktop entry (`gio launch`, else `gtk-launch`), so that
// it runs as the menu would start it; when the desktop names none, LibreOffice
// Calc or Gnumeric where installed.

#include <filesystem>
#include <string>

namespace statistics {

// The type the copy is written as (XML Spreadsheet 2003 under ".xls").
inline constexpr char kWorkbookType[] = "application/vnd.ms-excel";

struct Launch {
  bool started = false;
  // What started it (for the log), or why nothing could.
  std::string how;
};

Launch OpenInSpreadsheetProgram(const std::filesystem::path& file);

// The desktop entry file of the application `id` ("org.gnome.Foo.desktop")
// in the folders a desktop reads them from ($XDG_DATA_HOME, then
// $XDG_DATA_DIRS); empty when there is none.
std::filesystem::path FindDesktopEntry(const std::string& id);

}  // namespace statistics
