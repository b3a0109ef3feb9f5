// Runs are delivered only into a records folder no pupil can take: pupils'
// accounts of the group "users" plant folders and links of their own, and
// an honest pupil's run must then stay in the pupil's outbox (not lost, not
// in the planted folder), the end screen must say why, the debug line which
// folder and how to mend it, and once it is mended the run must arrive. A
// share meant to be mounted on the class folder and not mounted holds the
// runs the same way. The accounts are numbers without a name, switched to in
// forked children; the test needs root for that and is skipped without it.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/results/records/FolderTrust.h"
#include "app/results/records/RecordsFolder.h"
#include "app/results/records/ShareMount.h"
#include "app/results/workbook/WorkbookView.h"
#include "app/results/workbook/XercesSession.h"
#include "tests/app/results/StatisticsSessionSupport.h"

namespace results::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using RunPlace = StatisticsSession::RunPlace;

constexpr gid_t kUsers = 100;  // the group "users" of a Debian system
constexpr uid_t kHonest = 2101;
constexpr uid_t kPlanter = 2102;

constexpr char16_t kUnsafeLine[] =
    u"Папка класса настроена небезопасно, результат сохранён на этом компьютере.";
constexpr char16_t kShareMissingLine[] =
    u"Общая папка класса не подключена, результат сохранён на этом компьютере до её подключения.";

// Runs `body` in a child under `account` of the group "users"; its result
// is the child's exit status (0 when it returned true).
int AsAccount(uid_t account, const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t group = kUsers;
    if (::setgroups(1, &group) != 0 || ::setresgid(kUsers, kUsers, kUsers) != 0 ||
        ::setresuid(account, account, account) != 0) {
      std::_Exit(100);
    }
    ::umask(022);
    std::_Exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

bool CanSwitchAccounts() { return ::geteuid() == 0 && AsAccount(kHonest, [] { return true; }) == 0; }

struct Stat {
  uid_t owner;
  gid_t group;
  mode_t mode;
};
std::optional<Stat> StatOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return Stat{info.st_uid, info.st_gid, info.st_mode & 07777};
}

std::vector<std::string> RunFiles(const fs::path& folder) {
  std::vector<std::string> runs;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".run") runs.push_back(it->path().filename());
  }
  return runs;
}

// What an honest pupil's program saw of one run.
struct PupilRun {
  int place = -1;  // a RunPlace, or -1 when the child did not report
  std::u16string line;
  std::string debug;
};

// The class folder, its records folder and the planter's home, for the
// cases to plant in.
struct Scene {
  fs::path classFolder;
  fs::path records;
  fs::path plantersHome;
};

class FolderTrustTest : public ClassFolderTest {
 protected:
  FolderTrustTest() {
    if (!CanSwitchAccounts()) return;
    switchable_ = true;
    // The scratch folder is mkdtemp's 0700: the pupils must reach inside.
    ::chmod(Scratch().c_str(), 0755);
    // As the package makes them: root:users 3775, both.
    fs::create_directories(Records());
    for (const fs::path& folder : {ClassFolder(), Records()}) {
      ::chown(folder.c_str(), 0, kUsers);
      ::chmod(folder.c_str(), 03775);
    }
    for (const uid_t pupil : {kHonest, kPlanter}) {
      fs::create_directories(Home(pupil));
      ::chown(Home(pupil).c_str(), pupil, kUsers);
      ::chmod(Home(pupil).c_str(), 0755);
    }
  }

  void SetUp() override {
    if (!switchable_) GTEST_SKIP() << "the pupils' accounts need root";
  }

  fs::path Home(uid_t pupil) const { return Scratch() / ("home-" + std::to_string(pupil)); }
  fs::path HonestOutbox() const { return Home(kHonest) / "outbox"; }
  Scene TheScene() const { return {ClassFolder(), Records(), Home(kPlanter)}; }

