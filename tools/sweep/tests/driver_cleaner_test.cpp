/*
 * Tests how CleanDriver combines the two parts, without touching a registry or a disk.
 * RecordingCleaner stands in for the real cleaner: it answers with preset results and strings its
 * calls together, so one comparison checks the order as well as the arguments.
 */
#include "tools/sweep/driver_cleaner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what the clean asked for and answers as told.
class RecordingCleaner : public DriverCleaner {
 public:
  RecordingCleaner(bool registryOk, bool filesOk) : registryOk_(registryOk), filesOk_(filesOk) {}

  bool CleanRegistry(const char* hardwareId, const char* serviceName, const char* uninstallName) override {
    calls += std::string("registry ") + hardwareId + " " + serviceName + " " + uninstallName + ";";
    // This line must still be in the log at the end, which shows that the texts are emptied before
    // the registry part and not between the parts.
    log_.Append("DELETING: registry\n");
    return registryOk_;
  }
  bool CleanFiles(const char* hardwareId, const char* serviceName, const char* infBaseName) override {
    calls += std::string("files ") + hardwareId + " " + serviceName + " " + infBaseName + ";";
    return filesOk_;
  }

  std::string calls;

 private:
  bool registryOk_;
  bool filesOk_;
};

}  // namespace

// The result names the parts that failed; both parts always run, the
// registry first, on texts emptied of the previous call.
TEST(DriverCleaner, CleanReturnsWhichPartFailed) {
  struct Case {
    bool registryOk;
    bool filesOk;
    int expected;
  } cases[] = {{true, true, kCleanDone},
               {false, true, kCleanRegistryFailed},
               {true, false, kCleanFilesFailed},
               {false, false, kCleanRegistryFailed | kCleanFilesFailed}};
  for (const Case& c : cases) {
    RecordingCleaner cleaner(c.registryOk, c.filesOk);
    cleaner.ErrorText().Append("old error\n");
    cleaner.LogText().Append("old line\n");
    // With both parts failing the bits add up to 1 | 2 = 3.
    EXPECT_EQ(CleanDriver(cleaner, "VID_2F1A&PID_0105", kThesyconDriver), c.expected);
    EXPECT_EQ(cleaner.calls, "registry VID_2F1A&PID_0105 vxio2 vxio2;files VID_2F1A&PID_0105 vxio2 vxio2;");
    EXPECT_STREQ(cleaner.ErrorText().Text(), "");
    EXPECT_STREQ(cleaner.LogText().Text(), "DELETING: registry\n");
  }
  // The other driver uses "vxio2" for all its names, so a mix-up would not show there; this one
  // has three different names, and each must reach its own parameter.
  RecordingCleaner ftdi(true, true);
  CleanDriver(ftdi, "VID_2F1A&PID_0105", kFtdiDriver);
  EXPECT_EQ(ftdi.calls, "registry VID_2F1A&PID_0105 FTD2XX FTDI2XX;files VID_2F1A&PID_0105 FTD2XX vxio;");
}
