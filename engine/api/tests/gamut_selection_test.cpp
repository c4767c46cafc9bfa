// The gamut-mapping registry and the choice of the perceptual
// transformation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/api/gamut_registry.h"
#include "engine/api/gamut_selection.h"
#include "engine/api/option_store.h"
#include "engine/api/tests/owned_handle.h"
#include "framework/core/components.h"

namespace {

// Checks how gamut-mapping methods are listed and created by name, and which transformation type
// the engine picks from the device, the method, the mode and the options. The methods are
// registered once for the whole suite, as the registry is shared by its tests. Tests of the choice
// make a handle, set the device colour space directly on its session, set options through the
// handle and then ask the session for the type. A method name that yields no mapping leads to the
// default method's type and not to an error.
class GamutSelection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TsmRegisterGamutMappings(); }
};

// Returning 0 asks for the next method, so the vector receives them all in listing order.
int16_t CollectName(void* user, const char* name, const char*) {
  static_cast<std::vector<std::string>*>(user)->push_back(name);
  return 0;
}

// A result other than 0 ends the listing and becomes the result of the enumeration: one call, then
// 7.
int16_t StopAtOnce(void* user, const char*, const char*) {
  ++*static_cast<int*>(user);
  return 7;
}

// Hands out the address of a plain int, which must never be used as a mapping. The lookup has to
// turn the component down by its category, since a void pointer tells nothing of its type.
void* NotAMapping(const char*) {
  static int something;
  return &something;
}

TEST_F(GamutSelection, ListsTheRegisteredMethodsNewestFirst) {
  std::vector<std::string> names;
  EXPECT_EQ(TSMEnumGamutMappingMethods(CollectName, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"CIECAM02 GamutMapping", "NewGamutMapping L0.3", "DefaultGamutMapping"}));
  int calls = 0;
  EXPECT_EQ(TSMEnumGamutMappingMethods(StopAtOnce, &calls), 7);
  EXPECT_EQ(calls, 1);
}

// The factory returns a void pointer to a new mapping, which the caller casts and gives back with
// Release. Names must match in case too: "min deltae mapping" finds nothing.
TEST_F(GamutSelection, TheFactoryKnowsSixExactNames) {
  struct Case {
    const char* name;
    double version;
  } cases[] = {{"DefaultGamutMapping", 3.0},   {"NewGamutMapping L0.3", 4.0},
               {"CIECAM02 GamutMapping", 5.0}, {"Kesa Classic CIECAM02 mapping", 3.5},
               {"Combined GamutMapping", 6.0}, {"Min DeltaE Mapping", 2.0}};
  for (const Case& c : cases) {
    auto* mapping = static_cast<TGamutMapping*>(TsmGamutMappingFactory(c.name));
    ASSERT_NE(mapping, nullptr) << c.name;
    EXPECT_EQ(mapping->GetMethodVersion(), c.version);
    EXPECT_TRUE(mapping->CanMapColors()) << c.name;  // the combined method maps too
    mapping->Release();
  }
  EXPECT_EQ(TsmGamutMappingFactory("min deltae mapping"), nullptr);
  // Known to the factory but not registered: the engine's lookups miss it.
  EXPECT_EQ(TsmCreateGamutMapping("Min DeltaE Mapping"), nullptr);
  TGamutMapping* registered = TsmCreateGamutMapping("NewGamutMapping L0.3");
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->GetMethodVersion(), 4.0);
  registered->Release();
}

// One row of the table below: the settings of a fresh printer, monitor or scanner handle and the
// type they must lead to.
struct SelectionCase {
  int16_t device;
  const char* method;  // null: the default
  uint32_t deviceSpace;
  int32_t mode;
  const char* oldGrey;  // null: not set
  int expectedType;
};

// Rows differing in one setting show what that setting does. With the CIECAM02 method in mode 0,
// CMYK gives 16 and RGB 15; with the default method in mode 2, the old grey curve turns 7 into 5.
// An unknown method gives 6, as no method at all does, and the CIECAM02 method on a monitor gives
// 4, as a scanner gets without one.
TEST_F(GamutSelection, ChoosesTheTypeByMethodVersionModeAndBlackPoint) {
  const SelectionCase cases[] = {
      {kTsmPrinter, "CIECAM02 GamutMapping", kQsaSigCMYK, 0, nullptr, 16},
      {kTsmPrinter, "CIECAM02 GamutMapping", kQsaSigRGB, 0, nullptr, 15},
      {kTsmPrinter, "CIECAM02 GamutMapping", kQsaSigRGB, 1, nullptr, 16},
      {kTsmPrinter, "CIECAM02 GamutMapping", kQsaSigRGB, 5, nullptr, 11},
      {kTsmPrinter, "CIECAM02 GamutMapping", kQsaSigCMYK, 2, nullptr, 19},
      {kTsmPrinter, "DefaultGamutMapping", kQsaSigCMYK, 2, nullptr, 7},
      {kTsmPrinter, "DefaultGamutMapping", kQsaSigCMYK, 2, "1", 5},
      {kTsmPrinter, nullptr, kQsaSigCMYK, 0, nullptr, 6},
      {kTsmPrinter, "NewGamutMapping L0.3", kQsaSigCMYK, 4, "1", 4},
      {kTsmPrinter, "No Such Mapping", kQsaSigCMYK, 0, nullptr, 6},
      {kTsmMonitor, "CIECAM02 GamutMapping", kQsaSigRGB, 0, nullptr, 4},
      {kTsmMonitor, nullptr, kQsaSigRGB, 2, nullptr, 5},
      {kTsmScanner, nullptr, kQsaSigRGB, 0, nullptr, 4},
  };
  for (const SelectionCase& c : cases) {
    // A new handle for each row keeps the options of one row out of the next; a null entry leaves
    // its option unset.
    Handle handle(TSMInit(c.device));
    TsmSession* session = handle->session;
    session->deviceColorSpace = c.deviceSpace;
    if (c.method) TSMSetOption(handle.get(), "GamutMappingMethod", c.method);
    if (c.oldGrey) TSMSetOption(handle.get(), ".UseOldGreyCurve", c.oldGrey);
    // No row expects -1, so a call that leaves the type unwritten fails the comparison.
    int type = -1;
    EXPECT_EQ(TsmChoosePerceptualType(session, c.mode, &type), kQsaOk);
    EXPECT_EQ(type, c.expectedType) << (c.method ? c.method : "default") << " mode " << c.mode;
  }
}

