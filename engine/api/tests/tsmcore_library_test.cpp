// Tsmcore loaded as a library and driven through its exports, as the
// wizard program drives it.  Blocks cross the library boundary both ways
// through the memory layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "engine/api/tests/synthetic_display.h"
#include "engine/api/tests/tsmcore_module.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsm_session.h"
#include "framework/platform/tests/temp_names.h"

namespace {

// Names the first test looks up one by one; an export is covered there only once its name is
// listed here.
constexpr const char* kExports[] = {
    "TSMInit", "TSMExit", "TSMGetVersion", "TSMGetDeviceType", "TSMSetProfileSize", "TSMGetProfileSize",
    "TSMSetPerceptualMode", "TSMGetPerceptualMode", "TSMSetProfileHeaderInformation", "TSMSetViewingCondition",
    "TSMGetViewingCondition", "TSMSetViewingConditionStandard", "TSMSetOption", "TSMGetOption",
    "TSMReadReferenceData", "TSMReadMeasurementData", "TSMSetReferenceData", "TSMSetMeasurementData",
    "TSMReadRescanData", "TSMDetectBrightener", "TSMCalcProfile", "TSMMakeProfile", "TSMExportProfile",
    "TSMGetProfileRef", "TSMEnumGamutMappingMethods", "TSMSetCMYKSeparation", "TSMSetSeparation",
    "TSMSetPredefinedSeparation", "TSMGetCMYKSeparationParam", "TSMSeparateGray", "TSMBalanceBlackPoint",
    "TSMSetGopPointer", "TSMGetGopPointer", "TSMSetLChRange", "TSMSetTotalInkLimit",
};

// Opens the library for each test and closes it afterwards. When the assertion in SetUp fails, the
// test body is skipped but TearDown still runs, so library_ may be null there.
class TsmcoreLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = OpenTsmcore();
    ASSERT_NE(library_, nullptr);
  }
  void TearDown() override {
    if (library_) CloseTsmcore(library_);
  }
  // Function must repeat the export's C signature, since the lookup by name cannot check it.
  // ASSERT_NE needs a function returning void, so the result comes back through a pointer; after a
  // missing name Get returns null.
  template <typename Function>
  Function Get(const char* name) {
    Function function = nullptr;
    FindTsmcoreFunction(library_, name, &function);
    return function;
  }
  void* library_ = nullptr;
};

// user is the caller's vector. Each method becomes one string such as
// "DefaultGamutMapping/GamutMapping", copied, so the library's texts need not outlive the call.
int16_t CollectName(void* user, const char* name, const char* category) {
  static_cast<std::vector<std::string>*>(user)->push_back(std::string(name) + "/" + category);
  return 0;
}

TEST_F(TsmcoreLibrary, ExportsEveryFunctionUnderItsPlainName) {
  for (const char* name : kExports) EXPECT_NE(FindTsmcoreExport(library_, name), nullptr) << name;
  // Internal functions stay inside the library.
  EXPECT_EQ(FindTsmcoreExport(library_, "TsmNewSession"), nullptr);
  // The same function under its Itanium C++ mangled name (13 letters, one int argument), which it
  // would carry if its symbol were visible.
  EXPECT_EQ(FindTsmcoreExport(library_, "_Z13TsmNewSessioni"), nullptr);
}

TEST_F(TsmcoreLibrary, TheTwoOlderSettersShareOneEmptyBody) {
  EXPECT_EQ(FindTsmcoreExport(library_, "TSMSetLChRange"), FindTsmcoreExport(library_, "TSMSetTotalInkLimit"));
  using Setter = void (*)();
  Get<Setter>("TSMSetTotalInkLimit")();
}

TEST_F(TsmcoreLibrary, DrivesAHandleThroughTheExports) {
  auto init = Get<TsmHandle* (*)(int16_t)>("TSMInit");
  auto exitHandle = Get<void (*)(TsmHandle*)>("TSMExit");
  auto version = Get<const char* (*)()>("TSMGetVersion");
  auto setOption = Get<QsaStatus (*)(TsmHandle*, const char*, const char*)>("TSMSetOption");
  auto getOption = Get<QsaStatus (*)(TsmHandle*, const char*, char*)>("TSMGetOption");
  auto deviceType = Get<int16_t (*)(TsmHandle*)>("TSMGetDeviceType");
  EXPECT_STREQ(version(), "5.0.6");
  EXPECT_EQ(init(0), nullptr);
  TsmHandle* handle = init(kTsmCamera);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(deviceType(handle), kTsmCamera);
  // The bare key is answered as not implemented, while the dotted one is stored and must come back
  // unchanged.
  EXPECT_EQ(setOption(handle, "testoption", "1"), kQsaNotImplemented);
  EXPECT_EQ(setOption(handle, ".anything", "value 1"), kQsaOk);
  // Full size, since TSMGetOption may write up to kTsmOptionValueSize bytes.
  char buffer[kTsmOptionValueSize];
  EXPECT_EQ(getOption(handle, ".anything", buffer), kQsaOk);
  EXPECT_STREQ(buffer, "value 1");
  exitHandle(handle);
}

