#pragma once
// Names of the scanning table's USB device and of its old drivers, and the
// exact matches that decide whether a registry name, a device path, a
// driver-store folder or a driver description file belongs to them.
#include <string>
#include <vector>

// The table's USB hardware id: vendor and product id, four upper-case
// hexadecimal digits each.
inline constexpr char kScanTableHardwareId[] = "VID_2F1A&PID_0105";

// The names under which one old driver is installed.
struct DriverNames {
  const char* serviceName;
  const char* uninstallName;
  const char* infBaseName;  // may be a comma-separated list
};
extern const DriverNames kFtdiDriver;
extern const DriverNames kThesyconDriver;

// True when text begins with prefix, ASCII case ignored.
bool StartsWithIgnoreCase(const char* text, const char* prefix);
// True when text begins with id (case ignored) and the id ends there: the
// next character is the end, '&', '#' or '\'.  "USB\VID_x&PID_y&REV_1"
// names the device "USB\VID_x&PID_y"; "...&PID_y0" does not.
bool NamesDevice(const char* text, const char* id);
// True when id stands somewhere in text as a whole word (case ignored):
// neither the character before it nor the one after it is a letter, a
// digit or '_'.
bool MentionsDevice(const char* text, const char* id);
// True when one of the paths mentions the id.
bool AnyPathMentionsDevice(const std::vector<std::string>& paths, const char* id);

// A driver-store folder of the INF base name: the name itself or the name,
// '_' and a suffix ("vxio_1f2e" is one of "vxio", "vxio2_1f2e" is not).
bool IsStoreFolderOf(const char* folderName, const char* infBaseName);
// The items of a comma-separated list, blanks around them removed.
std::vector<std::string> SplitNameList(const char* list);
// A class key name as a device instance's "Driver" value holds it: a
// braced class GUID, a backslash and a four-digit index.
bool IsClassKeyName(const char* text);

// True when an INF line installs exactly this service:
// "AddService = name, flags, section" (blanks and case free, name may be
// quoted).
bool AddsService(const char* infLine, const char* serviceName);
// True when the INF text belongs to this driver of this device: a line
// mentions the hardware id and a line installs the service.
bool InfTextBelongsToDriver(const std::string& text, const char* hardwareId, const char* serviceName);
// The 8-bit text of an INF file's bytes: a file that starts with the
// UTF-16LE byte-order mark is narrowed (characters above 127 become '?'),
// any other is taken as it is.
std::string InfBytesAsText(const std::string& bytes);
// The same for an INF file, in either encoding; false when it cannot be
// read or is larger than a driver description file ever is (4 MB).
bool InfFileBelongsToDriver(const std::string& path, const char* hardwareId, const char* serviceName);
// The name of the compiled twin of an INF file: the extension's first
// letter becomes P, in the same case ("oem3.inf" -> "oem3.pnf").
std::string PnfTwinName(const std::string& infName);
