/*
 * Checks how CXF measurement and ink files are read through a replaceable component. The importer
 * fetches the component by name, calls it through a table of function pointers, copies the set it
 * hands out, gives that set back and releases the component. The fake functions here log their
 * calls in one global state, which the fixture resets before a test, so the tests can compare the
 * exact order of calls. Failures, strange answers and an absent component must leave the caller
 * with a null set.
 */
#include "colorlib/measure/cxf_import.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/tests/test_support.h"
#include "framework/core/components.h"
#include "framework/core/system_services.h"

namespace {

// A stand-in for the outside component: it reads no file but records its
// calls and answers as the test tells it.  The component manager keeps a
// registration for the life of the process, so "uninstalling" makes the
// getter answer null, which the manager reports as no component.
enum class Answer { kDataSet, kNothing, kOtherBlock, kImpossibleValue };

// Both the script the fake follows and the record of what it was asked. It is global because the
// component functions are plain function pointers; the component argument they receive goes
// unused.
struct TestComponent {
  bool installed = false;
  QsaStatus status = kQsaOk;
  Answer answer = Answer::kDataSet;
  std::vector<std::string> calls;
  QsaMeasData* ownSet = nullptr;  // the set it handed out and not yet got back
  std::string path;
  TColorant* colorant = nullptr;
};
TestComponent state;

uint32_t otherBlock[4] = {5};  // a block whose kind word is not that of a data set

// Plays out the scripted answer for both read functions. A failing status returns before the
// output is touched, and kNothing reports success without setting it, so the importer has to look
// at the pointer as well as the status.
QsaStatus Respond(const char* path, icColorSpaceSignature space, QsaMeasData** set) {
  state.path = path;
  if (state.status != kQsaOk) return state.status;
  if (state.answer == Answer::kOtherBlock) *set = reinterpret_cast<QsaMeasData*>(otherBlock);
  if (state.answer == Answer::kNothing || state.answer == Answer::kOtherBlock) return kQsaOk;
  state.ownSet = QsaMeasDataNew(space, 2, 0);
  // The patch functions work on ten values, so the array has that size and the rest is zero. An L*
  // of 250 lies beyond the scale's end at 100.
  const double first[10] = {state.answer == Answer::kImpossibleValue ? 250.0 : 50.0, 10, 5};
  QsaMeasDataSetPatch(state.ownSet, 0, first);
  QsaMeasDataSetPatchName(state.ownSet, 1, "Paper");
  *set = state.ownSet;
  return kQsaOk;
}

void Release(QsaCXFComponent*) { state.calls.push_back("release"); }
void SetOption(QsaCXFComponent*, int32_t option) { state.calls.push_back("option " + std::to_string(option)); }
// A wanted space of 0 leaves the choice to the component, which answers in Lab here. The log keeps
// the 0, so a test sees what the importer really passed.
QsaStatus ReadFile(QsaCXFComponent*, const char* path, icColorSpaceSignature wanted, QsaMeasData** set) {
  state.calls.push_back("read " + std::to_string(wanted));
  return Respond(path, wanted ? wanted : kQsaSigLab, set);
}
// Answers in XYZ where the plain read defaults to Lab, so the colour space of the result also
// shows which of the two reads was used.
QsaStatus ReadFileWithOption(QsaCXFComponent*, const char* path, QsaMeasData** set, int32_t option) {
  state.calls.push_back("read with option " + std::to_string(option));
  return Respond(path, kQsaSigXYZ, set);
}
// The comparison has to come before the pointer is cleared. Clearing it keeps TearDown from
// freeing the same set a second time and lets a test see that the set came back.
void FreeDataSet(QsaCXFComponent*, QsaMeasData* set) {
  state.calls.push_back(set == state.ownSet ? "free own set" : "free other");
  QsaMeasDataFree(state.ownSet);
  state.ownSet = nullptr;
}
QsaStatus ReadInkFile(QsaCXFComponent*, const char* path, TColorant* colorant) {
  state.calls.push_back("read ink");
  state.path = path;
  state.colorant = colorant;
  return state.status;
}

const QsaCXFOperations kOperations = {Release, SetOption, ReadFile, ReadFileWithOption, nullptr, FreeDataSet,
                                      ReadInkFile};
// A component whose table offers nothing but release; the importer must test a pointer before
// calling through it.
const QsaCXFOperations kReleaseOnly = {Release, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
QsaCXFComponent component = {&kOperations};

// Looks at the flag at each call, so a test can make the component vanish after it was registered.
void* GetComponent(const char*) { return state.installed ? &component : nullptr; }

// Gives each test a fresh record, an installed component with the full table and a small file that
// has CXF content. Registration is repeated for each test and must succeed every time.
class CxfImport : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QsaRegisterComponent(kQsaCXFComponentName, nullptr, GetComponent), kQsaOk);
    state = TestComponent();
    state.installed = true;
    component.operations = &kOperations;
    // The loader recognises the format by this content. The fake never opens the file; it only
    // notes the path.
    ASSERT_EQ(QsaWriteTextFile(path_.c_str(), "<?xml version=\"1.0\"?>\n<cc:CXF></cc:CXF>\n"), kQsaOk);
  }
  void TearDown() override {
    // The registration outlives the test, so the flag must go down or later tests in the process
    // would still find the component.
    state.installed = false;
    // Frees a set that the importer failed to give back; after a correct import the pointer is
    // null here.
    QsaMeasDataFree(state.ownSet);
    std::remove(path_.c_str());
  }

  const std::string path_ = testing::TempDir() + "cxf_import_test.cxf";
};

