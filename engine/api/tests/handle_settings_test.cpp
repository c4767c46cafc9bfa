// The engine handle: creation by device type, settings, viewing conditions,
// the option store and the answer to null handles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "colorlib/spaces/spectral_tables.h"
#include "engine/api/option_store.h"
#include "engine/api/tests/owned_handle.h"
#include "engine/api/tsm_handle.h"
#include "engine/api/tsm_session.h"

namespace {

// Drives the engine handle through its exported functions and looks into the handle and its
// session to see what was stored. Most tests make a handle of one device type, set something, and
// read it back through the getter or the field. Refused calls are followed by a read that shows
// the old value still in place. The options are text kept with the session: the exported functions
// check key and length, while the engine's own functions store without that length limit and read
// the text as a number or a switch. The last test passes null handles.
TEST(TsmInit, MakesAHandleForTheFourDeviceTypesOnly) {
  EXPECT_EQ(TSMInit(0), nullptr);
  EXPECT_EQ(TSMInit(5), nullptr);
  EXPECT_EQ(TSMInit(-1), nullptr);
  struct Case {
    int16_t type;
    uint32_t deviceClass;
    bool separation;
  } cases[] = {{kTsmPrinter, QsaFourCC("prtr"), true}, {kTsmScanner, QsaFourCC("scnr"), false}, {kTsmMonitor, QsaFourCC("mntr"), false},
               {kTsmCamera, QsaFourCC("scnr"), false}};
  for (const Case& c : cases) {
    Handle handle(TSMInit(c.type));
    ASSERT_NE(handle, nullptr);
    // Scanner and camera share the class "scnr", so the device type has to be kept apart from it,
    // in the session.
    EXPECT_EQ(handle->deviceClass, c.deviceClass);
    EXPECT_EQ(handle->separation != nullptr, c.separation);
    EXPECT_EQ(TSMGetDeviceType(handle.get()), c.type);
    ASSERT_NE(handle->session, nullptr);
    EXPECT_EQ(handle->session->deviceType, c.type);
    // The ICC header's version number: major version 2 in the first byte, minor version 4 in the
    // next four bits, so 2.4.
    EXPECT_EQ(handle->version, 0x02400000u);
    EXPECT_STREQ(handle->description, "Untitled");
    if (c.separation) {
      EXPECT_EQ(handle->separation->type, kQsaSepGCR2);  // predefined separation 0
    }
  }
  EXPECT_STREQ(TSMGetVersion(), "5.0.6");
}

// Later calculations start from these values when nothing else is set: white at L* 100, black at
// L* 0 and no profile yet.
TEST(TsmSession, StartsWithItsDefaults) {
  Handle handle(TSMInit(kTsmPrinter));
  const TsmSession* s = handle->session;
  EXPECT_EQ(s->mediaWhite.value[0], 100);
  EXPECT_EQ(s->mediaWhite.space, kQsaSigLab);
  EXPECT_EQ(s->mediaBlack.value[0], 0);
  EXPECT_EQ(s->curveResolution, 511);
  EXPECT_EQ(s->curvesA.kind, kQsaCurveIdentity);
  EXPECT_EQ(s->curvesE.kind, kQsaCurveThreshold);
  EXPECT_EQ(s->curvesE.channelCount, 3);
  EXPECT_EQ(s->curvesE.params.param[2], 0.06);
  EXPECT_EQ(s->profile, nullptr);
  // Freeing a null session must do nothing, so callers need no check of their own.
  TsmFreeSession(nullptr);
}

TEST(TsmSettings, StoresSizeModeAndHeaderWords) {
  Handle handle(TSMInit(kTsmMonitor));
  EXPECT_EQ(TSMSetProfileSize(handle.get(), 2), kQsaOk);
  EXPECT_EQ(TSMGetProfileSize(handle.get()), 2);
  // The mode is stored as given, with no range check: -3 comes back as -3. Code that uses the mode
  // has to check it.
  EXPECT_EQ(TSMSetPerceptualMode(handle.get(), -3), kQsaOk);
  EXPECT_EQ(handle->perceptualMode, -3);
  EXPECT_EQ(TSMGetPerceptualMode(handle.get()), -3);
  EXPECT_EQ(TSMSetProfileHeaderInformation(handle.get(), QsaFourCC("KESA"), QsaFourCC("MOD1"), 1, 2, 0x04200000), kQsaOk);
  EXPECT_EQ(handle->manufacturer, uint32_t(QsaFourCC("KESA")));
  EXPECT_EQ(handle->attributes2, 2u);
  EXPECT_EQ(handle->version, 0x04200000u);
}

// 0, 6 and -1 all select D50, so numbers outside 1 to 5 fall back to it. The bands run from 380 nm
// in steps of 10 nm: band 18 is 560 nm and band 32 is 700 nm, where D65 is 71.6091. Illuminant C
// is published as 105.3 at 560 nm, so its 124.0 at 450 nm is divided by 1.053 to bring band 18 to
// 100.
TEST(TsmViewingCondition, StandardsSelectTheirNamesAndSpectra) {
  Handle handle(TSMInit(kTsmPrinter));
  struct Case {
    int16_t standard;
    const char* name;
    int band;        // a band to check
    double value;    // its published value
  } cases[] = {
      {0, "D50", 18, 100.0},    {6, "D50", 0, 24.49},   {-1, "D50", 35, 86.51},  {1, "D65", 0, 49.9755},
      {1, "D65", 32, 71.6091},  {2, "A", 0, 9.7951},    {2, "A", 35, 216.12},   {3, "C", 7, 124.0 / 1.053},
      {4, "CWF", 17, 18.34},    {5, "TL84", 0, 0.7},    {5, "TL84", 23, 42.59},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(TSMSetViewingConditionStandard(handle.get(), c.standard), kQsaOk);
    char name[kTsmViewingNameSize];
    double spectrum[kTsmSpectrumBands];
    TSMGetViewingCondition(handle.get(), name, spectrum);
    EXPECT_STREQ(name, c.name) << c.standard;
    // The tolerance grows with the value: about 0.01 for TL84's 0.7 and about 0.03 for A's 216.12.
    EXPECT_NEAR(spectrum[c.band], c.value, 0.01 * (1 + c.value / 100)) << c.name << " band " << c.band;
    // The fluorescent lamps, 4 and 5, are not scaled to 100 at this band. For them the value is
    // compared with itself, so only the other standards are really checked.
    EXPECT_NEAR(spectrum[18], c.standard == 4 || c.standard == 5 ? spectrum[18] : 100.0, 1e-6) << c.name;
  }
}

// 259 characters are the longest name accepted and 260 are refused, with the stored name left
// whole rather than cut. A null name is not an error: it clears the name.
TEST(TsmViewingCondition, RefusesAnOverlongNameAndKeepsTheOldOne) {
  Handle handle(TSMInit(kTsmPrinter));
  // Only the first two bands are 50; the rest of the array is zero.
  const double flat[kTsmSpectrumBands] = {50, 50};
  EXPECT_EQ(TSMSetViewingCondition(handle.get(), std::string(259, 'n').c_str(), flat), kQsaOk);
  EXPECT_EQ(std::string(handle->viewingName), std::string(259, 'n'));
  EXPECT_EQ(TSMSetViewingCondition(handle.get(), std::string(260, 'x').c_str(), nullptr), kQsaBadArgument);
  EXPECT_EQ(std::string(handle->viewingName), std::string(259, 'n'));
  EXPECT_EQ(TSMSetViewingCondition(handle.get(), nullptr, nullptr), kQsaOk);
  EXPECT_STREQ(handle->viewingName, "");
  EXPECT_EQ(handle->viewingSpectrum.value[0], 50);  // kept when no spectrum is given
}

// Public keys must match exactly, so a different case or a trailing blank is refused as not
// implemented. A key starting with a dot is accepted whatever follows, and setting it again
// replaces its value.
TEST(TsmOptions, AcceptsPublicAndDotKeysOnly) {
  Handle handle(TSMInit(kTsmPrinter));
  EXPECT_EQ(TSMSetOption(handle.get(), "testoption", "1"), kQsaNotImplemented);
  EXPECT_EQ(TSMSetOption(handle.get(), "TestOption ", "1"), kQsaNotImplemented);
  EXPECT_EQ(TSMSetOption(handle.get(), "TestOption", "1"), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), "CopyPerceptualToColRI", "1"), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), ".anything", "first"), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), ".anything", "second value"), kQsaOk);
  char buffer[kTsmOptionValueSize];
  EXPECT_EQ(TSMGetOption(handle.get(), ".anything", buffer), kQsaOk);
  EXPECT_STREQ(buffer, "second value");
  // A key that was never set is no error: it reads as an empty text.
  EXPECT_EQ(TSMGetOption(handle.get(), "never set", buffer), kQsaOk);
  EXPECT_STREQ(buffer, "");
}

