// The Save As dialog: where it stands and what it offers, and what its
// buttons write, driven by clicks and typed characters.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/results/endscreen/SaveAsDialog.h"
#include "tests/app/results/dialog_fixture.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class SaveAsDialogTest : public DialogFixture {
 protected:
  // Opens the dialog as the end screen's Save As button does, saving the
  // way the shell does.
  IMSaveAsDialog* Open() {
    IMSaveAsDialog* dialog =
        OpenSaveAsDialog(root, workbook.get(), [this](const std::u16string& path) {
          asked.push_back(path);
          const bool saved = workbook->Save(path);
          results.push_back(saved);
          return saved;
        });
    Step();
    return dialog;
  }
  // Clears the field with Backspace and types `path` into it.
  void Retype(IMSaveAsDialog* dialog, const std::u16string& path) {
    Backspace(dialog->GetPath().size());
    ASSERT_EQ(dialog->GetPath(), u"");
    Type(path);
    ASSERT_EQ(dialog->GetPath(), path);
  }
  static std::u16string Utf16(const fs::path& path) { return platform::Utf8ToUtf16(path.native()); }
  // The document the workbook would write now.
  std::string Document() {
    const fs::path probe = scratch.path() / "probe.xls";
    EXPECT_TRUE(workbook->Save(Utf16(probe)));
    std::string bytes = ReadFile(probe);
    fs::remove(probe);
    return bytes;
  }

  std::vector<std::u16string> asked;
  std::vector<bool> results;
};

TEST_F(SaveAsDialogTest, StandsOverTheScreenWithTheStatisticsPathInItsField) {
  IMSaveAsDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(OnScreen(dialog));
  EXPECT_EQ(dialog->GetRect(), (RECT{220, 225, 580, 375}));
  EXPECT_EQ(dialog->background->GetRect(), (RECT{0, 0, 360, 150}));
  EXPECT_EQ(dialog->frameLines[0]->GetRect(), (RECT{0, 0, 1, 150}));
  EXPECT_EQ(dialog->frameLines[1]->GetRect(), (RECT{0, 0, 360, 1}));
  EXPECT_EQ(dialog->frameLines[2]->GetRect(), (RECT{0, 149, 360, 150}));
  EXPECT_EQ(dialog->frameLines[3]->GetRect(), (RECT{359, 0, 360, 150}));
  EXPECT_EQ(dialog->pathEdit->GetRect(), (RECT{30, 28, 330, 48}));
  EXPECT_EQ(dialog->saveAsButton->GetRect(), (RECT{30, 79, 178, 126}));
  EXPECT_EQ(dialog->closeButton->GetRect(), (RECT{221, 79, 332, 126}));

  // The whole path, the caret after it, its end in view, and the keys go
  // to the field.
  const std::u16string path = workbook->GetPath();
  EXPECT_EQ(dialog->GetPath(), path);
  IMTextEdit* edit = dialog->pathEdit->GetTextEdit();
  EXPECT_EQ(edit->GetCaretPos(), static_cast<int32_t>(path.size()));
  EXPECT_TRUE(edit->HasFocus());
  const RECT caret = ScreenRect(edit->GetCaret());
  const RECT field = ScreenRect(dialog->pathEdit);
  EXPECT_FALSE(edit->GetCaret()->IsHidden());
  EXPECT_GT(caret.left, field.left);
  EXPECT_LT(caret.right, field.right);
  // On screen: the dialog's frame and the field's, its left line whole
  // although the path is scrolled past it.
  EXPECT_EQ(device->PixelAt(220, 300), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(579, 300), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(400, 225), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(400, 374), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(400, 253), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(400, 272), 0xFF000000u);
  EXPECT_EQ(device->PixelAt(549, 262), 0xFF000000u);
  ASSERT_LT(edit->GetRect().left, 0);
  for (int32_t y = field.top; y < field.bottom; ++y) {
    EXPECT_EQ(device->PixelAt(field.left, y), 0xFF000000u) << y;
  }
}

TEST_F(SaveAsDialogTest, SaveAsWithoutEditingWritesTheStatisticsFileAtOnce) {
  ASSERT_FALSE(fs::exists(StatisticsFile()));
  IMSaveAsDialog* dialog = Open();
  Click(dialog->saveAsButton);
  EXPECT_THAT(asked, ElementsAre(workbook->GetPath()));
  ASSERT_TRUE(fs::exists(StatisticsFile()));
  const std::string written = ReadFile(StatisticsFile());
  EXPECT_THAT(written, HasSubstr(platform::Utf16ToUtf8(kPupil)));
  EXPECT_THAT(written, HasSubstr("75"));
  EXPECT_EQ(written, Document());
  Step();
  EXPECT_FALSE(OnScreen(dialog));
}

