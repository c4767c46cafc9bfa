// The Vxsense DLL exports every name of its definition file, and the plain
// exports work on the DLL's own default block.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "colorimeter/caldata_block.h"
#include "colorimeter/vxs_codes.h"

TEST(VxsenseDll, ExportsEveryDefinedNameAndItsOwnDefaultBlock) {
  HMODULE dll = LoadLibraryA("Vxsense.dll");
  ASSERT_NE(dll, nullptr);
  std::ifstream def(std::string(SUITE_TEST_DIR) + "/Vxsense.def");
  ASSERT_TRUE(def.good());
  std::string word;
  int names = 0;
  bool exports = false;
  while (def >> word) {
    if (word == "EXPORTS") {
      exports = true;
    } else if (exports) {
      EXPECT_NE(GetProcAddress(dll, word.c_str()), nullptr) << word;
      ++names;
    }
  }
  EXPECT_GT(names, 170);

  using GetBlock = int (*)(CaldataBlock**);
  using GetVersion = int (*)(char*);
  auto getBlock = reinterpret_cast<GetBlock>(reinterpret_cast<void*>(GetProcAddress(dll, "vxsGetCaldataBlockAddress")));
  auto getVersion =
      reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(dll, "ChromaGetVersionString")));
  ASSERT_TRUE(getBlock && getVersion);
  CaldataBlock* block = nullptr;
  ASSERT_EQ(getBlock(&block), kVxsOk);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block, VxsDefaultBlock());  // the DLL holds its own block
  EXPECT_EQ(block->header.isOpen, 0);
  char version[16];
  EXPECT_EQ(getVersion(version), kVxsNotOpen);
  FreeLibrary(dll);
}