  // The honest pupil plays one run in a program of its own (a new start:
  // what the outbox holds from before goes first). `places` is asked in the
  // pupil's program; by default the class folder and the pupil's outbox.
  PupilRun HonestRun(int id, std::function<StatisticsSession::Places()> places = nullptr) {
    const fs::path report = Home(kHonest) / "report";
    const int status = AsAccount(kHonest, [&] {
      const StatisticsSession::ScopedInlineDelivery here;
      StatisticsSession session(kWindowTitle,
                                places ? places() : StatisticsSession::Places{ClassFolder(), HonestOutbox(), true},
                                nullptr);
      RecordRun(session, u"Аня", id);
      std::string text = std::to_string(static_cast<int>(session.LastRunPlace())) + "\n" +
                         platform::Utf16ToUtf8(session.LastRunPlaceLine()) + "\n";
      for (const std::u16string& line : DebugLines()) text += platform::Utf16ToUtf8(line) + "\n";
      WriteFile(report, text);
      session.Finish(StatisticsSession::kCloseWait);
      return true;
    });
    PupilRun run;
    EXPECT_EQ(status, 0) << "the pupil's program failed";
    std::istringstream in(ReadFile(report));
    std::string line;
    if (std::getline(in, line)) run.place = std::atoi(line.c_str());
    if (std::getline(in, line)) run.line = platform::Utf8ToUtf16(line);
    while (std::getline(in, line)) run.debug += line + "\n";
    fs::remove(report);
    return run;
  }

  // The honest pupil's records in `folder`.
  static std::vector<std::string> HonestRecords(const fs::path& folder) {
    std::vector<std::string> runs;
    for (const std::string& name : RunFiles(folder)) {
      if (StatOf(folder / name)->owner == kHonest) runs.push_back(name);
    }
    return runs;
  }

 private:
  bool switchable_ = false;
};

