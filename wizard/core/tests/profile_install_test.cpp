// Installing an exported profile over one of the same name: the old one
// survives a failed install, which leaves nothing of the new one, and is
// uninstalled by its installed path only after the new one is in.  Profile
// file names and descriptions.
#include "wizard/core/vx_profile_install.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"

namespace fs = std::filesystem;

namespace {

fs::path g_colorFolder;
std::vector<std::string> g_calls;

std::string Read(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// Installing copies into the colour folder unless a file of the name is there.
int32_t CopyIn(const char* path) {
  g_calls.push_back(std::string("install ") + QsaGetFileName(path));
  const fs::path target = g_colorFolder / QsaGetFileName(path);
  if (fs::exists(target) || !fs::exists(path)) return 0;
  fs::copy_file(path, target);
  return 1;
}
int32_t Refuse(const char* path) {
  g_calls.push_back("install refused");
  return 0;
}
// The system's copy that stops part-way, as when the disk fills up: the
// first bytes under the final name, and a failure that says so.
int32_t CopyCutOff(const char* path) {
  g_calls.push_back("install cut off");
  std::ofstream(g_colorFolder / QsaGetFileName(path), std::ios::binary) << Read(path).substr(0, 1);
#ifdef _WIN32
  SetLastError(ERROR_DISK_FULL);
#else
  errno = ENOSPC;
#endif
  return 0;
}
int32_t Delete(const char* installedPath) {
  g_calls.push_back(std::string("uninstall ") + installedPath);
  return fs::remove(installedPath) ? 1 : 0;
}

class ReplaceProfile : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / "wizard_install";
    fs::remove_all(root);
    g_colorFolder = root / "color";
    fs::create_directories(g_colorFolder);
    fs::create_directories(root / "export");
    exported = root / "export" / "Printer.icc";
    std::ofstream(exported, std::ios::binary) << "new";
    g_calls.clear();
  }
  fs::path root, exported;
};

TEST_F(ReplaceProfile, NewProfileReplacesTheOldOnlyAfterItsInstall) {
  std::ofstream(g_colorFolder / "Printer.icc", std::ios::binary) << "old";
  TVxSystemProfileOps ops;
  ops.install = CopyIn;
  ops.uninstall = Delete;
  char installed[kQsaPathSize] = {};
  ASSERT_EQ(VxReplaceSystemProfile(exported.string().c_str(), g_colorFolder.string().c_str(), installed, ops), 1);
  EXPECT_EQ(fs::path(installed), g_colorFolder / "Printer.icc");
  EXPECT_EQ(Read(g_colorFolder / "Printer.icc"), "new");
  EXPECT_TRUE(fs::exists(exported));  // the export copy is the caller's
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], "install Printer.icc");
  // Set aside under a name as long as its own.
  EXPECT_EQ(g_calls[1], "uninstall " + (g_colorFolder / "Printer.ic~").string());
  EXPECT_EQ(std::distance(fs::directory_iterator(g_colorFolder), fs::directory_iterator()), 1);
}

// A failed install, with an old profile and without one: the folder holds
// what it held before, byte for byte, and no part of the new profile; the
// failure is the system's status of the copy (the disk full), for the
// page's box to name.
TEST_F(ReplaceProfile, AnInstallCutOffLeavesNothingOfTheNewProfile) {
  for (const bool old : {true, false}) {
    SCOPED_TRACE(old ? "over an old profile" : "without one");
    fs::remove(g_colorFolder / "Printer.icc");
    if (old) std::ofstream(g_colorFolder / "Printer.icc", std::ios::binary) << "old";
    TVxSystemProfileOps ops;
    ops.install = CopyCutOff;
    ops.uninstall = Delete;
    g_calls.clear();
    QsaStatus failure = kQsaOk;
    EXPECT_EQ(VxReplaceSystemProfile(exported.string().c_str(), g_colorFolder.string().c_str(), nullptr, ops, &failure),
              0);
    EXPECT_TRUE(QsaIsDiskFullStatus(failure)) << failure;
    EXPECT_EQ(g_calls, std::vector<std::string>{"install cut off"});
    EXPECT_EQ(fs::exists(g_colorFolder / "Printer.icc"), old);
    if (old) EXPECT_EQ(Read(g_colorFolder / "Printer.icc"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(g_colorFolder), fs::directory_iterator()), old ? 1 : 0);
  }
}

