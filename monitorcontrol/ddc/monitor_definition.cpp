// The monitor's definition file and alias list.
#include <cstdio>
#include <cstring>
#include <vector>

#include "monitorcontrol/ddc/vesa_monitor.h"
#include "monitorcontrol/precal/vxtune_folders.h"

namespace {

// Room for one element's text. The element loops below end only on kElementMissing; a result that
// is neither that nor kElementFound makes them pass over that element and go on from the cursor.
constexpr size_t kElementBufferSize = 4096;
// Places in the colorimetry's limits array: 0 to 2 hold the highest red, green and blue gains, 3
// to 5 the highest biases, then the gain limit and the bias limit.
constexpr int kGainLimit = 6;
constexpr int kBiasLimit = 7;
const char kAliasFile[] = "Aliases.txt";

// The result is empty both when the file can't be opened and when it has no bytes; the callers
// treat the two alike, as no definition.
std::vector<char> ReadWholeFile(const char* path) {
  std::vector<char> bytes;
  FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return bytes;
}

// The view points into the buffer and leaves out the closing null. It holds good only until the
// next FindElement call writes over the same buffer, so each loop makes a new one per element.
DefinitionText TextOf(const char* buffer) { return DefinitionText{buffer, buffer + std::strlen(buffer)}; }

// name = value: the name without trailing blanks and tabs, the value after
// one blank or tab.
void SplitAliasLine(const std::string& line, std::string* name, std::string* alias) {
  // The split is at the first equals sign, so the alias may contain others. A line without one
  // leaves both strings empty, and LoadAliases then skips it.
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  *name = line.substr(0, equals);
  while (!name->empty() && (name->back() == ' ' || name->back() == '\t')) name->pop_back();
  size_t from = equals + 1;
  // Just one blank or tab is dropped: "A =  B", with two blanks after the sign, gives the name "A"
  // and an alias that still starts with a blank.
  if (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
  *alias = line.substr(from);
}

// Chromaticities sum to 1, so z follows from the other two: x 0.64 and y 0.33 give z 0.03.
void SetXy(YxyMeasurement* m, float x, float y) {
  m->x = x;
  m->y = y;
  m->z = 1 - x - y;
}

}  // namespace

// The built-in pair goes in before the folder is looked up, so it is there even when the folder or
// the alias file can't be found.
void CVesaMonitorBase::LoadAliases() {
  AddAlias("NSZ2107U", "DP2060U");
  char folder[kVxtunePathSize];
  if (!GetCalibrationResourcesFolder(folder)) return;
  FILE* f = std::fopen((std::string(folder) + kAliasFile).c_str(), "rb");
  if (!f) return;
  std::string line;
  for (int c = std::fgetc(f); c != EOF && c != 0xFF; c = std::fgetc(f)) {
    // Either break character ends a line. With CR LF endings the CR completes the entry, and the
    // LF then completes an empty line, whose empty name keeps it out of the list.
    if (c != '\n' && c != '\r') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    std::string name, alias;
    SplitAliasLine(line, &name, &alias);
    if (!name.empty()) AddAlias(name.c_str(), alias.c_str());
    line.clear();
  }
  std::fclose(f);
}

// The first pair with this exact name wins. The pointer leads into aliases_, so it must not be
// kept across a change to that list.
const char* CVesaMonitorBase::FindAlias(const char* name) const {
  for (const auto& pair : aliases_) {
    if (pair.first == name) return pair.second.c_str();
  }
  return nullptr;
}

// The buffer is both output and input: GetModelName fills it, then an alias, if there is one,
// replaces it. It must hold 64 bytes. An alias is not looked up again, so chains of aliases are
// not followed.
bool CVesaMonitorBase::ApplyAlias(char* name) {
  if (!GetModelName(name) || !*name) return false;
  if (const char* alias = FindAlias(name)) {
    std::strncpy(name, alias, 63);
    // strncpy writes no null when the alias has 63 characters or more, so the end is set by hand.
    name[63] = 0;
  }
  return true;
}

// The name is the model after aliasing plus two hexadecimal codes of at least four digits:
// manufacturer 0x1234 and product 0x00AB end it in "_123400AB.xml". Two models with the same alias
// still get separate files if their codes differ.
bool CVesaMonitorBase::BuildDefinitionFileName(char* buffer, size_t size) {
  char model[64] = {};
  char folder[kVxtunePathSize] = {};
  if (!ApplyAlias(model)) return false;
  GetCalibrationResourcesFolder(folder);
  const int n = std::snprintf(buffer, size, "%s%s_%04X%04X.xml", folder, model, edidInfo_.manufacturer,
                              edidInfo_.productCode);
  // snprintf returns the length it needed, not what it wrote, so a value equal to size already
  // means a cut name. Such a name is refused rather than opened.
  return n > 0 && static_cast<size_t>(n) < size;
}

std::vector<char> CVesaMonitorBase::ReadDefinitionFile() {
  // The extra 128 bytes cover the rest of the name: up to 63 characters of model, an underscore,
  // eight digits and ".xml" make 76.
  char path[kVxtunePathSize + 128];
  if (!BuildDefinitionFileName(path, sizeof path)) return {};
  return ReadWholeFile(path);
}

// False means that there was no file or nothing in it, and no setting has been changed. The text
// handed on points into the local bytes, which are gone on return, so the readers must copy what
// they keep.
bool CVesaMonitorBase::LoadDefinitionFile() {
  std::vector<char> bytes = ReadDefinitionFile();
  if (bytes.empty()) return false;
  ApplyDefinition(DefinitionText{bytes.data(), bytes.data() + bytes.size()});
  return true;
}

// Reads the file again but applies only the parts that reach the controller, and the texts read
// along with them. Limits, presets and the profile flag stay as they are, and the values go to the
// controller the connection holds at this moment.
bool CVesaMonitorBase::ApplyDefinitionTables() {
  std::vector<char> bytes = ReadDefinitionFile();
  if (bytes.empty()) return false;
  const DefinitionText text{bytes.data(), bytes.data() + bytes.size()};
  ReadControllerTables(text);
  ReadDefinitionTexts(text);
  return true;
}

// The order matters for the limits: ReadMaxGains writes the gains first, and ApplyPresetLimits may
// then replace them from the presets, which ReadColorPresets must have filled by that time.
void CVesaMonitorBase::ApplyDefinition(const DefinitionText& text) {
  ReadChromaticities(text);
  ReadMaxGains(text);
  ReadPlainKeys(text);
  ReadVcpElements(text);
  ReadExtendedControls(text);
  ReadControllerTables(text);
  ReadDefinitionTexts(text);
  ReadColorPresets(text);
  if (GetColorPreset() != -1) ApplyPresetLimits(text);
  MonitorColorimetry* c = Colorimetry();
  // A bias limit of zero clears the three highest biases too. This comes last so that it also
  // overrides a ForceBiasMax value set by ApplyPresetLimits.
  if (c->limits[kBiasLimit] == 0) c->limits[3] = c->limits[4] = c->limits[5] = 0;
  xmlProfileEnabled_ = true;
}

// Collects the four colours in local arrays and copies them only when all have been seen, so an
// incomplete set leaves the colorimetry untouched. If a colour occurs twice, the later element
// counts.
void CVesaMonitorBase::ReadChromaticities(const DefinitionText& text) {
  static const char* const kColors[] = {"Red", "Green", "Blue", "White"};
  float xy[4][2] = {};
  bool seen[4] = {};
  char element[kElementBufferSize];
  const char* cursor = nullptr;
  for (int found; (found = FindElement(text, &cursor, "Chromaticity", element, sizeof element)) != kElementMissing;) {
    if (found != kElementFound) continue;
    const DefinitionText inner = TextOf(element);
    char color[64] = {};
    if (GetText(inner, nullptr, "Color", color, sizeof color) != kElementFound) continue;
    for (int i = 0; i < 4; ++i) {
      if (std::strcmp(color, kColors[i]) != 0) continue;
      GetFloat(inner, nullptr, "x", &xy[i][0]);
      GetFloat(inner, nullptr, "y", &xy[i][1]);
      seen[i] = true;
    }
  }
  if (!(seen[0] && seen[1] && seen[2] && seen[3])) return;
  MonitorColorimetry* c = Colorimetry();
  SetXy(&c->red, xy[0][0], xy[0][1]);
  SetXy(&c->green, xy[1][0], xy[1][1]);
  SetXy(&c->blue, xy[2][0], xy[2][1]);
  SetXy(&c->white, xy[3][0], xy[3][1]);
}

// The three keys count only together; if one is missing, none is used. Gains marked as held in the
// record take precedence over the file.
void CVesaMonitorBase::ReadMaxGains(const DefinitionText& text) {
  int gains[3] = {};
  const bool all = GetInt(text, nullptr, "MaxGainRed", &gains[0]) == kElementFound &&
                   GetInt(text, nullptr, "MaxGainGreen", &gains[1]) == kElementFound &&
                   GetInt(text, nullptr, "MaxGainBlue", &gains[2]) == kElementFound;
  if (!all || record_->savedGainsHeld) return;
  for (int i = 0; i < 3; ++i) Colorimetry()->limits[i] = static_cast<int16_t>(gains[i]);
}

void CVesaMonitorBase::ReadPlainKeys(const DefinitionText& text) {
  float point = 0;
  // The value passes through a local variable, so the monitor's own setting changes only when the
  // key was found.
  if (GetFloat(text, nullptr, "DefaultBlackPoint", &point) == kElementFound) defaultBlackPoint_ = point;
  if (GetFloat(text, nullptr, "DefaultWhitePoint", &point) == kElementFound) defaultWhitePoint_ = point;
  int value = 0;
  if (GetInt(text, nullptr, "BiasesReversed", &value) == kElementFound) record_->biasesReversed = value != 0;
  GetInt(text, nullptr, "IncorrectVCPReporting", &value);
  if (GetInt(text, nullptr, "Technology", &value) == kElementFound) record_->technology = value;
  value = 0;
  // Only the value 1 permits DDC and any other number forbids it, while a missing key leaves the
  // permission as it was.
  if (GetInt(text, nullptr, "VxtuneSupport", &value) == kElementFound) ddcPermitted_ = value == 1;
  // The default is set anew on each load, so a value from an earlier definition does not linger
  // when this one has no ForceDarkGreyPoint.
  darkGreyPoint_ = 60;
  GetInt(text, nullptr, "ForceDarkGreyPoint", &darkGreyPoint_);
  value = 0;
  // Unlike VxtuneSupport, a missing key here switches the feature off.
  desaturation_ = GetInt(text, nullptr, "EnableDesaturation", &value) == kElementFound && value == 1;
  // The table holds addresses inside the current record, so it is built on each call and must not
  // be made static.
  struct Flag {
    const char* key;
    uint8_t* target;
  } const flags[] = {{"CanManuallyAdjustBrightness", &record_->manualBrightness},
                     {"CanManuallyAdjustContrast", &record_->manualContrast},
                     {"CanManuallyAdjustColorTemp", &record_->manualColorTemp},
                     {"CanManuallyAdjustGains", &record_->manualGains}};
  for (const Flag& flag : flags) {
    value = 0;
    if (GetInt(text, nullptr, flag.key, &value) == kElementFound) *flag.target = value == 1;
  }
  GetInt(text, nullptr, "MDFDefinitionVersion", &record_->mdfDefinitionVersion);
  GetInt(text, nullptr, "MDFFileVersion", &record_->mdfFileVersion);
  GetInt(text, nullptr, "PrologueType", &prologueType_);
  GetInt(text, nullptr, "EpilogueType", &epilogueType_);
}

// Elements can only add controls: a known code is marked present, and nothing here clears a mark.
// Codes for which FindVcpIndex gives a negative index are ignored.
void CVesaMonitorBase::ReadVcpElements(const DefinitionText& text) {
  char element[kElementBufferSize];
  const char* cursor = nullptr;
  for (int found; (found = FindElement(text, &cursor, "VCP", element, sizeof element)) != kElementMissing;) {
    int code = -1;
    if (found != kElementFound || GetInt(TextOf(element), nullptr, "code", &code) != kElementFound) continue;
    const int index = FindVcpIndex(code);
    if (index >= 0) record_->controls[index].present = 1;
  }
}

void CVesaMonitorBase::ReadExtendedControls(const DefinitionText& text) {
  char element[kElementBufferSize];
  const char* cursor = nullptr;
  for (int found; (found = FindElement(text, &cursor, "VCPEx", element, sizeof element)) != kElementMissing;) {
    // Once the list is full, the remaining elements are still stepped over, since only the end of
    // the text stops the loop, but they are dropped.
    if (found != kElementFound || extended_.size() >= kMaxExtendedControls) continue;
    const DefinitionText inner = TextOf(element);
    // Starting from zero gives a missing name, code or type a defined value, as the results of the
    // three reads are not checked.
    ExtendedVcpControl control{};
    int code = 0;
    GetText(inner, nullptr, "stringName", control.name, sizeof control.name);
    GetInt(inner, nullptr, "code", &code);
    GetInt(inner, nullptr, "VCPExControlType", &control.controlType);
    control.code = static_cast<int16_t>(code);
    extended_.push_back(control);
  }
}

// Both kinds of element are a pair of integers, so one loop serves them and the table supplies the
// element name, the two keys and the setter to use.
void CVesaMonitorBase::ReadControllerTables(const DefinitionText& text) {
  struct Table {
    const char* element;
    const char* first;
    const char* second;
    bool offsets;
  } const tables[] = {{"DDCCommandOffset", "cmd", "offset", true}, {"DDCMapping", "old", "new", false}};
  CMonitorController* controller = connection_.controller;
  char element[kElementBufferSize];
  for (const Table& table : tables) {
    // The search starts from the top for each table, so the two kinds may stand in any order in
    // the file.
    const char* cursor = nullptr;
    for (int found; (found = FindElement(text, &cursor, table.element, element, sizeof element)) != kElementMissing;) {
      int first = 0, second = 0;
      const DefinitionText inner = TextOf(element);
      // Half a pair is of no use to the controller, so an element lacking either number is passed
      // over.
      if (found != kElementFound || GetInt(inner, nullptr, table.first, &first) != kElementFound ||
          GetInt(inner, nullptr, table.second, &second) != kElementFound) {
        continue;
      }
      if (table.offsets) {
        // The offset is signed: cmd 22 with offset -5 becomes SetValueOffset(22, -5).
        controller->SetValueOffset(first, static_cast<int16_t>(second));
      } else {
        controller->SetCodeMapping(first, second);
      }
    }
  }
}

// The LUT depth and channel count are kept twice, in the record and in the controller. Both copies
// are set together, and only when the key is present.
void CVesaMonitorBase::ReadDefinitionTexts(const DefinitionText& text) {
  GetText(text, nullptr, "MDFSource", record_->mdfSource, sizeof record_->mdfSource);
  GetText(text, nullptr, "DisplayableName", record_->displayableName, sizeof record_->displayableName);
  if (GetInt(text, nullptr, "InternalLUTDepth", &record_->internalLutDepth) == kElementFound) {
    connection_.controller->SetLutDepth(record_->internalLutDepth);
  }
  if (GetInt(text, nullptr, "InternalLUTChannels", &record_->internalLutChannels) == kElementFound) {
    connection_.controller->SetLutChannels(record_->internalLutChannels);
  }
}

// Each preset is a 4 by 4 table, stored at 4 * channel + kind. "LimitGainBlue" is channel 2, kind
// 2, so it goes to 10. The order of both name lists must agree with the kPreset constants that
// ApplyPresetLimits uses as indexes.
void CVesaMonitorBase::ReadColorPresets(const DefinitionText& text) {
  static const char* const kChannels[] = {"Red", "Green", "Blue", "All"};
  static const char* const kKinds[] = {"MaxGain", "MaxBias", "LimitGain", "LimitBias"};
  char element[kElementBufferSize];
  const char* cursor = nullptr;
  presetCount_ = 0;
  // The count is tested before the search, so a full array ends the loop and the index below stays
  // in range.
  for (int found; presetCount_ < kMaxColorPresets &&
                  (found = FindElement(text, &cursor, "ColorPreset", element, sizeof element)) != kElementMissing;) {
    if (found != kElementFound) continue;
    const DefinitionText inner = TextOf(element);
    ColorPresetRecord& preset = presets_[presetCount_++];
    // The slot may hold a preset from an earlier load; clearing it makes keys absent from this
    // element read as 0.
    preset = ColorPresetRecord{};
    GetShort(inner, nullptr, "code", &preset.code);
    for (int channel = 0; channel < 4; ++channel) {
      for (int kind = 0; kind < 4; ++kind) {
        const std::string key = std::string(kKinds[kind]) + kChannels[channel];
        GetShort(inner, nullptr, key.c_str(), &preset.values[4 * channel + kind]);
      }
    }
  }
  if (presetCount_ == 0) return;
  // Without a ColorPresetPreference the first preset in the file is chosen.
  int preference = presets_[0].code;
  GetInt(text, nullptr, "ColorPresetPreference", &preference);
  SetColorPreset(static_cast<int16_t>(preference));
}

// Takes the highest value of each limit over all presets, so that no preset is cut short. The
// first preset assigns without comparing, which discards older limits: red gains of 100, 80 and
// 120 give 120. Gains and biases held in the record are left out of this separately.
void CVesaMonitorBase::ApplyPresetLimits(const DefinitionText& text) {
  MonitorColorimetry* c = Colorimetry();
  const bool gains = !record_->savedGainsHeld;
  const bool biases = !record_->savedBiasesHeld;
  for (int p = 0; p < presetCount_; ++p) {
    const int16_t* v = presets_[p].values;
    for (int channel = 0; channel < 3; ++channel) {
      if (gains && (p == 0 || v[4 * channel + kPresetMaxGain] > c->limits[channel])) {
        c->limits[channel] = v[4 * channel + kPresetMaxGain];
      }
      if (biases && (p == 0 || v[4 * channel + kPresetMaxBias] > c->limits[3 + channel])) {
        c->limits[3 + channel] = v[4 * channel + kPresetMaxBias];
      }
    }
    // The limits common to all channels are in the fourth row, where ReadColorPresets put
    // LimitGainAll and LimitBiasAll.
    const int16_t gainLimit = v[4 * kPresetChannelAll + kPresetLimitGain];
    const int16_t biasLimit = v[4 * kPresetChannelAll + kPresetLimitBias];
    if (gains && (p == 0 || gainLimit > c->limits[kGainLimit])) c->limits[kGainLimit] = gainLimit;
    if (biases && (p == 0 || biasLimit > c->limits[kBiasLimit])) c->limits[kBiasLimit] = biasLimit;
  }
  // This may replace the gain limit, so it has to come before the percentage that is taken from
  // it.
  ApplyGainLimitPreset(text);
  int percent = 0;
  // A percentage outside 1 to 100 is ignored. The division drops the fraction: 75 percent of a
  // gain limit of 255 is 19125 / 100, so 191.
  if (GetInt(text, nullptr, "ForceGainsMaxPercent", &percent) == kElementFound && percent >= 1 && percent <= 100 &&
      gains) {
    c->limits[0] = c->limits[1] = c->limits[2] = static_cast<int16_t>(percent * c->limits[kGainLimit] / 100);
  }
  int forceBias = 0;
  if (GetInt(text, nullptr, "ForceBiasMax", &forceBias) == kElementFound && biases) {
    c->limits[3] = c->limits[4] = c->limits[5] = static_cast<int16_t>(forceBias);
  }
}

// Gets the gain limit from the monitor itself: it selects the preset named in the file, then asks
// three controls for their maximum and keeps the largest. Maxima of 255, 255 and 200 give 255. The
// preset must be set before the maxima are read.
void CVesaMonitorBase::ApplyGainLimitPreset(const DefinitionText& text) {
  MonitorColorimetry* c = Colorimetry();
  int preset = 0;
  if (GetInt(text, nullptr, "GainLimitPreset", &preset) != kElementFound) return;
  SetVcpValue(0x14, static_cast<int16_t>(preset));
  int16_t largest = 0;
  for (int code : {0x16, 0x18, 0x1A}) {
    // Both are reset for each code, so a read that fills in nothing counts as 0 instead of
    // repeating the previous maximum.
    int16_t value = 0, maximum = 0;
    GetVcpValue(code, &value, &maximum);
    if (maximum > largest) largest = maximum;
  }
  c->limits[kGainLimit] = largest;
}
