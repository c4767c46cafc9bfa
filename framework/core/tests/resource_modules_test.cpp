/*
 * Checks how resource kinds map to Windows resource types and which module a resource is taken
 * from. The test picks a numbered dialog that a system library really has, then looks it up
 * before, during and after that library is registered. A lookup that no registered module
 * satisfies yields the program itself.
 */
#include "framework/core/resource_modules.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

BOOL CALLBACK TakeFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<LPCSTR*>(found) = name;  // numbers only: names would need copying
  // Returning FALSE ends the enumeration, so it stops at the first numbered name and passes over
  // text names.
  return !IS_INTRESOURCE(name);
}

}  // namespace

TEST(ResourceModules, KindsNameTheirResourceTypes) {
  EXPECT_EQ(QsaResourceTypeOfKind(100), MAKEINTRESOURCEA(10));
  EXPECT_EQ(QsaResourceTypeOfKind(101), MAKEINTRESOURCEA(10));
  EXPECT_STREQ(QsaResourceTypeOfKind(102), "TEXT");
  EXPECT_EQ(QsaResourceTypeOfKind(5), MAKEINTRESOURCEA(5));
}

TEST(ResourceModules, RegisteredModulesComeBeforeTheProgram) {
  HMODULE library = LoadLibraryA("comdlg32.dll");
  ASSERT_NE(library, nullptr);
  LPCSTR dialog = nullptr;
  EnumResourceNamesA(library, MAKEINTRESOURCEA(5), TakeFirstName, reinterpret_cast<LONG_PTR>(&dialog));
  ASSERT_TRUE(dialog && IS_INTRESOURCE(dialog)) << "a numbered dialog of the library";
  const HMODULE program = GetModuleHandleA(nullptr);

  EXPECT_EQ(QsaFindResourceModule(MAKEINTRESOURCEA(5), dialog), program) << "nothing registered";
  ASSERT_EQ(QsaSetResourceModule(4, library), kQsaOk);
  EXPECT_EQ(QsaFindResourceModule(MAKEINTRESOURCEA(5), dialog), library);
  EXPECT_EQ(QsaFindResourceOfKind(5, dialog), library);
  // Kind 100 means type 10, so the same number is sought among other resources.
  EXPECT_EQ(QsaFindResourceOfKind(100, dialog), program) << "no raw data of that number";
  EXPECT_EQ(QsaFindResourceModule(MAKEINTRESOURCEA(5), "NO SUCH DIALOG"), program);
  EXPECT_EQ(QsaSetResourceModule(11, library), kQsaBadArgument);
  EXPECT_EQ(QsaSetResourceModule(-1, library), kQsaBadArgument);
  // A null module empties the slot, which must happen before the library is freed.
  ASSERT_EQ(QsaSetResourceModule(4, nullptr), kQsaOk);
  EXPECT_EQ(QsaFindResourceModule(MAKEINTRESOURCEA(5), dialog), program);
  FreeLibrary(library);
}