TEST_F(SaveAsDialogTest, AnEmptyFieldWritesTheWorkbooksOwnFile) {
  IMSaveAsDialog* dialog = Open();
  Retype(dialog, u"");
  Click(dialog->saveAsButton);
  EXPECT_THAT(asked, ElementsAre(u""));
  EXPECT_THAT(results, ElementsAre(true));
  ASSERT_TRUE(fs::exists(StatisticsFile()));
  EXPECT_EQ(ReadFile(StatisticsFile()), Document());
}

// The typed path is the file: no extension added, no folder made, and the
// workbook keeps its own path, which the next Save As offers again.
TEST_F(SaveAsDialogTest, ATypedPathIsUsedAsTyped) {
  IMSaveAsDialog* dialog = Open();
  const fs::path copy = scratch.path() / "для учителя";
  Retype(dialog, Utf16(copy));
  Click(dialog->saveAsButton);
  EXPECT_THAT(results, ElementsAre(true));
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(ReadFile(copy), Document());
  EXPECT_FALSE(fs::exists(scratch.path() / "для учителя.xls"));
  EXPECT_FALSE(fs::exists(StatisticsFile()));
  Step();
  EXPECT_FALSE(OnScreen(dialog));

  IMSaveAsDialog* again = Open();
  EXPECT_EQ(again->GetPath(), workbook->GetPath());
}

TEST_F(SaveAsDialogTest, CloseWritesNothing) {
  IMSaveAsDialog* dialog = Open();
  const fs::path copy = scratch.path() / "copy.xls";
  Retype(dialog, Utf16(copy));
  Click(dialog->closeButton);
  Step();
  EXPECT_FALSE(OnScreen(dialog));
  EXPECT_THAT(asked, IsEmpty());
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_FALSE(fs::exists(StatisticsFile()));
}

// A path that cannot be written leaves the program running and the disk as
// it was; the dialog closes, and the rows are still in memory for the
// statistics file.
TEST_F(SaveAsDialogTest, AnUnwritablePathChangesNothingOnDisk) {
  WithoutPermissionOverride withoutOverride;
  const fs::path readOnly = scratch.path() / "read-only";
  fs::create_directory(readOnly);
  ::chmod(readOnly.c_str(), 0555);
  const fs::path folder = scratch.path() / "a folder";
  fs::create_directory(folder);
  struct Case {
    const char* what;
    fs::path path;
  };
  const std::vector<Case> cases = {
      {"a missing folder", scratch.path() / "missing" / "copy.xls"},
      {"a folder without write rights", readOnly / "copy.xls"},
      {"a folder in the file's place", folder},
      {"a path that ends in a slash", fs::path(scratch.path() / "ends") += "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Entries(scratch.path());
    asked.clear();
    results.clear();
    IMSaveAsDialog* dialog = Open();
    Retype(dialog, Utf16(c.path));
    Click(dialog->saveAsButton);
    Step();
    EXPECT_THAT(results, ElementsAre(false));
    EXPECT_FALSE(OnScreen(dialog));
    EXPECT_EQ(Entries(scratch.path()), before);
    EXPECT_THAT(Entries(readOnly), IsEmpty());
    EXPECT_THAT(Entries(folder), IsEmpty());
    EXPECT_FALSE(fs::exists(scratch.path() / "missing"));
  }
  // Still running: the next Save As writes the statistics file.
  IMSaveAsDialog* dialog = Open();
  Click(dialog->saveAsButton);
  ASSERT_TRUE(fs::exists(StatisticsFile()));
  EXPECT_THAT(ReadFile(StatisticsFile()), HasSubstr("75"));
}

// What code page 1251 lacks becomes "?" in the file's name before the file
// is made; what it has (Cyrillic, "ё", "№") stays. Folders are named by
// the system and stay as they are, so an existing folder is found.
TEST_F(SaveAsDialogTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  const fs::path greek = scratch.path() / "Ωμέγα";
  fs::create_directory(greek);
  struct Case {
    std::u16string typed;
    fs::path written;
  };
  const std::vector<Case> cases = {
      {Utf16(scratch.path()) + u"/отчёт №1 中.xls", scratch.path() / "отчёт №1 ?.xls"},
      {Utf16(scratch.path()) + u"/Ω+😀.xls", scratch.path() / "?+?.xls"},
      {Utf16(greek) + u"/копия.xls", greek / "копия.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.typed));
    IMSaveAsDialog* dialog = Open();
    Retype(dialog, c.typed);
    Click(dialog->saveAsButton);
    ASSERT_TRUE(fs::exists(c.written));
    EXPECT_EQ(ReadFile(c.written), Document());
  }
  EXPECT_THAT(Entries(scratch.path()),
              ElementsAre("?+?.xls", "data", "Ωμέγα", "отчёт №1 ?.xls"));
}

TEST_F(SaveAsDialogTest, NoWorkbookOpensNoDialog) {
  EXPECT_EQ(OpenSaveAsDialog(root, nullptr, [](const std::u16string&) { return true; }), nullptr);
  Step();
  EXPECT_FALSE(OnScreen(nullptr));
  EXPECT_EQ(root->GetLayers().at(0).size(), 1u);
}

}  // namespace
}  // namespace results::testing
