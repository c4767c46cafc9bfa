// A key whose access list forbids its deletion is re-secured for the
// administrators only for the delete, and gets its own list back whenever
// it survives.
#include <string>

#include "tools/sweep/delete_access_win32.h"
#include "tools/sweep/machine_key_win32.h"
#include "tools/sweep/tests/vxsweep_test_fixture_win32.h"

namespace {
const char kNoDelete[] = "O:SYD:P(A;;KR;;;WD)(A;;RCWD;;;BA)";
const char kLocked[] = "O:SYD:P(A;;KR;;;WD)(A;;WO;;;BA)";
}  // namespace

TEST_F(VxsweepTest, KeyThatForbidsDeletingIsDeletedAfterTheGrant) {
  const std::string key = kUninstall + "FTDI2XX";
  seed_.Text(key + "\\Parts", "DisplayName", "old driver part");
  seed_.Secure(key + "\\Parts", kNoDelete);
  seed_.Secure(key, kNoDelete);
  ASSERT_EQ(KeyAccessList(key), "D:P(A;;KR;;;WD)(A;;RCWD;;;BA)");

  EXPECT_EQ(cleanFtdi_(), 0) << Errors();
  EXPECT_FALSE(KeyExists(key));
  EXPECT_NE(Log().find("SET ALL ACCESS: " + key + "\n"), std::string::npos) << Log();
  UnlockKey(key);
}

// The key cannot go because a subkey can be neither deleted nor
// re-secured: the key keeps its old list (no null or widened list), the
// clean says so and fails its registry part.
TEST_F(VxsweepTest, SurvivingKeyGetsItsOwnAccessListBack) {
  const std::string key = kUninstall + "vxio2";
  seed_.Text(key + "\\Locked", "DisplayName", "locked part");
  seed_.Secure(key + "\\Locked", kLocked);
  seed_.Secure(key, kNoDelete);
  const std::string before = KeyAccessList(key);
  const std::string lockedBefore = KeyAccessList(key + "\\Locked");
  ASSERT_EQ(before, "D:P(A;;KR;;;WD)(A;;RCWD;;;BA)");

  EXPECT_EQ(cleanThesycon_(), 1);
  EXPECT_TRUE(KeyExists(key + "\\Locked"));
  EXPECT_EQ(KeyAccessList(key), before);
  EXPECT_EQ(KeyAccessList(key + "\\Locked"), lockedBefore);
  EXPECT_NE(Errors().find("can't delete key " + key + "\n"), std::string::npos) << Errors();
  EXPECT_EQ(Errors().find("can't restore"), std::string::npos) << Errors();
  UnlockKey(key);
}

// The grant adds one entry in front of the key's own list and replaces
// nothing; a run that stops before putting the list back (here: the grant
// alone) is mended by the next run, which finds the record.
TEST_F(VxsweepTest, TheGrantAddsOneEntryAndAnInterruptedRunIsMendedByTheNext) {
  const std::string key = kUninstall + "vxio2 parts";
  seed_.Text(key, "DisplayName", "old driver part");
  seed_.Secure(key, "O:SYD:P(A;;KA;;;SY)(A;;KR;;;WD)(A;;RCWD;;;BA)");
  const std::string before = KeyAccessList(key);
  ASSERT_EQ(before, "D:P(A;;KA;;;SY)(A;;KR;;;WD)(A;;RCWD;;;BA)");
  {
    DeleteAccess access;
    ASSERT_TRUE(access.Grant(key));
    const std::string granted = KeyAccessList(key);
    EXPECT_EQ(granted.substr(0, 4), "D:P(");
    EXPECT_NE(granted.find(before.substr(3)), std::string::npos) << granted;  // the old entries, all of them
    EXPECT_EQ(Occurrences(granted, "(A;"), 4) << granted;
    EXPECT_TRUE(MachineKeyExists(kAccessRecordKey));
  }  // the run ends here without putting the list back
  EXPECT_NE(KeyAccessList(key), before);
  EXPECT_EQ(cleanThesycon_(), 0) << Errors();
  EXPECT_EQ(KeyAccessList(key), before);
  MachineKey record;
  ASSERT_EQ(record.Open(kAccessRecordKey, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_TRUE(record.ValueNames().empty());
  UnlockKey(key);
}