// "0" moves this CMYK printer from 16, its type without the switch, to 15. The other values tried,
// even the text "abc", give 16. Each value replaces the one before it on the same handle.
TEST_F(GamutSelection, BlackPointSwitchOverridesTheAutomaticChoice) {
  Handle handle(TSMInit(kTsmPrinter));
  TsmSession* session = handle->session;
  session->deviceColorSpace = kQsaSigCMYK;
  TSMSetOption(handle.get(), "GamutMappingMethod", "CIECAM02 GamutMapping");
  int type = 0;
  struct Case {
    const char* value;
    int type;
  } cases[] = {{"0", 15}, {"1", 16}, {"3", 16}, {"2", 16}, {"abc", 16}};
  for (const Case& c : cases) {
    TSMSetOption(handle.get(), ".UseOldBlackPointCompensation", c.value);
    EXPECT_EQ(TsmChoosePerceptualType(session, 0, &type), kQsaOk);
    EXPECT_EQ(type, c.type) << c.value;
  }
}

TEST_F(GamutSelection, StoresTheTransformationAndAnIdentityForABadMode) {
  Handle handle(TSMInit(kTsmPrinter));
  TsmSession* session = handle->session;
  // The selection is called on the session directly, so the test sets the session's link to its
  // handle itself.
  session->handle = handle.get();
  session->deviceColorSpace = kQsaSigCMYK;
  const double labs[2 * 3] = {5, 0, 0, 95, 1, -2};  // black, white
  ASSERT_EQ(TSMSetMeasurementData(handle.get(), kQsaSigLab, 2, labs), kQsaOk);
  QsaMeasData* colors = handle->colorSet;

  EXPECT_EQ(TsmSelectPerceptualTransformation(session, colors, 0, kQsaSigLab, &session->mediaBlack,
                                              &session->mediaWhite),
            kQsaOk);
  ASSERT_NE(session->perceptualTransformation, nullptr);
  // typeid of the object pointed to gives its actual class. A class other than the base means a
  // real mapping was stored; the base class itself is the identity expected below.
  EXPECT_NE(typeid(*session->perceptualTransformation), typeid(gamutTransformation));

  // Mode 3 is refused, yet the transformation stored before is replaced by the identity, so the
  // session still has one to call after the error. With this mode the black and white points may
  // be null.
  EXPECT_EQ(TsmSelectPerceptualTransformation(session, colors, 3, 0, nullptr, nullptr), kQsaBadArgument);
  ASSERT_NE(session->perceptualTransformation, nullptr);
  EXPECT_EQ(typeid(*session->perceptualTransformation), typeid(gamutTransformation));
  QsaColorRec in{{40, 20, -30}, kQsaSigLab}, out{};
  session->perceptualTransformation->Transform(in, &out);
  EXPECT_NEAR(out.value[0], 40, 1e-9);
  EXPECT_NEAR(out.value[2], -30, 1e-9);
  int type = 0;
  EXPECT_EQ(TsmChoosePerceptualType(session, -1, &type), kQsaBadArgument);
}

// The component is registered under the category "Other", so its name exists but gives no mapping,
// and the choice falls back to type 6 as for an unknown name. Nothing here takes the registration
// back, so it can still be in the registry when later tests run.
TEST_F(GamutSelection, AComponentOfAnotherCategoryIsNoMapping) {
  QsaRegisterComponent("Foreign Component", "Other", NotAMapping);
  EXPECT_EQ(TsmCreateGamutMapping("Foreign Component"), nullptr);
  Handle handle(TSMInit(kTsmPrinter));
  TSMSetOption(handle.get(), "GamutMappingMethod", "Foreign Component");
  int type = 0;
  EXPECT_EQ(TsmChoosePerceptualType(handle->session, 0, &type), kQsaOk);
  EXPECT_EQ(type, 6);
}

}  // namespace