// Runs the commands a refusal names, as the administrator would.
void RunMend(const std::vector<std::string>& commands) {
  ASSERT_THAT(commands, Not(IsEmpty()));
  for (std::string command : commands) {
    ASSERT_TRUE(command.starts_with("sudo ")) << command;
    command.erase(0, 5);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
}

// --- what a pupil plants, and a share that is not there, one case each ---------------------

struct HeldCase {
  const char* name;
  // Leaves the class folder as a pupil (and perhaps an upgrade) left it.
  std::function<void(const Scene&)> plant;
  // What the debug line says of it.
  const char* debugSays;
  // A folder the planter owns where the run could have gone, relative to
  // the scene's class folder's parent, to show it did not.
  const char* plantedFolder = nullptr;
  // The class folder is named in the file system table and nothing is
  // mounted there; mended by mounting it.
  bool shareMissing = false;
};

void AsPlanter(const std::function<bool()>& body) { ASSERT_EQ(AsAccount(kPlanter, body), 0); }

const HeldCase kHeldCases[] = {
    {"SwappedForThePlantersOwn",
     [](const Scene& scene) {
       // Planted while the class folder was 2775, as the package made it
       // before; the upgrade then made the class folder sticky.
       ASSERT_EQ(::chmod(scene.classFolder.c_str(), 02775), 0);
       AsPlanter([&] {
         return ::rename(scene.records.c_str(), (scene.classFolder / ".r").c_str()) == 0 &&
                ::mkdir(scene.records.c_str(), 0777) == 0 && ::chmod(scene.records.c_str(), 03777) == 0;
       });
       ASSERT_EQ(::chmod(scene.classFolder.c_str(), 03775), 0);
     },
     "records: owned by 2102, not by root or the class folder's owner", "class/records"},
    {"ALinkInItsPlace",
     [](const Scene& scene) {
       ASSERT_EQ(::rmdir(scene.records.c_str()), 0);  // prepared by hand, without it
       AsPlanter([&] {
         const fs::path mine = scene.plantersHome / "mine";
         return ::mkdir(mine.c_str(), 0777) == 0 && ::chmod(mine.c_str(), 03777) == 0 &&
                ::symlink(mine.c_str(), scene.records.c_str()) == 0;
       });
     },
     "records: not a real folder", "home-2102/mine"},
    {"MadeByAPupilInAHandPreparedClassFolder",
     [](const Scene& scene) {
       ASSERT_EQ(::rmdir(scene.records.c_str()), 0);
       AsPlanter([&] {
         return ::mkdir(scene.records.c_str(), 0777) == 0 && ::chmod(scene.records.c_str(), 03777) == 0;
       });
     },
     "records: owned by 2102", "class/records"},
    {"MissingInAHandPreparedClassFolder",
     [](const Scene& scene) { ASSERT_EQ(::rmdir(scene.records.c_str()), 0); },
     "records is missing, and a pupil's account may not make it"},
    {"ClassFolderNotSticky",
     [](const Scene& scene) { ASSERT_EQ(::chmod(scene.classFolder.c_str(), 02775), 0); },
     "class: others may write it and it is not sticky"},
    {"ShareNotMounted", [](const Scene&) {}, "nothing is mounted there", nullptr, true},
};

void PrintTo(const HeldCase& held, std::ostream* out) { *out << held.name; }

class HeldRunTest : public FolderTrustTest, public ::testing::WithParamInterface<HeldCase> {};

MountTables TablesOf(const fs::path& folder, const fs::path& classFolder, bool mounted) {
  MountTables tables;
  tables.fstab = folder / "fstab";
  tables.mountinfo = folder / "mountinfo";
  tables.unitFolders = {};
  WriteFile(tables.fstab, "# the school's share\nserver:/vanto " + classFolder.native() +
                              " nfs4 defaults,_netdev 0 0\n");
  std::string mounts = "28 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n";
  if (mounted) mounts += "60 28 0:60 / " + classFolder.native() + " rw - nfs4 server:/vanto rw\n";
  WriteFile(tables.mountinfo, mounts);
  return tables;
}

// The honest pupil's run stays in the outbox, not in the planted folder; the
// end screen says why, the debug line which folder and how to mend it; once
// mended (by the commands the refusal names) the run arrives.
TEST_P(HeldRunTest, TheRunWaitsInTheOutboxUntilTheFolderIsMended) {
  const HeldCase& held = GetParam();
  std::optional<ScopedMountTables> tables;
  if (held.shareMissing) tables.emplace(TablesOf(Scratch(), ClassFolder(), false));
  ASSERT_NO_FATAL_FAILURE(held.plant(TheScene()));

  const PupilRun run = HonestRun(1);
  EXPECT_EQ(run.place, static_cast<int>(held.shareMissing ? RunPlace::kHeldShareMissing
                                                          : RunPlace::kHeldUnsafeFolder));
  EXPECT_EQ(run.line, held.shareMissing ? kShareMissingLine : kUnsafeLine);
  EXPECT_THAT(run.debug, HasSubstr(held.debugSays));
  if (!held.shareMissing) {
    EXPECT_THAT(run.debug, HasSubstr("; to mend it: sudo "));
  }
  EXPECT_THAT(RunFiles(HonestOutbox()), SizeIs(1u)) << "the run waits in the outbox";
  EXPECT_THAT(HonestRecords(Records()), IsEmpty());
  if (held.plantedFolder != nullptr) {
    EXPECT_THAT(RunFiles(Scratch() / held.plantedFolder), IsEmpty()) << "nothing in the planted folder";
  }
  EXPECT_THAT(Entries(ClassFolder()), Not(Contains(::testing::StartsWith(".pestrel-mode-probe"))));

  if (held.shareMissing) {
    tables.emplace(TablesOf(Scratch(), ClassFolder(), true));
  } else {
    const FolderTrust trust = CheckClassFolder(ClassFolder());
    ASSERT_FALSE(trust.MayDeliver());
    ASSERT_NO_FATAL_FAILURE(RunMend(trust.mend));
    ASSERT_TRUE(CheckClassFolder(ClassFolder()).MayDeliver()) << "mended by its own commands";
  }
  const PupilRun next = HonestRun(2);
  EXPECT_EQ(next.place, static_cast<int>(RunPlace::kDelivered)) << next.debug;
  EXPECT_EQ(next.line, u"Результат сохранён в папке класса.");
  EXPECT_THAT(RunFiles(HonestOutbox()), IsEmpty());
  EXPECT_THAT(HonestRecords(Records()), SizeIs(2u)) << "the run that waited, and the new one";
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldRunTest, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the folders that are trusted ------------------------------------------------------

TEST_F(FolderTrustTest, PackageMadeFoldersTakeARunThatNoOtherPupilCanTakeAway) {
  const PupilRun run = HonestRun(1);
  EXPECT_EQ(run.place, static_cast<int>(RunPlace::kDelivered)) << run.debug;
  const std::vector<std::string> records = HonestRecords(Records());
  ASSERT_THAT(records, SizeIs(1u));
  EXPECT_EQ(StatOf(Records() / records[0])->mode, 0644u);
  EXPECT_THAT(RunFiles(HonestOutbox()), IsEmpty());

  // Neither the records folder nor the run can be moved or removed by
  // another pupil: both folders are sticky.
  EXPECT_EQ(AsAccount(kPlanter, [&] {
              return ::rename(Records().c_str(), (ClassFolder() / ".r").c_str()) != 0 &&
                     ::unlink((Records() / records[0]).c_str()) != 0 &&
                     ::rename((Records() / records[0]).c_str(), (Records() / "x.run").c_str()) != 0;
            }),
            0);
  EXPECT_THAT(HonestRecords(Records()), ElementsAre(records[0]));
}

// A pupil's own folder in the home is shared with no one: it needs no
// sticky bit from an administrator, even under the umask 002 that makes it
// writable by the pupil's group.
TEST_F(FolderTrustTest, APupilsOwnFolderInTheHomeTakesTheRuns) {
  const fs::path data = Home(kHonest) / "data";
  const PupilRun run = HonestRun(1, [&] {
    ::umask(002);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    return StatisticsSession::PlacesOfThisUser();
  });
  EXPECT_EQ(run.place, static_cast<int>(RunPlace::kDelivered)) << run.debug;
  EXPECT_EQ(run.line, u"Результат сохранён на этом компьютере.");
  EXPECT_THAT(HonestRecords(data / "VANTO" / "records"), SizeIs(1u));
  EXPECT_THAT(RunFiles(data / "VANTO" / "outbox"), IsEmpty());
}

// The check and the writes are one: a records folder swapped in after the
// folder was opened and judged receives nothing; the record goes into the
// folder that was judged, wherever it has been moved.
TEST_F(FolderTrustTest, ARecordsFolderSwappedAfterTheCheckReceivesNothing) {
  const RecordsDestination destination = RecordsDestination::Open(ClassFolder());
  ASSERT_TRUE(destination.IsOpen()) << platform::Utf16ToUtf8(destination.Explain());
  ASSERT_EQ(::rename(Records().c_str(), (ClassFolder() / ".r").c_str()), 0);
  ASSERT_EQ(::mkdir(Records().c_str(), 03777), 0);
  ASSERT_EQ(::chown(Records().c_str(), kPlanter, kUsers), 0);

  RunRecord record;
  record.pupil = u"Аня";
  ASSERT_FALSE(destination.Store("a.run", record));
  EXPECT_THAT(RunFiles(Records()), IsEmpty());
  EXPECT_THAT(RunFiles(ClassFolder() / ".r"), ElementsAre("a.run"));
  // And the next delivery judges the folder now in the place: refused.
  EXPECT_EQ(RecordsDestination::Open(ClassFolder()).status(), RecordsDestination::Status::kUnsafe);
}

// The rule itself, on the owners and modes a folder may have: where the
// file system keeps modes (the temporary folder the mode probe is made in
// does), what it refuses stays refused.
TEST(FolderTrustRuleTest, OwnersAndModesDecideAndARefusalSaysHowToMendIt) {
  const TemporaryFolder probe;
  const int probeFd = ::open(probe.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(probeFd, 0);
  const auto info = [](uid_t owner, gid_t group, mode_t mode) {
    struct stat made {};
    made.st_uid = owner;
    made.st_gid = group;
    made.st_mode = mode;
    return made;
  };
  constexpr mode_t kDir = S_IFDIR;
  using Verdict = FolderTrust::Verdict;
  const struct {
    const char* what;
    struct stat classInfo;
    std::optional<struct stat> records;
    Verdict verdict;
    const char* about;  // "class" or "records": the folder the verdict names
    const char* mend;   // a command the mend holds, or ""
  } cases[] = {
      {"as the package makes them", info(0, kUsers, kDir | 03775), info(0, kUsers, kDir | 03775),
       Verdict::kTrusted, "records", ""},
      {"a teacher's class folder and records", info(kHonest, kUsers, kDir | 03775),
       info(kHonest, kUsers, kDir | 03775), Verdict::kTrusted, "records", ""},
      {"root's own group may write: nobody else", info(0, 0, kDir | 0775), info(0, 0, kDir | 0775),
       Verdict::kTrusted, "records", ""},
      {"nobody else may write: no sticky bit needed", info(0, kUsers, kDir | 0755),
       info(0, kUsers, kDir | 0755), Verdict::kTrusted, "records", ""},
      {"the class folder as earlier versions made it", info(0, kUsers, kDir | 02775),
       info(0, kUsers, kDir | 03775), Verdict::kRefused, "class", "sudo chmod +t "},
      {"a class folder all may write", info(0, kUsers, kDir | 0777), std::nullopt, Verdict::kRefused,
       "class", "sudo chmod +t "},
      {"a link in the class folder's place", info(0, 0, S_IFLNK | 0777), std::nullopt,
       Verdict::kRefused, "class", ""},
      {"a pupil's records folder", info(0, kUsers, kDir | 03775), info(kPlanter, kUsers, kDir | 03777),
       Verdict::kRefused, "records", "sudo chown root:users "},
      {"a records folder not sticky", info(0, kUsers, kDir | 03775), info(0, kUsers, kDir | 0777),
       Verdict::kRefused, "records", "sudo chmod 3775 "},
      {"a link in the records folder's place", info(0, kUsers, kDir | 03775),
       info(kPlanter, kUsers, S_IFLNK | 0777), Verdict::kRefused, "records",
       "sudo install -d -o root -g users -m 3775 "},
      {"no records folder yet", info(0, kUsers, kDir | 03775), std::nullopt, Verdict::kNoRecords,
       "records", "sudo install -d -o root -g users -m 3775 "},
  };
  const fs::path classFolder = "/var/lib/vanto";
  for (const auto& c : cases) {
    const FolderTrust trust =
        JudgeClassFolder(classFolder, probeFd, c.classInfo, c.records ? &*c.records : nullptr);
    EXPECT_EQ(trust.verdict, c.verdict) << c.what;
    EXPECT_EQ(trust.folder, std::string(c.about) == "class" ? classFolder : classFolder / "records")
        << c.what;
    EXPECT_EQ(trust.MayDeliver(), c.verdict == Verdict::kTrusted) << c.what;
    if (*c.mend != '\0') {
      EXPECT_THAT(trust.mend, Contains(HasSubstr(c.mend))) << c.what;
    }
    if (c.verdict == Verdict::kRefused) {
      EXPECT_THAT(trust.problem, ::testing::StartsWith(trust.folder.native() + ": ")) << c.what;
      EXPECT_FALSE(trust.teacherProblem.empty()) << c.what;
    }
  }
  EXPECT_THAT(Entries(probe.path()), IsEmpty()) << "the mode probe leaves nothing";
  ::close(probeFd);
}


// The sticky class folder lets only the account that wrote the shared view
// last rename over it; the next pupil writes the same file in place, and a
// link a pupil put there is never written through.
TEST(SharedViewInStickyFolderTest, AnotherPupilsViewIsWrittenInPlaceAndALinkNever) {
  if (!CanSwitchAccounts()) GTEST_SKIP() << "needs root to switch accounts";
  const TemporaryFolder scratch;
  const fs::path folder = scratch.path() / "vanto";
  ASSERT_EQ(::mkdir(folder.c_str(), 0), 0);
  ASSERT_EQ(::chown(folder.c_str(), 0, kUsers), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 03775), 0);
  ::chmod(scratch.path().c_str(), 0755);
  const fs::path view = folder / "view.xls";
  ASSERT_EQ(AsAccount(kPlanter, [&] { return !ReplaceSharedFileContents(view, "first"); }), 0);
  ASSERT_EQ(StatOf(view)->owner, kPlanter);

  EXPECT_EQ(AsAccount(kHonest, [&] { return !ReplaceSharedFileContents(view, "second, longer"); }), 0);
  EXPECT_EQ(ReadFile(view), "second, longer");
  EXPECT_THAT(Entries(folder), ElementsAre("view.xls")) << "no temporary file left behind";

  const fs::path target = folder / "target";
  WriteFile(target, "the planter's own");
  ASSERT_EQ(::chown(target.c_str(), kPlanter, kUsers), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(AsAccount(kPlanter, [&] {
              return ::unlink(view.c_str()) == 0 && ::symlink("target", view.c_str()) == 0;
            }),
            0);
  EXPECT_NE(AsAccount(kHonest, [&] { return !ReplaceSharedFileContents(view, "third"); }), 0);
  EXPECT_EQ(ReadFile(target), "the planter's own");
}


// A teacher's save at the view's place belongs to the teacher, and the sticky
// class folder lets no pupil rename it aside: a pupil who may write it keeps
// a copy of its bytes under a name of its own and writes the view over it; one
// who may not leaves it as it is and copies nothing, at this update or any.
TEST(SharedViewInStickyFolderTest, AnotherAccountsSaveIsCopiedAsideWhereThePupilMayWriteIt) {
  if (!CanSwitchAccounts()) GTEST_SKIP() << "needs root to switch accounts";
  for (const mode_t mode : {mode_t{0664}, mode_t{0644}}) {
    SCOPED_TRACE(mode);
    const TemporaryFolder scratch;
    ::chmod(scratch.path().c_str(), 0755);
    const fs::path folder = scratch.path() / "vanto";
    const fs::path records = folder / "records";
    for (const fs::path& made : {folder, records}) {
      ASSERT_EQ(::mkdir(made.c_str(), 0), 0);
      ASSERT_EQ(::chown(made.c_str(), 0, kUsers), 0);
      ASSERT_EQ(::chmod(made.c_str(), 03775), 0);
    }
    RunRecord run;
    run.exercise = kWindowTitle;
    run.pupil = u"Аня";
    run.user = 0;
    run.started = 1'000'000;
    run.rows = {{{u"String", u"Время начала работы с упражнением"}, {u"String", u"x"}}, {}};
    ASSERT_FALSE(StoreRecord(records, "a.run", run));
    const fs::path view = folder / (platform::Utf16ToUtf8(kWindowTitle) + ".xls");
    constexpr char kTeachersBytes[] = "PK\x03\x04\0 the teacher's own sheets";
    const std::string teachers(kTeachersBytes, sizeof kTeachersBytes - 1);
    WriteFile(ViewImportMarkerPath(view), "");  // a class folder in use for a while
    WriteFile(view, teachers);
    ASSERT_EQ(::chown(view.c_str(), kPlanter, kUsers), 0);
    ASSERT_EQ(::chmod(view.c_str(), mode), 0);

    for (int update = 0; update < 2; ++update) {
      AsAccount(kHonest, [&] {
        const XercesSession xerces;
        return UpdateWorkbookView(view, records, kWindowTitle).outcome ==
               ViewUpdate::Outcome::kRebuilt;
      });
    }
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().native().find(".other-program-") != std::string::npos) {
        copies.push_back(entry.path());
      }
    }
    if (mode == 0664) {
      ASSERT_THAT(copies, SizeIs(1));
      EXPECT_EQ(ReadFile(copies[0]), teachers);
      EXPECT_THAT(ReadFile(view), HasSubstr("Аня"));
    } else {
      EXPECT_THAT(copies, IsEmpty());
      EXPECT_EQ(ReadFile(view), teachers);
    }
  }
}

}  // namespace
}  // namespace results::testing