TEST(TsmOptions, NullArgumentsAndOverlongValuesGive20003) {
  Handle handle(TSMInit(kTsmPrinter));
  char buffer[kTsmOptionValueSize];
  EXPECT_EQ(TSMSetOption(nullptr, ".a", "1"), kQsaBadArgument);
  EXPECT_EQ(TSMSetOption(handle.get(), nullptr, "1"), kQsaBadArgument);
  EXPECT_EQ(TSMSetOption(handle.get(), ".a", nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMGetOption(nullptr, ".a", buffer), kQsaBadArgument);
  EXPECT_EQ(TSMGetOption(handle.get(), nullptr, buffer), kQsaBadArgument);
  EXPECT_EQ(TSMGetOption(handle.get(), ".a", nullptr), kQsaBadArgument);
  // One less than the buffer size, which leaves room for the closing zero. One character more is
  // refused, and the read after it still finds the longest value.
  std::string longest(kTsmOptionValueSize - 1, 'v');
  EXPECT_EQ(TSMSetOption(handle.get(), ".long", longest.c_str()), kQsaOk);
  EXPECT_EQ(TSMSetOption(handle.get(), ".long", (longest + "v").c_str()), kQsaBadArgument);
  EXPECT_EQ(TSMGetOption(handle.get(), ".long", buffer), kQsaOk);
  EXPECT_EQ(std::string(buffer), longest);
  // A value the engine stored itself beyond the limit is not copied out.
  TsmSetOption(handle->session, ".internal", (longest + "vv").c_str());
  // The marker shows that the refused read leaves the caller's buffer alone, without even a
  // shortened text.
  buffer[0] = 'x';
  EXPECT_EQ(TSMGetOption(handle.get(), ".internal", buffer), kQsaBadArgument);
  EXPECT_EQ(buffer[0], 'x');
}

// The default 7 is neither 0 nor 1, so getting 7 proves the text was not understood, as with "yes"
// and the empty text. "1", "0", "true" and "false" count, in upper or lower case.
TEST(TsmOptions, TypedGettersFallBackToTheirDefaults) {
  Handle handle(TSMInit(kTsmPrinter));
  TsmSession* s = handle->session;
  struct BoolCase {
    const char* text;
    int32_t expected;
  } bools[] = {{"1", 1}, {"True", 1}, {"tRUE", 1}, {"0", 0}, {"false", 0}, {"FALSE", 0}, {"yes", 7}, {"", 7}};
  for (const BoolCase& c : bools) {
    TsmSetOption(s, ".Flag", c.text);
    EXPECT_EQ(TsmGetOptionBool(s, ".Flag", 7), c.expected) << c.text;
  }
  EXPECT_EQ(TsmGetOptionBool(s, ".Missing", 1), 1);
  TsmSetOption(s, "CompensateFluorescence", "x");
  EXPECT_EQ(TsmGetOptionInteger(s, "CompensateFluorescence", 0), 0);
  // Digits at the start are enough for an integer: "3 screens" reads as 3.
  TsmSetOption(s, "MonitorID", "3 screens");
  EXPECT_EQ(TsmGetOptionInteger(s, "MonitorID", 0), 3);
  // Text without a number gives the caller's default, 2.4, and not 0.
  TsmSetOption(s, "ICCProfileVersion", "abc");
  EXPECT_EQ(TsmGetOptionDouble(s, "ICCProfileVersion", 2.4), 2.4);
  TsmSetOption(s, "ICCProfileVersion", "4.2");
  EXPECT_EQ(TsmGetOptionDouble(s, "ICCProfileVersion", 2.4), 4.2);
  EXPECT_STREQ(TsmGetOptionText(s, "Copyright", "fallback"), "fallback");
}

// Functions that return a number, such as the device type or the profile size, give the error code
// in its place, so callers must tell the two apart. TSMExit returns nothing and just has to come
// back.
TEST(TsmNullHandle, EveryExportThatTakesAHandleAnswers20003) {
  // Valid arguments for the calls that take data or a buffer, so that there the null handle is the
  // reason for the refusal.
  const double values[4] = {};
  char text[kTsmViewingNameSize];
  QsaProfileRec* profile = nullptr;
  TSMExit(nullptr);
  EXPECT_EQ(TSMGetDeviceType(nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMSetProfileSize(nullptr, 1), kQsaBadArgument);
  EXPECT_EQ(TSMGetProfileSize(nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMSetPerceptualMode(nullptr, 1), kQsaBadArgument);
  EXPECT_EQ(TSMGetPerceptualMode(nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMSetProfileHeaderInformation(nullptr, 1, 2, 3, 4, 5), kQsaBadArgument);
  EXPECT_EQ(TSMSetViewingCondition(nullptr, "D50", nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMGetViewingCondition(nullptr, text, nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMSetViewingConditionStandard(nullptr, 1), kQsaBadArgument);
  EXPECT_EQ(TSMReadReferenceData(nullptr, "x"), kQsaBadArgument);
  EXPECT_EQ(TSMReadMeasurementData(nullptr, "x"), kQsaBadArgument);
  EXPECT_EQ(TSMSetReferenceData(nullptr, kQsaSigLab, 1, values), kQsaBadArgument);
  EXPECT_EQ(TSMSetMeasurementData(nullptr, kQsaSigLab, 1, values), kQsaBadArgument);
  EXPECT_EQ(TSMReadRescanData(nullptr, "a.tif", "b.icc"), kQsaBadArgument);
  EXPECT_EQ(TSMDetectBrightener(nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMCalcProfile(nullptr, "d", nullptr, nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMMakeProfile(nullptr, "p.icc", nullptr, nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMExportProfile(nullptr, "p.icc"), kQsaBadArgument);
  EXPECT_EQ(TSMGetProfileRef(nullptr, &profile), kQsaBadArgument);
}

}  // namespace