// A profile whose name is as long as the file system takes replaces the
// old one of that name: the old one is set aside under a name that fits.
TEST_F(ReplaceProfile, AProfileOfTheLongestNameReplacesTheOld) {
#ifdef _WIN32
  const size_t length = 259 - g_colorFolder.string().size() - 1;
#else
  const size_t length = 255;
#endif
  const std::string name = std::string(length - 4, 'p') + ".icc";
  const fs::path longExport = root / "export" / name;
  std::ofstream(longExport, std::ios::binary) << "new";
  std::ofstream(g_colorFolder / name, std::ios::binary) << "old";
  TVxSystemProfileOps ops;
  ops.install = CopyIn;
  ops.uninstall = Delete;
  EXPECT_EQ(VxReplaceSystemProfile(longExport.string().c_str(), g_colorFolder.string().c_str(), nullptr, ops), 1);
  EXPECT_EQ(Read(g_colorFolder / name), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(g_colorFolder), fs::directory_iterator()), 1);
}

TEST_F(ReplaceProfile, FailedInstallKeepsTheOldProfile) {
  std::ofstream(g_colorFolder / "Printer.icc", std::ios::binary) << "old";
  TVxSystemProfileOps ops;
  ops.install = Refuse;
  ops.uninstall = Delete;
  EXPECT_EQ(VxReplaceSystemProfile(exported.string().c_str(), g_colorFolder.string().c_str(), nullptr, ops), 0);
  EXPECT_EQ(Read(g_colorFolder / "Printer.icc"), "old");
  EXPECT_EQ(g_calls, std::vector<std::string>{"install refused"});
  EXPECT_EQ(std::distance(fs::directory_iterator(g_colorFolder), fs::directory_iterator()), 1);
  // Without an old profile nothing is uninstalled.
  fs::remove(g_colorFolder / "Printer.icc");
  ops.install = CopyIn;
  g_calls.clear();
  EXPECT_EQ(VxReplaceSystemProfile(exported.string().c_str(), g_colorFolder.string().c_str(), nullptr, ops), 1);
  EXPECT_EQ(g_calls, std::vector<std::string>{"install Printer.icc"});
}

TEST(ProfileNames, ExtensionDescriptionAndAssociationName) {
  struct Case {
    const char* typed;
    const char* file;
    const char* description;
  };
  for (const Case& c : {Case{"Printer_1", "Printer_1.ICC", "Printer_1"}, Case{"Mine.icm", "Mine.icm", "Mine"},
                        Case{"Notes.txt", "Notes.txt.ICC", "Notes.txt"}, Case{"A.Icc", "A.Icc", "A"},
                        // A name that reached the save unchecked never leaves the folder.
                        Case{"..\\..\\Evil.icm", ".__.__Evil.icm", ".__.__Evil"},
                        Case{"ab:c", "ab_c.ICC", "ab_c"}, Case{"NUL", "_NUL.ICC", "_NUL"}}) {
    char name[kQsaPathSize], description[256];
    VxProfileFileName(c.typed, name);
    EXPECT_STREQ(name, c.file);
    VxProfileDescription(name, description, sizeof description);
    EXPECT_STREQ(description, c.description);
  }
  EXPECT_STREQ(QsaProfileFileName("C:\\Color\\Mine.icc"), "Mine.icc");
  EXPECT_STREQ(QsaProfileFileName("Mine.icc"), "Mine.icc");
}

}  // namespace
