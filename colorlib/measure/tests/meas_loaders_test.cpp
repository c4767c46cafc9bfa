/*
 * Checks that measurement sets load from text held in ICC profile tags and from plain text files.
 * Each test writes its own input to the temporary directory, loads it through one or more entry
 * points and removes the file at its end. Loaded sets come back through a raw out pointer and are
 * handed to a Set, which owns them from then on.
 */
#include "colorlib/measure/meas_loaders.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "colorlib/icc/profile.h"
#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/measure/tests/test_support.h"
#include "framework/core/system_services.h"
#include "framework/platform/mem_file.h"

namespace {

// Two patches in Lab and two in CMYK, so a result's colour space shows which tag it was read from.
const char kLab[] =
    "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\n"
    "BEGIN_DATA\n1 White 96 0 1\n2 Black 5 0 0\nEND_DATA\n";
const char kCmyk[] =
    "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\n"
    "BEGIN_DATA\n1 0 0 0 0\n2 100 100 100 100\nEND_DATA\n";

std::string TempFile(const char* name) { return testing::TempDir() + name; }

// Writes a profile whose text tags hold measurement text.
void WriteProfile(const std::string& path, const char* cied, const char* devd) {
  // Zeroed first; snprintf then cuts an overlong path to the buffer and still ends it with a null.
  QsaProfileLocation location = {};
  std::snprintf(location.path, sizeof(location.path), "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, &location), kQsaOk);
  EXPECT_EQ(QsaICCSetTextTag(profile, QsaFourCC("CIED"), cied), kQsaOk);
  EXPECT_EQ(QsaICCSetTextTag(profile, QsaFourCC("DevD"), devd), kQsaOk);
  QsaICCSetDescription(profile, "Measurement test");
  ASSERT_EQ(QsaICCWriteProfile(profile, &location), kQsaOk);
  QsaICCFreeProfile(profile);
}

TEST(MeasLoaders, MeasurementTextInsideProfiles) {
  std::string path = TempFile("meas_profile_test.icc");
  WriteProfile(path, kLab, kCmyk);
  QsaMeasData* read = nullptr;
  // Space 0 asks for no particular space, and the Lab text of the 'CIED' tag is what comes back.
  ASSERT_EQ(QsaMeasDataLoad(path.c_str(), 0, true, false, &read), kQsaOk);
  Set ds(read);
  EXPECT_EQ(ds->colorSpace, kQsaSigLab);
  EXPECT_STREQ(ds->patches[1].name, "Black");
  // A device space comes from the 'DevD' tag.
  ASSERT_EQ(QsaMeasDataLoadFromProfile(path.c_str(), kQsaSigCMYK, false, false, &read), kQsaOk);
  ds.reset(read);
  EXPECT_EQ(ds->colorSpace, kQsaSigCMYK);
  // Four channels per patch, so index 7 is 1 * 4 + 3: the black of the second patch.
  EXPECT_EQ(ds->values[7], 100);
  // Neither tag holds RGB, and the Lab text is not converted to a device space.
  EXPECT_EQ(QsaMeasDataLoadFromProfile(path.c_str(), kQsaSigRGB, false, false, &read), kQsaNoConversion);

  QsaProfileLocation location = {};
  std::snprintf(location.path, sizeof(location.path), "%s", path.c_str());
  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCOpenProfile(&profile, &location), kQsaOk);
  ASSERT_EQ(QsaMeasDataFromProfileTag(profile, QsaFourCC("CIED"), &read), kQsaOk);
  ds.reset(read);
  EXPECT_EQ(ds->patches[0].name, nullptr);
  // The description tag exists but holds no measurement text, which gives a status of its own.
  EXPECT_EQ(QsaMeasDataFromProfileTag(profile, QsaFourCC("desc"), &read), kQsaCancelled);
  char* text = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(QsaICCCopyTextTag(QsaFourCC("DevD"), &text, profile, &length), kQsaOk);
  uint32_t type = 0;
  std::memcpy(&type, text, 4);
  EXPECT_EQ(type, QsaFourCC("text"));
  // An ICC text tag starts with a four-byte type and four reserved bytes, so its characters begin
  // at offset 8.
  EXPECT_STREQ(text + 8, kCmyk);
  QsaFreeMemory(text);
  EXPECT_NE(QsaICCCopyTextTag(QsaFourCC("targ"), &text, profile, &length), kQsaOk);
  QsaICCFreeProfile(profile);
  std::remove(path.c_str());
}

TEST(MeasLoaders, TextFilesAndMissingCxfComponent) {
  std::string path = TempFile("meas_loader_test.txt");
  ASSERT_EQ(QsaWriteTextFile(path.c_str(), kLab), kQsaOk);
  QsaMeasData* read = nullptr;
  ASSERT_EQ(QsaMeasDataLoad(path.c_str(), kQsaSigLab, false, false, &read), kQsaOk);
  Set ds(read);
  EXPECT_EQ(ds->count, 2);
  std::string cxf = TempFile("meas_loader_test.cxf");
  ASSERT_EQ(QsaWriteTextFile(cxf.c_str(), "<?xml version=\"1.0\"?>\n<CXF></CXF>\n"), kQsaOk);
  EXPECT_EQ(QsaMeasDataLoad(cxf.c_str(), 0, false, false, &read), kQsaNoCxfComponent);
  // Before the failed load this still pointed to the set owned by ds, so null shows that the
  // loader clears it.
  EXPECT_EQ(read, nullptr);
  EXPECT_NE(QsaMeasDataLoadText(TempFile("no_such_file.txt").c_str(), 0, false, false, &read), kQsaOk);
  std::remove(path.c_str());
  std::remove(cxf.c_str());
}

}  // namespace
