// Whether the class folder is a share that is not there: read from fixture
// copies of the file system table, the mount table and systemd's unit
// folders, with the escapes both tables use for blanks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "app/results/records/ShareMount.h"
#include "tests/app/results/StatisticsTestSupport.h"

namespace results::testing {
namespace {

class ShareMountTest : public ::testing::Test {
 protected:
  ShareMountTest() {
    fs::create_directories(Units());
    fs::create_directories(OtherUnits());
    tables_.fstab = folder_.path() / "fstab";
    tables_.mountinfo = folder_.path() / "mountinfo";
    tables_.unitFolders = {Units(), OtherUnits()};
    WriteFile(tables_.mountinfo, kSystemMounts);
  }

  fs::path Units() const { return folder_.path() / "etc-units"; }
  fs::path OtherUnits() const { return folder_.path() / "lib-units"; }
  void Mount(const std::string& line) { WriteFile(tables_.mountinfo, kSystemMounts + line + "\n"); }
  ShareMount Check(const fs::path& folder) const { return CheckShareMount(folder, tables_); }

  static constexpr char kSystemMounts[] =
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
      "28 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
      "40 28 0:35 / /srv rw,relatime - tmpfs tmpfs rw\n";

  TemporaryFolder folder_;
  MountTables tables_;
};

TEST_F(ShareMountTest, TheFileSystemTableSaysWhatIsMeantToBeMounted) {
  WriteFile(tables_.fstab,
            "# /etc/fstab: static file system information.\n"
            "UUID=1234 /               ext4    errors=remount-ro 0       1\n"
            "#//server/old /srv/old cifs guest 0 0\n"
            "   # //server/older /srv/older cifs guest 0 0\n"
            "//server/vanto\t/srv/class\\0405  cifs  credentials=/etc/vanto.cred,gid=users,_netdev 0 0\n"
            "server:/export /srv/nfs/ nfs4 defaults,_netdev\n"
            "/dev/sdb1 none swap sw 0 0\n"
            "\n");
  const struct {
    const char* folder;
    bool meant;
  } cases[] = {
      {"/srv/class 5", true},      // \040 is a space
      {"/srv/class\\0405", false},  // the escape is not the name
      {"/srv/nfs", true},          // a trailing slash in the table
      {"/srv/nfs/", true},         // ... or in the folder
      {"/srv//nfs/.", true},
      {"/srv/old", false},         // a line commented out
      {"/srv/older", false},
      {"/srv", false},
      {"/srv/class", false},
  };
  for (const auto& c : cases) {
    const ShareMount share = Check(c.folder);
    EXPECT_EQ(share.meantToBeMounted, c.meant) << c.folder;
    EXPECT_TRUE(share.Missing() == c.meant) << c.folder << ": nothing is mounted there";
    if (c.meant) {
      EXPECT_EQ(share.meantBy, tables_.fstab.native());
    }
  }
}

TEST_F(ShareMountTest, AMountUnitByItsNameOrItsWhereLineMeansAShareAndAMaskedOneDoesNot) {
  WriteFile(tables_.fstab, "# nothing here\n");
  WriteFile(OtherUnits() / "srv-vanto.mount", "[Mount]\nWhat=//server/vanto\nWhere=/srv/vanto\n");
  WriteFile(Units() / "class.automount", "[Automount]\n  Where=/srv/my-class \n");
  WriteFile(OtherUnits() / "srv-class\\x205.automount", "[Automount]\n");
  WriteFile(OtherUnits() / "srv-masked.mount", "[Mount]\nWhere=/srv/masked\n");
  fs::create_symlink("/dev/null", Units() / "srv-masked.mount");
  WriteFile(OtherUnits() / "srv-other.service", "[Service]\nWhere=/srv/other\n");

  const struct {
    const char* folder;
    fs::path meantBy;
  } cases[] = {
      {"/srv/vanto", OtherUnits() / "srv-vanto.mount"},
      {"/srv/my-class", Units() / "class.automount"},
      {"/srv/class 5", OtherUnits() / "srv-class\\x205.automount"},
      {"/srv/masked", {}},  // masked in the first folder; the later one is not read
      {"/srv/other", {}},   // not a mount unit
      {"/srv/none", {}},
  };
  for (const auto& c : cases) {
    const ShareMount share = Check(c.folder);
    EXPECT_EQ(share.meantToBeMounted, !c.meantBy.empty()) << c.folder;
    EXPECT_EQ(share.meantBy, c.meantBy.native()) << c.folder;
  }
  // The unit folders are optional: one missing is no share.
  tables_.unitFolders = {folder_.path() / "missing"};
  EXPECT_FALSE(Check("/srv/vanto").meantToBeMounted);
}

TEST_F(ShareMountTest, TheMountTableSaysWhetherItIsThereAndAnAutomountPointCounts) {
  WriteFile(tables_.fstab,
            "//server/vanto /srv/class\\0405 cifs guest 0 0\n"
            "server:/auto /srv/auto nfs4 noauto,x-systemd.automount 0 0\n"
            "server:/export /srv/nfs nfs4 defaults 0 0\n");
  EXPECT_TRUE(Check("/srv/class 5").Missing());
  Mount("51 40 0:50 / /srv/class\\0405 rw,relatime - cifs //server/vanto rw");
  EXPECT_FALSE(Check("/srv/class 5").Missing());
  EXPECT_TRUE(Check("/srv/class 5").mounted);

  // Not yet used: autofs is there, and the first look mounts the share.
  Mount("52 40 0:51 / /srv/auto rw,relatime - autofs systemd-1 rw,fd=45");
  EXPECT_FALSE(Check("/srv/auto").Missing());

  // Something mounted below the folder, or above it, is not the share.
  Mount("53 40 0:52 / /srv/nfs/sub rw - nfs4 server:/export/sub rw");
  EXPECT_TRUE(Check("/srv/nfs").Missing());

  // A mount table that cannot be read says nothing is mounted.
  tables_.mountinfo = folder_.path() / "missing";
  EXPECT_TRUE(Check("/srv/nfs").Missing());
}

TEST(ShareMountNamesTest, UnitNamesAndTableEscapesAreSystemdsAndTheKernels) {
  const std::pair<const char*, const char*> units[] = {
      {"/var/lib/vanto", "var-lib-vanto"}, {"/var/lib/vanto/", "var-lib-vanto"},
      {"/", "-"},                          {"/srv/class 5", "srv-class\\x205"},
      {"/srv/my-class", "srv-my\\x2dclass"}, {"/srv/.hidden", "srv-.hidden"},
      {"/.x", "\\x2ex"},                   {"/srv/Ünï", "srv-\\xc3\\x9cn\\xc3\\xaf"},
  };
  for (const auto& [path, unit] : units) EXPECT_EQ(EscapedUnitName(path), unit) << path;

  EXPECT_EQ(UnescapeMountPath("/a\\040b\\011c\\012d\\134e"), "/a b\tc\nd\\e");
  EXPECT_EQ(UnescapeMountPath("/a\\04"), "/a\\04") << "cut short: kept as it is";
  EXPECT_EQ(UnescapeMountPath("/a\\9999"), "/a\\9999") << "not octal: kept as it is";
}

}  // namespace
}  // namespace results::testing
