// The one reader of a class's records: which records stand, which are kept
// apart as forgery candidates, which are settled, and the cap.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/results/records/ClassRecords.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::WriteFile;

constexpr char16_t kExercise[] = u"Игра «Пестрель»";

// Builds a run of the tested exercise unless another is given, stamped as written 60 seconds after
// `started`; the tests order runs by `started`, e.g. 50, 100 and 200 give Вера, Аня, Борис.
RunRecord MakeRun(std::u16string pupil, std::uint32_t user, std::int64_t started,
              std::u16string exercise = kExercise) {
  RunRecord record;
  record.exercise = std::move(exercise);
  record.pupil = std::move(pupil);
  record.machine = "class-1";
  record.user = user;
  record.started = started;
  record.written = started + 60;
  // One two-cell row of (type, text) pairs, then an empty row.
  record.rows = {{{u"String", u"Время начала работы с упражнением"}, {u"String", u"x"}}, {}};
  return record;
}

class ClassRecordsTest : public ::testing::Test {
 protected:
  // A record file owned by `owner`, as that account would have written it.
  void Plant(const std::string& name, const RunRecord& record, uid_t owner) {
    // The owner given here is what the reader compares with the record's own `user`; the group is
    // fixed at 100.
    const fs::path file = records / name;
    WriteFile(file, FormatRunRecord(record));
    ASSERT_EQ(::chown(file.c_str(), owner, 100), 0);
  }
  std::vector<std::u16string> Pupils(const std::vector<NamedRecord>& runs) {
    std::vector<std::u16string> pupils;
    for (const NamedRecord& run : runs) pupils.push_back(run.record.pupil);
    return pupils;
  }

  TemporaryFolder folder;
  fs::path records = folder.path() / "records";
  void SetUp() override { fs::create_directory(records); }
};

TEST_F(ClassRecordsTest, ARecordInAnotherAccountsNameIsKeptApartAndRootsStands) {
  // Giving a file to another uid through chown needs root, so these cases cannot be set up
  // otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts";
  // Owner-based suspicion only means something where the file system records the writer as owner,
  // so the test stops if it does not.
  ASSERT_TRUE(KeepsWritersOwners(records)) << "the temporary folder's file system keeps owners";
  Plant("b.run", MakeRun(u"Борис", 1002, 200), 1002);
  Plant("a.run", MakeRun(u"Аня", 1001, 100), 1001);
  // The file is owned by 1002 but names 1001, so it goes to `suspects`; import.run, owned by root
  // while naming 1003, still stands.
  Plant("forged.run", MakeRun(u"Аня", 1001, 150), 1002);  // Борис writing in Аня's name
  Plant("import.run", MakeRun(u"Вера", 1003, 50), 0);     // an administrator's import
  Plant("other.run", MakeRun(u"Аня", 1001, 10, u"Другое упражнение"), 1001);
  WriteFile(records / "junk.run", "not a record");

  // The empty third field asks for every pupil; the one at 807 narrows to a single pupil.
  const ClassRecords read = ReadClassRecords(records, {kExercise, nullptr, {}});
  EXPECT_TRUE(read.ownersKept);
  EXPECT_EQ(Pupils(read.runs), (std::vector<std::u16string>{u"Вера", u"Аня", u"Борис"}))
      << "by start time, forged and other exercises left out";
  ASSERT_EQ(read.suspects.size(), 1u);
  EXPECT_EQ(read.suspects[0].name, "forged.run");
  EXPECT_EQ(read.suspects[0].owner, 1002u);
  // Five planted records plus the junk file give six settled names.
  EXPECT_EQ(read.settled.size(), 6u) << "every file read for good, the junk too";
  EXPECT_EQ(read.notes.size(), 1u);
}

TEST_F(ClassRecordsTest, OnePupilsRunsWhateverTheSpellingAndTheCapSaysWhatItLeft) {
  for (int n = 0; n < 5; ++n) {
    // Even n gives Аня (n = 0, 2, 4) and odd n gives Борис (1, 3); all files and users are root's.
    Plant("r" + std::to_string(n) + ".run", MakeRun(n % 2 == 0 ? u"Аня" : u"Борис", 0, 100 + n), 0);
  }
  // Case and surrounding spaces are ignored, so all three of Аня's runs match.
  const ClassRecords anya = ReadClassRecords(records, {kExercise, nullptr, u"  аНя "});
  EXPECT_EQ(Pupils(anya.runs), (std::vector<std::u16string>{u"Аня", u"Аня", u"Аня"}));

  ClassRecordsQuery capped{kExercise, nullptr, {}};
  capped.maxRecords = 3;
  const ClassRecords first = ReadClassRecords(records, capped);
  EXPECT_EQ(first.runs.size(), 3u);
  // Five files with a cap of three leave two unread, which the last note reports.
  EXPECT_EQ(first.unread, 2u);
  ASSERT_FALSE(first.notes.empty());
  EXPECT_NE(first.notes.back().find("2 records"), std::string::npos) << first.notes.back();
}

TEST_F(ClassRecordsTest, OneAccountsFilesPastItsCapAreNotReadAndOthersStillAre) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other accounts";
  for (int n = 0; n < 4; ++n) {
    Plant("a" + std::to_string(n) + ".run", MakeRun(u"Аня", 1001, 100 + n), 1001);
  }
  Plant("b.run", MakeRun(u"Борис", 1002, 300), 1002);
  ClassRecordsQuery query{kExercise, nullptr, {}};
  // Account 1001 owns four files: two are read and two left, while Борис's account has its own
  // allowance.
  query.maxPerAccount = 2;
  const ClassRecords read = ReadClassRecords(records, query);
  EXPECT_EQ(Pupils(read.runs), (std::vector<std::u16string>{u"Аня", u"Аня", u"Борис"}));
  EXPECT_EQ(read.unread, 2u);
  // Four files of Аня and one of Борис: the two unread count as settled.
  EXPECT_EQ(read.settled.size(), 5u) << "left unread for good, not tried at every update";
}

TEST_F(ClassRecordsTest, AFolderThatCannotBeListedFailsAndAMissingOneHoldsNothing) {
  // A folder that is absent is not a failure, only an empty result.
  const ClassRecords missing = ReadClassRecords(folder.path() / "nowhere", {kExercise, nullptr, {}});
  EXPECT_FALSE(missing.failure);
  EXPECT_TRUE(missing.runs.empty());

  WriteFile(folder.path() / "file", "");
  // A plain file where the folder should be cannot be listed, so this reports a failure.
  const ClassRecords notAFolder = ReadClassRecords(folder.path() / "file", {kExercise, nullptr, {}});
  EXPECT_TRUE(notAFolder.failure);
}

}  // namespace
}  // namespace results