TEST_F(CxfImport, FilesAreReadThroughTheComponentAndCopied) {
  QsaMeasData* read = nullptr;
  // The loader sends CXF files (by their content) to the component.
  ASSERT_EQ(QsaMeasDataLoad(path_.c_str(), kQsaSigLab, true, false, &read), kQsaOk);
  Set ds(read);
  // The option is set before the read, and the set goes back before the release, while the
  // component that must free it is still held.
  const std::vector<std::string> expected = {"option 0", "read " + std::to_string(kQsaSigLab), "free own set",
                                             "release"};
  EXPECT_EQ(state.calls, expected);
  EXPECT_EQ(state.path, path_);
  EXPECT_EQ(state.ownSet, nullptr);
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->colorSpace, kQsaSigLab);
  EXPECT_EQ(ds->count, 2);
  // The component's set is already freed at this point, so these values and the name can only come
  // from a copy.
  EXPECT_EQ(ds->values[1], 10);
  EXPECT_STREQ(ds->patches[1].name, "Paper");

  const struct {
    int32_t option;
    QsaStatus (*import)(const char*, QsaMeasData**);
  } variants[] = {{7, [](const char* p, QsaMeasData** o) { return QsaMeasDataImportCXFWithOption(p, o, 7); }},
                  {3, QsaMeasDataImportCXFFile}};
  // The import with an option passes the caller's number on, while the plain file import always
  // uses 3. Both still set option 0 first.
  for (const auto& variant : variants) {
    state.calls.clear();
    ASSERT_EQ(variant.import(path_.c_str(), &read), kQsaOk);
    ds.reset(read);
    const std::vector<std::string> withOption = {
        "option 0", "read with option " + std::to_string(variant.option), "free own set", "release"};
    EXPECT_EQ(state.calls, withOption);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->colorSpace, kQsaSigXYZ);
  }
}

