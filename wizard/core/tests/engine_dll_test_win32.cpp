// The wizard core in a program that reaches the engine through
// Tsmcore.dll, as Vxpilot does: the library's gamut-mapping methods are
// registered when it loads, and a reduced printer chart's profile is
// computed through its exports.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "colorlib/icc/profile.h"
#include "wizard/core/tests/profile_calculation_support.h"
#include "wizard/core/vx_profile_calculation.h"

TEST(WizardEngineLibrary, CalculationRunsThroughTheEngineLibrary) {
  ASSERT_NE(GetModuleHandleA("Tsmcore.dll"), nullptr);
  char methods[kVxMethodListSize] = {};
  TSMEnumGamutMappingMethods(AppendGamutMethodName, methods);
  EXPECT_NE(std::strstr(methods, kVxDefaultGamutMethod), nullptr) << methods;

  TVxProfilingData data;
  wizard_test::LoadReducedPrinterChart(&data);
  TVxCalculationHooks hooks;
  hooks.optionsPath = "Z:\\nonexistent\\ProfilingOptions.txt";
  ASSERT_EQ(VxCalculateProfile(&data, hooks), kQsaOk);
  char value[kTsmOptionValueSize] = {};
  ASSERT_EQ(TSMGetOption(data.engineHandle, ".TC22_VXPILOT", value), kQsaOk);
  EXPECT_STREQ(value, "1");  // written back by the engine once the chart passed its check
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(TSMGetProfileRef(data.engineHandle, &profile), kQsaOk);
  EXPECT_EQ(profile->header.deviceClass, 0x70727472u);  // 'prtr'
}