TEST_F(TsmcoreLibrary, MakesAMonitorProfileFromMeasurementFiles) {
  auto init = Get<TsmHandle* (*)(int16_t)>("TSMInit");
  auto exitHandle = Get<void (*)(TsmHandle*)>("TSMExit");
  auto readReference = Get<QsaStatus (*)(TsmHandle*, const char*)>("TSMReadReferenceData");
  auto readMeasurement = Get<QsaStatus (*)(TsmHandle*, const char*)>("TSMReadMeasurementData");
  auto setOption = Get<QsaStatus (*)(TsmHandle*, const char*, const char*)>("TSMSetOption");
  auto setSize = Get<QsaStatus (*)(TsmHandle*, int16_t)>("TSMSetProfileSize");
  auto calc = Get<QsaStatus (*)(TsmHandle*, const char*, TsmProgressCallback, void*)>("TSMCalcProfile");
  auto exportProfile = Get<QsaStatus (*)(TsmHandle*, const char*)>("TSMExportProfile");
  const std::string device = temp_names::UniqueTempPath("library_rgb.txt");
  const std::string measured = temp_names::UniqueTempPath("library_xyz.txt");
  // Left in the build tree for an independent ICC engine to check.
  const std::string path = LIBRARY_DISPLAY_PROFILE;
  // Both files must exist before the reads below: 5 x 5 x 5 = 125 patches, all kept because count
  // stays at -1.
  WriteSyntheticDisplayFiles(SyntheticDisplayPatches(), device, measured);
  TsmHandle* handle = init(kTsmMonitor);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(readReference(handle, device.c_str()), kQsaOk);
  EXPECT_EQ(readMeasurement(handle, measured.c_str()), kQsaOk);
  EXPECT_EQ(setOption(handle, "ICCProfileVersion", "2.4"), kQsaOk);
  EXPECT_EQ(setSize(handle, 2), kQsaOk);
  // A null handle must be answered with a status; the next line repeats the call with a real
  // handle and still no progress callback, which has to be accepted.
  EXPECT_EQ(calc(nullptr, "Display", nullptr, nullptr), kQsaBadArgument);
  EXPECT_EQ(calc(handle, "Display", nullptr, nullptr), kQsaOk);
  EXPECT_EQ(exportProfile(handle, path.c_str()), kQsaOk);
  exitHandle(handle);

  // The handle is gone by now, so the checks below see only what reached the file, read by the ICC
  // code linked into the test.
  QsaProfileLocation location{};
  std::strcpy(location.path, path.c_str());
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
  EXPECT_EQ(profile->header.deviceClass, QsaFourCC("mntr"));
  // TsmNewSession starts with Lab as pcs, yet this monitor profile must state XYZ.
  EXPECT_EQ(profile->header.pcs, uint32_t(kQsaSigXYZ));
  // Both display models are expected in one profile: matrix and curves (rXYZ, bTRC) beside lookup
  // tables for intents 0 and 2.
  for (uint32_t tag : {QsaFourCC("rXYZ"), QsaFourCC("bTRC"), QsaFourCC("wtpt"), QsaFourCC("A2B0"),
                       QsaFourCC("A2B2"), QsaFourCC("B2A0"), QsaFourCC("B2A2"), QsaFourCC("chad")}) {
    int found = 0;
    QsaICCFindTag(profile, tag, &found);
    EXPECT_TRUE(found) << std::hex << tag;
  }
  QsaICCFreeProfile(profile);
}

// No handle is made first: loading alone must have filled the registry. The comparison covers
// order and count too, so a mapping registered twice fails.
TEST_F(TsmcoreLibrary, RegistersItsGamutMappingsWhenLoaded) {
  auto enumerate = Get<int16_t (*)(TsmMethodCallback, void*)>("TSMEnumGamutMappingMethods");
  std::vector<std::string> names;
  EXPECT_EQ(enumerate(CollectName, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"CIECAM02 GamutMapping/GamutMapping",
                                             "NewGamutMapping L0.3/GamutMapping",
                                             "DefaultGamutMapping/GamutMapping"}));
}

TEST_F(TsmcoreLibrary, BlocksCrossTheLibraryBoundaryBothWays) {
  auto init = Get<TsmHandle* (*)(int16_t)>("TSMInit");
  auto exitHandle = Get<void (*)(TsmHandle*)>("TSMExit");
  auto setReference = Get<QsaStatus (*)(TsmHandle*, uint32_t, int32_t, const double*)>("TSMSetReferenceData");
  auto profileRef = Get<QsaStatus (*)(TsmHandle*, QsaProfileRec**)>("TSMGetProfileRef");
  TsmHandle* handle = init(kTsmPrinter);
  ASSERT_NE(handle, nullptr);

  // A set the library allocated, freed here.
  const double values[3] = {10, 20, 30};
  ASSERT_EQ(setReference(handle, kQsaSigRGB, 1, values), kQsaOk);
  QsaMeasData* engineSet = handle->deviceSet;
  // Takes the set away from the handle: left in place, deviceSet would be freed a second time by
  // TSMExit. deviceView points at the same set, so it is cleared with it.
  handle->deviceSet = handle->deviceView = nullptr;
  double row[3] = {};
  ASSERT_EQ(QsaMeasDataGetRow(engineSet, 0, row), kQsaOk);
  EXPECT_EQ(row[2], 30);
  QsaMeasDataFree(engineSet);

  // A set and a profile with a tag block allocated here, freed by the library.
  handle->colorSet = QsaMeasDataNew(kQsaSigLab, 4, 0);
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  ASSERT_EQ(QsaICCAllocTag(profile, QsaFourCC("desc"), 64), kQsaOk);
  // The session owns the profile from here on and exitHandle frees it with the session.
  // TSMGetProfileRef must lend this same pointer, not a copy, so the test frees neither profile
  // nor seen.
  handle->session->profile = profile;
  QsaProfileRec* seen = nullptr;
  EXPECT_EQ(profileRef(handle, &seen), kQsaOk);
  EXPECT_EQ(seen, profile);
  exitHandle(handle);
}

}  // namespace
