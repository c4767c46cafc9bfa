/*
 * Checks the name and text matches with tables of near misses, since a match that is too wide
 * would hand another device's or driver's things to the clean-up. Most tests run rows of text, id
 * and expected answer through one matcher. The later ones put whole INF texts together and check
 * that the hardware id and the service must both fit, first as 8-bit text and then as UTF-16LE
 * narrowed by InfBytesAsText.
 */
#include "tools/sweep/device_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kId[] = "VID_2F1A&PID_0105";

// One row of a table; id holds whatever the matcher under test looks for, be it a hardware id, an
// INF base name or a service name.
struct MatchCase {
  const char* text;
  const char* id;
  bool expected;
};

}  // namespace

TEST(DeviceMatch, NamesDeviceOnlyForTheWholeId) {
  // The near misses differ from the id by one character: "VID_2F1A&PID_01050" goes on with a digit
  // where the id has to end, and "XVID_2F1A&PID_0105" does not begin with it. An empty id names
  // nothing, although any text begins with it.
  const MatchCase cases[] = {
      {"VID_2F1A&PID_0105", kId, true},
      {"vid_2f1a&pid_0105", kId, true},
      {"VID_2F1A&PID_0105&MI_00", kId, true},
      {"##?#USB#VID_2F1A&PID_0105#5&1a2b&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", "##?#USB#VID_2F1A&PID_0105",
       true},
      {"usb\\vid_2f1a&pid_0105&rev_0600", "USB\\VID_2F1A&PID_0105", true},
      {"USB\\VID_2F1A&PID_0105\\5&1a2b", "USB\\VID_2F1A&PID_0105", true},
      {"VID_2F1A&PID_01050", kId, false},
      {"VID_2F1A&PID_0106", kId, false},
      {"VID_2F1A&PID_010", kId, false},
      {"XVID_2F1A&PID_0105", kId, false},
      {"", kId, false},
      {"anything", "", false},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(NamesDevice(c.text, c.id), c.expected) << c.text;
}

TEST(DeviceMatch, MentionsDeviceAsAWholeWordAnywhere) {
  // Unlike NamesDevice, the id may stand in the middle here: the '\' or '#' before it and the '&'
  // or '#' after it are no word characters. The 'X' in "XVID_" and the last '1' in "PID_01051"
  // are, so those rows fail.
  const MatchCase cases[] = {
      {"\\\\?\\usb#vid_2f1a&pid_0105#5&1a2b#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", kId, true},
      {"%Table%=Install, USB\\VID_2F1A&PID_0105", kId, true},
      {"%Table%=Install,USB\\VID_2F1A&PID_0105&MI_01 ; composite", kId, true},
      {"%Other%=Install, USB\\VID_2F1A&PID_01051", kId, false},
      {"%Other%=Install, USB\\VID_2F1A&PID_0106", kId, false},
      {"%Other%=Install, USB\\XVID_2F1A&PID_0105", kId, false},
      {"VID_2F1A&PID_010", kId, false},
      {"", kId, false},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(MentionsDevice(c.text, c.id), c.expected) << c.text;
  EXPECT_FALSE(AnyPathMentionsDevice({}, kId));
  // One matching path is enough, even behind a path of another device.
  EXPECT_TRUE(AnyPathMentionsDevice({"\\\\?\\usb#vid_0001&pid_0002#1#{x}", "\\\\?\\usb#vid_2f1a&pid_0105#2#{x}"}, kId));
  EXPECT_FALSE(AnyPathMentionsDevice({"\\\\?\\usb#vid_2f1a&pid_0106#2#{x}"}, kId));
}

TEST(DeviceMatch, StoreFoldersAndClassKeysHaveExactNames) {
  // After "vxio" the folder "vxio2_5a1f0c" goes on with '2', which is neither the end nor '_', so
  // it belongs to "vxio2" alone.
  const MatchCase folders[] = {
      {"vxio_5a1f0c", "vxio", true},  {"VXIO", "vxio", true},          {"vxio2_5a1f0c", "vxio", false},
      {"vxio20_77", "vxio2", false},  {"vxio2_77", "vxio2", true},     {"vxi", "vxio", false},
      {"anything", "", false},
  };
  for (const MatchCase& c : folders) EXPECT_EQ(IsStoreFolderOf(c.text, c.id), c.expected) << c.text;

  EXPECT_TRUE(IsClassKeyName("{36FC9E60-C465-11CF-8056-444553540000}\\0003"));
  EXPECT_TRUE(IsClassKeyName("{36fc9e60-c465-11cf-8056-444553540000}\\0120"));
  // The bad names cover a missing index, an extra path step, a fifth digit and a 'G' among the
  // hexadecimal digits. The last one lacks the opening brace but has five digits, so it is 43
  // characters long like a good name and a check of the length alone would let it through.
  for (const char* bad : {"", "{36FC9E60-C465-11CF-8056-444553540000}", "{36FC9E60-C465-11CF-8056-444553540000}\\",
                          "{36FC9E60-C465-11CF-8056-444553540000}\\..\\0003",
                          "{36FC9E60-C465-11CF-8056-444553540000}\\00031", "{36FC9E60-C465-11CF-8056-44455354000G}\\0003",
                          "36FC9E60-C465-11CF-8056-444553540000}\\00003"})
    EXPECT_FALSE(IsClassKeyName(bad)) << bad;

  EXPECT_EQ(SplitNameList("vxio"), std::vector<std::string>{"vxio"});
  // Empty items, such as those after the doubled comma, are dropped and do not become empty names.
  EXPECT_EQ(SplitNameList(" vxio , vxio2,,"), (std::vector<std::string>{"vxio", "vxio2"}));
  EXPECT_EQ(PnfTwinName("oem12.inf"), "oem12.pnf");
  EXPECT_EQ(PnfTwinName("OEM12.INF"), "OEM12.PNF");
  EXPECT_EQ(PnfTwinName("noextension"), "noextension");
}

TEST(DeviceMatch, AddsServiceNamesOneServiceExactly) {
  // The name has to match to its end, so "vxio20" is not "vxio2" and "FTD2XX64" is not "FTD2XX". A
  // line that starts with ';' is an INF comment and installs nothing.
  const MatchCase cases[] = {
      {"AddService = FTD2XX, 0x00000002, FtdiService", "FTD2XX", true},
      {"  addservice=ftd2xx,2,FtdiService", "FTD2XX", true},
      {"AddService = \"vxio2\", 0x2, ThesyconService", "vxio2", true},
      {"AddService = vxio2", "vxio2", true},
      {"AddService = vxio20, 0x2, Current", "vxio2", false},
      {"AddService = FTD2XX64, 2, X", "FTD2XX", false},
      {"; AddService = FTD2XX, 2, X", "FTD2XX", false},
      {"AddReg = FTD2XX", "FTD2XX", false},
      {"AddService = , 2, X", "FTD2XX", false},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(AddsService(c.text, c.id), c.expected) << c.text;
}

// An INF belongs to the old driver of the table only when it names the
// table and installs the old service: the current driver of the table and
// the old driver of another device of the same maker are not it.
TEST(DeviceMatch, InfTextBelongsToTheOldDriverOfTheTableOnly) {
  const std::string oldDriver =
      "[Version]\r\nSignature=\"$Windows NT$\"\r\n[Devices.NTamd64]\r\n%Table%=Install, USB\\VID_2F1A&PID_0105\r\n"
      "[Install.Services]\r\nAddService = FTD2XX, 0x00000002, Service\r\n";
  const std::string currentDriver =
      "[Devices.NTamd64]\r\n%Table%=Install, USB\\VID_2F1A&PID_0105\r\n[Install.Services]\r\n"
      "AddService = vxio20, 0x00000002, Service\r\n";
  const std::string otherDevice =
      "[Devices.NTamd64]\r\n%Other%=Install, USB\\VID_2F1A&PID_0106\r\n[Install.Services]\r\n"
      "AddService = FTD2XX, 0x00000002, Service\r\n";
  EXPECT_TRUE(InfTextBelongsToDriver(oldDriver, kId, "FTD2XX"));
  EXPECT_FALSE(InfTextBelongsToDriver(oldDriver, kId, "vxio2"));
  // The text does name the table, but its service "vxio20" merely begins with "vxio2"; a prefix
  // match would claim the current driver.
  EXPECT_FALSE(InfTextBelongsToDriver(currentDriver, kId, "vxio2"));
  EXPECT_FALSE(InfTextBelongsToDriver(otherDevice, kId, "FTD2XX"));
  EXPECT_FALSE(InfTextBelongsToDriver("", kId, "FTD2XX"));
  // A file that cannot be read belongs to no driver.
  EXPECT_FALSE(InfFileBelongsToDriver(std::string(SUITE_TEST_DIR) + "/no such file.inf", kId, "FTD2XX"));
}

// Driver description files often come in UTF-16LE with a byte-order mark.
TEST(DeviceMatch, Utf16InfTextIsNarrowedBeforeMatching) {
  // Writes the byte-order mark and then each unit with its low byte first, so 'A' becomes the
  // bytes 41 00.
  auto utf16 = [](const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  };
  // Each of the two units above 127 turns into one '?'.
  EXPECT_EQ(InfBytesAsText(utf16(u"AddService = FTD2XX\r\n\u00e9\u4e2d")), "AddService = FTD2XX\r\n??");
  // Without the mark the bytes stay as they are, even one above 127.
  EXPECT_EQ(InfBytesAsText("plain\xFF"), "plain\xFF");
  EXPECT_EQ(InfBytesAsText("\xFF\xFE"), "");
  // The length is given because the literal holds a zero byte. 'A' and the zero form one unit, and
  // the odd 'B' left at the end is dropped.
  EXPECT_EQ(InfBytesAsText(std::string("\xFF\xFE" "A\0B", 5)), "A");
  EXPECT_TRUE(InfTextBelongsToDriver(
      InfBytesAsText(utf16(u"%Table%=Install, USB\\VID_2F1A&PID_0105\r\nAddService = FTD2XX, 2, S\r\n")), kId,
      "FTD2XX"));
}
