// The file operations under the workbook, where their edge cases are easier
// to reach than through it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <variant>

#include "app/results/records/WorkbookFile.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

using ::testing::ElementsAre;

// Three files, written in turn at the same path, are moved aside with the same stamp, so each
// later name collides with an earlier one.
TEST(WorkbookFileTest, MovingAsideNeverReplacesAFileMovedAsideBefore) {
  const TemporaryFolder folder;
  const fs::path file = folder.path() / "stats.xls";
  for (const char* content : {"first", "second", "third"}) {
    WriteFile(file, content);
    const auto moved = MoveFileAside(file, "2000-01-01-00-00-00");
    // A path in the result means the move took place.
    ASSERT_TRUE(std::holds_alternative<fs::path>(moved));
  }
  // The first move keeps the plain stamp; the second and third get "-2" and "-3", and each keeps
  // its own content.
  EXPECT_THAT(Entries(folder.path()), ElementsAre("stats.xls.unreadable-2000-01-01-00-00-00",
                                                  "stats.xls.unreadable-2000-01-01-00-00-00-2",
                                                  "stats.xls.unreadable-2000-01-01-00-00-00-3"));
  EXPECT_EQ(ReadFile(folder.path() / "stats.xls.unreadable-2000-01-01-00-00-00"), "first");
  EXPECT_EQ(ReadFile(folder.path() / "stats.xls.unreadable-2000-01-01-00-00-00-3"), "third");
}

TEST(WorkbookFileTest, ReadingTellsMissingFromNotAFileWithoutBlockingOnAPipeOrFollowingALink) {
  const TemporaryFolder folder;
  // A pipe with no writer would block a plain open for reading, so the kNotAFile result below also
  // shows that the read does not wait on it.
  ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0644), 0);
  fs::create_directory(folder.path() / "folder");
  WriteFile(folder.path() / "file", "bytes");
  WriteFile(folder.path() / "empty", "");
  // The link points at a readable file, yet reading through it gives kNotAFile, so the link is not
  // followed.
  fs::create_symlink(folder.path() / "file", folder.path() / "link");

  EXPECT_EQ(ReadWholeFile(folder.path() / "missing").status, FileContents::Status::kMissing);
  // A path below a regular file counts as missing, not as something that is not a file.
  EXPECT_EQ(ReadWholeFile(folder.path() / "file" / "below").status, FileContents::Status::kMissing);
  EXPECT_EQ(ReadWholeFile(folder.path() / "pipe").status, FileContents::Status::kNotAFile);
  EXPECT_EQ(ReadWholeFile(folder.path() / "folder").status, FileContents::Status::kNotAFile);
  EXPECT_EQ(ReadWholeFile(folder.path() / "link").status, FileContents::Status::kNotAFile);
  const FileContents file = ReadWholeFile(folder.path() / "file");
  EXPECT_EQ(file.status, FileContents::Status::kRead);
  EXPECT_EQ(file.bytes, "bytes");
  // An empty file is still read, so empty content is told apart from a missing file.
  EXPECT_EQ(ReadWholeFile(folder.path() / "empty").status, FileContents::Status::kRead);
}

TEST(WorkbookFileTest, ReplacingANewFileInTheCurrentFolderWorks) {
  // The fallback when there is no data folder: a bare file name.
  const TemporaryFolder folder;
  const fs::path before = fs::current_path();
  // The working folder is restored right after the call, before the checks and before the
  // temporary folder goes away.
  fs::current_path(folder.path());
  const std::optional<FileFailure> failure = ReplaceFileContents("stats.xls", "content");
  fs::current_path(before);
  EXPECT_FALSE(failure.has_value());
  // Only the file itself is left in the folder.
  EXPECT_THAT(Entries(folder.path()), ElementsAre("stats.xls"));
  EXPECT_EQ(ReadFile(folder.path() / "stats.xls"), "content");
}

}  // namespace
}  // namespace results::testing