TEST_F(CxfImport, FailedOrStrangeAnswersLeaveNoSet) {
  // A set is given back only if it really is one: a null answer and a foreign block lead straight
  // to the release. With the release-only table not even the option is set. A set with an
  // impossible value is still freed before the error is returned.
  const struct {
    QsaStatus componentStatus;
    Answer answer;
    const QsaCXFOperations* operations;
    QsaStatus expected;
    std::vector<std::string> calls;
  } cases[] = {
      {kQsaOpenFailed, Answer::kDataSet, &kOperations, kQsaOpenFailed, {"option 0", "read 0", "release"}},
      {kQsaOk, Answer::kNothing, &kOperations, kQsaNotADataSet, {"option 0", "read 0", "release"}},
      {kQsaOk, Answer::kOtherBlock, &kOperations, kQsaNotADataSet, {"option 0", "read 0", "release"}},
      {kQsaOk, Answer::kDataSet, &kReleaseOnly, kQsaNotImplemented, {"release"}},
      {kQsaOk, Answer::kImpossibleValue, &kOperations, kQsaUnreadableText,
       {"option 0", "read 0", "free own set", "release"}},
  };
  for (const auto& c : cases) {
    state.calls.clear();
    state.status = c.componentStatus;
    state.answer = c.answer;
    component.operations = c.operations;
    // Starts as a non-null pointer, so the null check below proves that the importer clears the
    // output on failure.
    QsaMeasData* read = reinterpret_cast<QsaMeasData*>(otherBlock);
    EXPECT_EQ(QsaMeasDataImportCXF(path_.c_str(), 0, &read), c.expected);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(state.calls, c.calls);
  }
  // The value no colour can have is named by its patch and channel.
  EXPECT_EQ(QsaMeasLastTextFault().kind, QsaMeasTextFaultKind::kImpossibleValue);
  // These details come from the last case in the table, which puts 250 into the first channel of
  // patch index 0. The patch is reported by a number counted from 1.
  EXPECT_EQ(QsaMeasLastTextFault().patch, "1");
  EXPECT_EQ(QsaMeasLastTextFault().field, "L*");
  EXPECT_EQ(QsaMeasLastTextFault().word, "250");
  EXPECT_EQ(QsaMeasDataImportCXF(nullptr, 0, nullptr), kQsaBadArgument);
}

// Ink files take a shorter path: no option is set and no set is handed back, because the component
// fills the caller's colorant directly.
TEST_F(CxfImport, InkFilesAreReadThroughTheComponent) {
  // Only the address matters. The fake stores and compares the pointer and never looks behind it.
  int storage = 0;
  auto* colorant = reinterpret_cast<TColorant*>(&storage);  // opaque to this code
  EXPECT_EQ(QsaCXFReadInkFile(path_.c_str(), colorant), kQsaOk);
  const std::vector<std::string> expected = {"read ink", "release"};
  EXPECT_EQ(state.calls, expected);
  EXPECT_EQ(state.colorant, colorant);
  EXPECT_EQ(state.path, path_);
  state.status = kQsaBadArgument;
  EXPECT_EQ(QsaCXFReadInkFile(path_.c_str(), colorant), kQsaBadArgument);
  // The scripted status is still kQsaBadArgument, so kQsaNotImplemented shows that the status came
  // from the importer and not from a call.
  component.operations = &kReleaseOnly;
  EXPECT_EQ(QsaCXFReadInkFile(path_.c_str(), colorant), kQsaNotImplemented);
  // The table still lacks the ink function, so a null colorant is reported ahead of the missing
  // operation.
  EXPECT_EQ(QsaCXFReadInkFile(path_.c_str(), nullptr), kQsaBadArgument);
}

TEST_F(CxfImport, WithoutTheComponentEveryPathReports21524) {
  // The getter now answers null although the name stays registered. The loader, both option
  // imports and the ink reader must report the same status, and the empty log shows that no
  // component function ran.
  state.installed = false;
  QsaMeasData* read = nullptr;
  EXPECT_EQ(QsaMeasDataLoad(path_.c_str(), 0, false, false, &read), kQsaNoCxfComponent);
  EXPECT_EQ(QsaMeasDataImportCXFWithOption(path_.c_str(), &read, 1), kQsaNoCxfComponent);
  EXPECT_EQ(QsaMeasDataImportCXFFile(path_.c_str(), &read), kQsaNoCxfComponent);
  EXPECT_EQ(read, nullptr);
  int storage = 0;
  EXPECT_EQ(QsaCXFReadInkFile(path_.c_str(), reinterpret_cast<TColorant*>(&storage)), kQsaNoCxfComponent);
  EXPECT_TRUE(state.calls.empty());
}

}  // namespace
