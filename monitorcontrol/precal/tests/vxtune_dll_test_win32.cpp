// The Vxtune DLL exports every name of its definition file, and before a
// monitor is selected the host's calls answer without doing anything.  It
// reaches the colorimeter through Vxsense.dll beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "colorimeter/tests/dll_exports_win32.h"

namespace {

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(module, path, MAX_PATH);
  return path;
}

}  // namespace

TEST(VxtuneDll, ExportsEveryDefinedNameAndAnswersBeforeASelection) {
  HMODULE dll = LoadLibraryA("Vxtune.dll");
  ASSERT_NE(dll, nullptr);
  int names = 0;
  ASSERT_NO_FATAL_FAILURE(ExpectEveryDefNameExported(dll, std::string(SUITE_TEST_DIR) + "/Vxtune.def", &names));
  EXPECT_EQ(26, names);
  using Flag = bool (*)();
  auto next = Export<Flag>(dll, "VxtuneExecuteNextStep");
  auto start = Export<Flag>(dll, "VxtuneStartPrecalibration");
  auto running = Export<Flag>(dll, "VxtuneIsRunning");
  ASSERT_TRUE(next && start && running);
  EXPECT_FALSE(next());
  EXPECT_FALSE(start());
  EXPECT_FALSE(running());
  HMODULE vxsense = GetModuleHandleA("Vxsense.dll");
  ASSERT_NE(vxsense, nullptr) << "Vxtune.dll does not import Vxsense.dll";
  EXPECT_EQ(std::filesystem::path(ModulePath(dll)).parent_path(), std::filesystem::path(ModulePath(vxsense)).parent_path());
  FreeLibrary(dll);
}
