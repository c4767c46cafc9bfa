/*
 * Tests how a colorant gets its name and spectra from an ink file, either through an outside CXF
 * component or from a recipe text. A fake component, reached through a getter registered with the
 * framework, writes each call into one shared record, which the tests then compare with the calls
 * they expect. The fixture resets that record and writes a small CXF file before each of its
 * tests. The recipe tests need neither and read files from the test data folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "colorlib/measure/cxf_import.h"
#include "colorlib/separation/colorant_list.h"
#include "framework/core/components.h"
#include "framework/core/system_services.h"

namespace {

std::string Fixture(const char* name) { return std::string(SUITE_TEST_DIR) + "/tests/data/" + name; }

// A stand-in for the outside CXF component: its ink reading names the
// colorant and answers as the test tells it.  A registration lasts for the
// process, so "uninstalling" makes the getter answer null.
struct InkComponent {
  bool installed = false;
  QsaStatus status = kQsaOk;
  std::vector<std::string> calls;
  std::string path;
};
InkComponent inkComponent;

void Release(QsaCXFComponent*) { inkComponent.calls.push_back("release"); }
QsaStatus ReadInk(QsaCXFComponent*, const char* path, TColorant* colorant) {
  inkComponent.calls.push_back("read ink");
  // Kept so that a test can prove the caller's path arrives unchanged.
  inkComponent.path = path;
  // The name is set before the status is returned, so a failing read still leaves a visible trace
  // in the colorant.
  colorant->SetInkName("CXF ink");
  return inkComponent.status;
}
// Just the first and last operations are filled in; a code path that called one of the others
// would call a null pointer.
const QsaCXFOperations kInkOperations = {Release, nullptr, nullptr, nullptr, nullptr, nullptr, ReadInk};
QsaCXFComponent cxfComponent = {&kInkOperations};
void* GetCXFComponent(const char*) { return inkComponent.installed ? &cxfComponent : nullptr; }

class CxfInkFile : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QsaRegisterComponent(kQsaCXFComponentName, nullptr, GetCXFComponent), kQsaOk);
    // The reset drops calls, path and status left by an earlier test. It also clears the installed
    // flag, so the flag has to be set after it.
    inkComponent = InkComponent();
    inkComponent.installed = true;
    ASSERT_EQ(QsaWriteTextFile(path_.c_str(), "<?xml version=\"1.0\"?>\n<cc:CXF></cc:CXF>\n"), kQsaOk);
  }
  void TearDown() override {
    inkComponent.installed = false;
    std::remove(path_.c_str());
  }

  const std::string path_ = testing::TempDir() + "ink_recipe_test.cxf";
};

TEST_F(CxfInkFile, CxfFilesAreReadByTheComponent) {
  TColorant colorant;
  ASSERT_EQ(QsaReadInkFile(path_.c_str(), &colorant), kQsaOk);
  EXPECT_STREQ(colorant.InkName(), "CXF ink");
  EXPECT_EQ(inkComponent.path, path_);
  // Exactly one read followed by one release: the component is given back, and not before the
  // reading is done.
  const std::vector<std::string> expected = {"read ink", "release"};
  EXPECT_EQ(inkComponent.calls, expected);

  // The component's failure is the caller's; a colorant of a list is read
  // the same way.
  inkComponent.status = kQsaNotFound;
  TColorantList list;
  list.SetColorSpace(kQsaSigCMYK);
  EXPECT_EQ(list.ReadInkFile(1, path_.c_str()), kQsaNotFound);
  // ReadInk names the colorant even when it reports kQsaNotFound, so the name shows that the list
  // handed over its own colorant 1.
  char name[32];
  list.GetChannelName(1, name, sizeof name);
  EXPECT_STREQ(name, "CXF ink");

  // Recipe texts never reach the component.
  inkComponent.calls.clear();
  EXPECT_EQ(QsaReadInkFile(Fixture("recipe_full.txt").c_str(), &colorant), kQsaOk);
  EXPECT_STREQ(colorant.InkName(), "Process Cyan");
  EXPECT_TRUE(inkComponent.calls.empty());
}

TEST_F(CxfInkFile, WithoutTheComponentCxfFilesReport21524) {
  // The getter stays registered from SetUp and now answers null, which has to surface as its own
  // status, with no operation called.
  inkComponent.installed = false;
  TColorant colorant;
  EXPECT_EQ(QsaReadInkFile(path_.c_str(), &colorant), kQsaNoCxfComponent);
  EXPECT_TRUE(inkComponent.calls.empty());
}

TEST(InkRecipe, MeasuredRecipeWinsOverEarlierEntries) {
  TColorant colorant;
  // A name set beforehand shows that reading replaces it.
  colorant.SetInkName("old name");
  ASSERT_EQ(QsaReadInkRecipe(Fixture("recipe_full.txt").c_str(), &colorant), kQsaOk);
  EXPECT_STREQ(colorant.InkName(), "Process Cyan");
  EXPECT_STREQ(colorant.PaperName(), "Black substrate");
  ASSERT_TRUE(colorant.HasInkSpectrum());
  // The measured recipe (0.20, 0.21, ...), not the first entry nor the
  // later one nor the short line.
  EXPECT_DOUBLE_EQ(colorant.InkSpectrum()[0], 0.2);
  // The values rise by 0.01 from 0.20, so the last of 36 samples is 0.20 + 35 * 0.01 = 0.55.
  EXPECT_DOUBLE_EQ(colorant.InkSpectrum()[35], 0.55);
  ASSERT_TRUE(colorant.HasPaperSpectrum());
  EXPECT_DOUBLE_EQ(colorant.PaperSpectrum()[10], 0.05);
}

TEST(InkRecipe, IncompleteAndMissingFiles) {
  TColorant colorant;
  // A recipe without paper is reported as an error, yet the ink part read so far stays in the
  // colorant.
  EXPECT_EQ(QsaReadInkRecipe(Fixture("recipe_ink_only.txt").c_str(), &colorant), kQsaBadArgument);
  EXPECT_STREQ(colorant.InkName(), "Lonely Ink");
  EXPECT_TRUE(colorant.HasInkSpectrum());
  EXPECT_FALSE(colorant.HasPaperSpectrum());
  // The same colorant is used again, so "Lonely Ink" would still be there if a failed open left it
  // alone.
  EXPECT_EQ(QsaReadInkRecipe(Fixture("no_such_recipe.txt").c_str(), &colorant), 20201);
  EXPECT_STREQ(colorant.InkName(), "");  // cleared before the attempt

  TColorantList list;
  list.SetColorSpace(kQsaSigCMYK);
  EXPECT_EQ(list.ReadInkFile(2, Fixture("recipe_full.txt").c_str()), kQsaOk);
  char name[32];
  list.GetChannelName(2, name, sizeof name);
  EXPECT_STREQ(name, "Process Cyan");
}

}  // namespace
