// The load page's rules: which profiles can be edited, their kind and
// the texts of their properties.
#include <gtest/gtest.h>

#include <string>

#include "wizard/print/tests/editor_test_profiles.h"
#include "wizard/print/vx_editor_profile_facts.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

using editor_test::Location;
using editor_test::WriteProfile;

// The answer comes from the header alone, and both fields have to fit: an RGB scanner or monitor
// fails on its device class, a grey or six-colour printer on its colour space.
TEST(EditorProfiles, OnlyRgbAndCmykPrinterHeadersAreEditable) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"prtr", "RGB ", true},  {"prtr", "CMYK", true},  {"prtr", "6CLR", false},
      {"prtr", "GRAY", false}, {"scnr", "RGB ", false}, {"mntr", "RGB ", false}};
  for (const auto& [deviceClass, space, editable] : cases) {
    // The header starts zeroed and only two fields are set, so the expected answers may not come
    // to depend on any other header field.
    QsaICCHeader header{};
    header.deviceClass = QsaStringToSignature(deviceClass);
    header.colorSpace = QsaStringToSignature(space);
    EXPECT_EQ(IsEditablePrinterProfileHeader(&header), editable) << deviceClass << " " << space;
  }
  // A null header is answered with false, so callers need no check of their own first.
  EXPECT_FALSE(IsEditablePrinterProfileHeader(nullptr));
}

TEST(EditorProfiles, AChosenFileIsRefusedUnlessAnEditablePrinterProfile) {
  EXPECT_EQ(VxCheckChosenProfileFile(WriteProfile("chosen_scanner.icc", "scnr", "RGB ").c_str()),
            kVxNotEditableProfile);
  EXPECT_EQ(VxCheckChosenProfileFile(WriteProfile("chosen_printer.icc", "prtr", "CMYK").c_str()), kQsaOk);
  // A file that cannot be opened must report its own error. The two checks below keep it apart
  // from a profile that opened but was refused, as the scanner profile above is.
  const QsaStatus missing = VxCheckChosenProfileFile((::testing::TempDir() + "no_such.icc").c_str());
  EXPECT_NE(missing, kQsaOk);
  EXPECT_NE(missing, kVxNotEditableProfile);
}

// An integer ProfilerType in the parameters text wins over the device class: "mntr" alone gives 3,
// but with "ProfilerType = 4" it gives 4. Without a usable entry the class decides, and a class
// outside the three known ones, such as "abst", gives 0 for both type and kind.
TEST(EditorProfiles, ProfilerTypeComesFromTheParametersTagBeforeTheClass) {
  const std::tuple<const char*, const char*, int32_t, int32_t> cases[] = {
      {"prtr", nullptr, 1, 13604},
      {"scnr", nullptr, 2, 12912},
      {"mntr", nullptr, 3, 91044},
      {"abst", nullptr, 0, 0},
      {"prtr", "ProfilerType = 4\n", 4, 91045},
      {"mntr", "ProfilerType = 4\n", 4, 91045},
      {"prtr", "ProfilerType = \"text\"\n", 1, 13604},  // not an integer: the class decides
      {"scnr", "Other = 7\n", 2, 12912}};
  int n = 0;
  for (const auto& [deviceClass, parameters, type, kind] : cases) {
    SCOPED_TRACE(n);
    // Fresh data for each case, so a type left from the case before cannot satisfy the check.
    TVxEditorWizardData data;
    const QsaProfileLocation location =
        Location(WriteProfile("type" + std::to_string(n++) + ".icc", deviceClass, "RGB ", parameters));
    VxEditedProfileFacts facts;
    ASSERT_EQ(VxLoadEditedProfile(&location, &data, &facts), kQsaOk);
    EXPECT_EQ(data.Int("EditedProfileDeviceType"), type);
    EXPECT_EQ(VxProfileKindString(type, 0), kind);
  }
}

// Loading does not apply the editable rule: a 6CLR printer header is refused by
// IsEditablePrinterProfileHeader, yet this profile loads with kQsaOk and is marked as multicolour
// and not as an output profile.
TEST(EditorProfiles, LoadingFillsTheWizardValuesAndTheFacts) {
  TVxEditorWizardData data;
  const std::string path = WriteProfile("loaded six.icc", "prtr", "6CLR");
  const QsaProfileLocation location = Location(path);
  VxEditedProfileFacts facts;
  ASSERT_EQ(VxLoadEditedProfile(&location, &data, &facts), kQsaOk);
  EXPECT_EQ(data.Int("EditedProfileLoaded"), 1);
  EXPECT_STREQ(data.EditedPath().path, path.c_str());
  EXPECT_EQ(data.Int("EditedProfileMultiColor"), 1);
  EXPECT_EQ(data.Int("EditedProfileIsOutputProfile"), 0);
  EXPECT_EQ(data.ProfileSpace(), QsaFourCC("6CLR"));
  EXPECT_EQ(data.Text("EditedProfileInternalName"), "loaded six.icc");
  EXPECT_STREQ(facts.description, "loaded six.icc");
  EXPECT_STREQ(facts.copyright, "No copyright");
  // With 1 as the second argument type 1 gets text 91046, where 0 gives 13604 in the table above.
  EXPECT_EQ(VxProfileKindString(1, 1), 91046);
  // A file that does not open leaves the values as they were.
  const QsaProfileLocation missing = Location(::testing::TempDir() + "missing.icc");
  EXPECT_NE(VxLoadEditedProfile(&missing, &data, &facts), kQsaOk);
  EXPECT_STREQ(data.EditedPath().path, path.c_str());
  EXPECT_EQ(VxLoadEditedProfile(nullptr, &data, &facts), kQsaBadArgument);
}

TEST(EditorProfiles, VersionAndSizeTexts) {
  // The digits are the hexadecimal ones: the top byte stands before the point and the next byte
  // after it, always with two digits. 0x10200000 therefore reads "10.20" and not "16.32".
  const std::pair<uint32_t, const char*> versions[] = {
      {0x02100000, "2.10"}, {0x04300000, "4.30"}, {0x02000000, "2.00"}, {0x10200000, "10.20"}};
  for (const auto& [version, text] : versions) EXPECT_EQ(VxProfileVersionText(version), text);
  // The unit text is just its id, so the expected strings show which unit was picked without
  // needing any translated text.
  auto unit = [](int32_t id) { return std::to_string(id); };
  // Whole kilobytes, rounded: 787412 bytes are 768.957 KB, which a German
  // reader took for 768957.
  const std::pair<uint32_t, const char*> sizes[] = {{0, "0 91051"},
                                                   {1023, "1023 91051"},
                                                   {1024, "1 91052"},
                                                   {1535, "1 91052"},
                                                   {1536, "2 91052"},
                                                   {787412, "769 91052"},
                                                   {3u << 20, "3072 91052"},
                                                   {4294967295u, "4194304 91052"}};
  // Below 1024 the bytes are shown as they are. From there the kilobytes round at the half: 1535 /
  // 1024 is 1.499 and gives 1, 1536 / 1024 is 1.5 and gives 2. The largest 32-bit size must give
  // 4194304; adding 512 to it in 32 bits before dividing would wrap around and give 0.
  for (const auto& [size, text] : sizes) EXPECT_EQ(VxProfileSizeText(size, unit), text) << size;
}

}  // namespace
