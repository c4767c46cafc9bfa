#pragma once
// What the editor's load page learns of a profile: whether it can be
// edited, its kind, and the texts of its properties.
#include <cstdint>
#include <string>

#include "colorlib/icc/profile.h"

class TVxEditorWizardData;

// The status of a chosen file that is no RGB or CMYK printer profile.
constexpr QsaStatus kVxNotEditableProfile = 21530;
// What to do after a profile file that does not read was named.
constexpr int32_t kVxTextChooseAnotherProfile = 95225;

// String numbers of the page's texts.
enum : int32_t {
  kVxStrKindPrinter = 13604,
  kVxStrKindScanner = 12912,
  kVxStrKindMonitor = 91044,
  kVxStrKindOtherProfiler = 91045,
  kVxStrKindMultiColor = 91046,
  kVxStrBytes = 91051,
  kVxStrKilobytes = 91052,
};

// The facts the page keeps of the loaded profile.
struct VxEditedProfileFacts {
  QsaICCHeader header{};
  char description[255] = {};
  char copyright[256] = {};
  double whitePoint[3] = {};  // XYZ x 100
};

// The 'Pmtr' tag: the settings the profile was made with, as text.
inline constexpr uint32_t kVxParametersTag = QsaFourCC("Pmtr");

// A present header of class 'prtr' with data colour space 'RGB ' or 'CMYK'.
bool IsEditablePrinterProfileHeader(const QsaICCHeader* header);
// The integer "ProfilerType" of a 'Pmtr' settings tag with items, else by
// class: 'mntr' 3, 'prtr' 1, 'scnr' 2, other 0.
int32_t GetProfilerType(QsaProfileRec* profile);
// A file picked in the file dialog: its header's read status, or 21530
// when it is no editable printer profile.
QsaStatus VxCheckChosenProfileFile(const char* path);
// The refusal of a file VxCheckChosenProfileFile found no editable
// printer profile: the file's name, its class and its colour space.
std::string VxNotEditableRefusal(const char* path);
// Opens the profile and fills the wizard values and the facts (20003 for
// a null path); the open or header status on failure, the values of a
// failed open untouched.
QsaStatus VxLoadEditedProfile(const QsaProfileLocation* location, TVxEditorWizardData* data,
                              VxEditedProfileFacts* facts);

// The string number of the kind text; 0 when the kind is shown as the
// class's four characters.
int32_t VxProfileKindString(int32_t deviceType, int32_t multiColor);
// "2.10" for version 2.1.0: major and minor as "%2x.%02x", leading blanks dropped.
std::string VxProfileVersionText(uint32_t version);
// The size with its unit: up to 1023 bytes as "%d %s" with string 91051;
// above, in whole kilobytes (rounded) with string 91052, so that no
// decimal point is read as a thousands separator in the user's locale.
// unitText gives a string's text.
std::string VxProfileSizeText(uint32_t size, std::string (*unitText)(int32_t id));
