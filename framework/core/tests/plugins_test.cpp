// Plug-in loading from a folder: only ".dll" files of the folder itself,
// shortcuts only to libraries inside it, each library attached once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "framework/core/components.h"
#include "framework/core/plugins.h"
#include "framework/core/system_services.h"
#include "framework/platform/shortcuts.h"

namespace {

// The plug-in files have to lie in "test-plugins" below the program's folder; when they are
// missing, the first copy in the test fails its assertion.
std::string TestLibrary(const char* name) {
  char folder[1024];
  QsaGetProgramFolder(folder);
  return std::string(folder) + "\\test-plugins\\" + name;
}

// A folder left by an earlier run is used again, since the result of CreateDirectoryA is ignored
// and the copies overwrite old files. The returned path ends in a backslash, so file names can be
// appended to it directly.
std::string MakeFolder(const char* name) {
  char temp[256];
  QsaGetTempPath(temp);
  std::string folder = std::string(temp) + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

// The component's value points to the plug-in's own counter. Attaching raises that counter before
// registering, so 0 can only mean that no component of this name was found.
int AttachCount(const char* name) {
  auto* count = static_cast<int*>(QsaFindComponent(name));
  return count ? *count : 0;
}

}  // namespace

TEST(PlugIns, OnlyLibrariesOfTheFolderItselfAreAttachedOnce) {
  std::string folder = MakeFolder("kesa_plugins");
  std::string outside = MakeFolder("kesa_plugins_outside");
  std::string plugIn = TestLibrary("test_attach_plugin.dll");
  // Each copy registers under its own file name, so the components tell which copies were attached
  // although all come from one library.
  ASSERT_TRUE(CopyFileA(plugIn.c_str(), (folder + "inside.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(plugIn.c_str(), (folder + "renamed.bin").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(plugIn.c_str(), (folder + "noextension").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(plugIn.c_str(), (outside + "outside.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(TestLibrary("test_plain_library.dll").c_str(), (folder + "plain.dll").c_str(), FALSE));
  ASSERT_GE(QsaCreateShortcut((folder + "to_inside.lnk").c_str(), (folder + "inside.dll").c_str(), nullptr), 0);
  ASSERT_GE(QsaCreateShortcut((folder + "to_outside.lnk").c_str(), (outside + "outside.dll").c_str(), nullptr), 0);

  EXPECT_EQ(QsaLoadPlugIns(folder.c_str()), kQsaOk);

  EXPECT_EQ(AttachCount("inside.dll"), 1) << "reached directly and through its shortcut";
  EXPECT_EQ(AttachCount("outside.dll"), 0);
  EXPECT_EQ(AttachCount("renamed.bin"), 0);
  EXPECT_EQ(AttachCount("noextension"), 0);
  // The count also catches a registration under a name the lines above do not ask for.
  EXPECT_EQ(QsaGetComponentManager()->Count("TestPlugIn"), 1);
  // Without the entry a library is not kept.
  EXPECT_EQ(GetModuleHandleA((folder + "plain.dll").c_str()), nullptr);
  EXPECT_EQ(GetModuleHandleA((outside + "outside.dll").c_str()), nullptr);
}

TEST(PlugIns, MissingFolderReportsItsStatus) {
  EXPECT_NE(QsaLoadPlugIns("Z:\\no such folder\\of plug-ins"), kQsaOk);
}
