/*
 * Loads and saves the presets through two text files: the preset names, one per line, and the name
 * of the default. Each preset stores its own values through its Load and Save, so the list file
 * only says which ones to read. default_ borrows a pointer from presets_ and is null when no
 * preset has the chosen name; GetDefault then falls back to the first one. Add and Clear change
 * memory only.
 */
#include "monitorcontrol/precal/preset_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "framework/platform/file_system.h"
#include "monitorcontrol/precal/vxtune_folders.h"

namespace {

const char kPresetListFile[] = "PresetList";
const char kDefaultPresetFile[] = "DefaultPreset";

FILE* OpenDataFile(const char* name, const char* mode) {
  char path[kVxtunePathSize];
  return BuildDataFilePath(name, path) ? std::fopen(path, mode) : nullptr;
}

// Saves the data file whole: the old one stays until the new one is complete.
bool SaveDataFile(const char* name, const std::function<void(FILE*)>& write) {
  char path[kVxtunePathSize];
  if (!BuildDataFilePath(name, path)) return false;
  return QsaSaveFileWhole(path, [&](FILE* f) {
           write(f);
           // The writers do not check what fprintf returns, so the stream's error flag is what
           // turns a failed write into a failed save.
           return std::ferror(f) ? kQsaShortWrite : kQsaOk;
         }) == kQsaOk;
}

// The next line ending at '\r', '\n' or the end of the file; false at the end.
bool ReadLine(FILE* f, std::string* line) {
  line->clear();
  int c = std::fgetc(f);
  if (c == EOF) return false;
  // For "\r\n" the line ends at '\r' and the next call returns an empty line, which Load skips.
  for (; c != EOF && c != '\r' && c != '\n'; c = std::fgetc(f)) line->push_back(static_cast<char>(c));
  return true;
}

CCalibrationParameters* MakeBuiltIn(const char* name, double kelvin) {
  auto* preset = new CCalibrationParameters;
  preset->SetName(name);
  preset->SetGamma(2.2);
  preset->SetWhitePointKelvin(kelvin);
  preset->SetBuiltIn(true);
  return preset;
}

}  // namespace

CPresetListBase::~CPresetListBase() {
  for (CCalibrationParameters* p : presets_) delete p;
}

void CPresetList::Clear() {
  for (CCalibrationParameters* p : presets_) delete p;
  presets_.clear();
  default_ = nullptr;
}

bool CPresetList::Load() {
  if (!presets_.empty()) Clear();
  FILE* list = OpenDataFile(kPresetListFile, "r");
  if (!list) return false;
  bool allLoaded = true;
  std::string name;
  while (ReadLine(list, &name)) {
    if (name.empty()) continue;
    auto* preset = new CCalibrationParameters;
    if (preset->Load(name.c_str())) {
      presets_.push_back(preset);
    } else {
      delete preset;
      allLoaded = false;
    }
  }
  std::fclose(list);
  // One preset that fails to load makes the result false and leaves the default unread, but those
  // that did load stay in the list.
  if (!allLoaded) return false;
  return ReadDefaultName();
}

bool CPresetList::ReadDefaultName() {
  FILE* f = OpenDataFile(kDefaultPresetFile, "r");
  // Without a default file sRGB is taken, and SetDefault writes the file.
  if (!f) return SetDefault("sRGB");
  char name[kPresetNameSize + 1] = {};
  const size_t n = std::fread(name, 1, kPresetNameSize, f);
  std::fclose(f);
  if (n == 0) return false;
  // One line ending is cut off, since FindByName compares whole names. The spare zeroed byte in
  // the buffer ends the text even after a full read.
  if (name[n - 1] == '\n' || name[n - 1] == '\r') name[n - 1] = 0;
  return SetDefault(name);
}

bool CPresetList::Save() {
  return SaveDataFile(kPresetListFile, [this](FILE* list) {
    for (CCalibrationParameters* p : presets_) {
      // A name that cannot name a file stays out of the list and off the disk.
      if (!p->Save()) continue;
      std::fprintf(list, "%s\n", p->GetName());
    }
  });
}

bool CPresetList::RemoveAll(bool includingBuiltIns) {
  std::vector<CCalibrationParameters*> kept;
  for (CCalibrationParameters* p : presets_) {
    if (includingBuiltIns || !p->IsBuiltIn()) {
      p->DeleteWithFile();
    } else {
      kept.push_back(p);
    }
  }
  presets_.swap(kept);
  return Save();
}

// The list takes ownership: the preset must come from new and must not be added twice, or it would
// be deleted twice. Nothing reaches the disk until Save.
bool CPresetList::Add(CCalibrationParameters* preset) {
  presets_.push_back(preset);
  return true;
}

bool CPresetList::SetDefault(const char* name) {
  // An unknown name still goes to the file, while default_ becomes null.
  default_ = FindByName(name);
  return SaveDataFile(kDefaultPresetFile, [name](FILE* f) { std::fprintf(f, "%s\n", name ? name : ""); });
}

bool CPresetList::Remove(CCalibrationParameters* preset) {
  const auto it = std::find(presets_.begin(), presets_.end(), preset);
  if (it != presets_.end()) {
    const bool wasDefault = preset == default_;
    // Cleared before the preset is deleted so that default_ does not point at freed memory;
    // GetDefault below then picks the first preset left, in memory only.
    if (wasDefault) default_ = nullptr;
    presets_.erase(it);
    preset->DeleteWithFile();
    if (wasDefault) GetDefault();
  }
  return Save();
}

bool CPresetList::CreateDefaults() {
  Add(MakeBuiltIn("sRGB", 6500));
  Add(MakeBuiltIn("D50 Gamma 2.2", 5000));
  return Save() && SetDefault("sRGB");
}

bool CPresetList::HasExplicitTargets() {
  for (CCalibrationParameters* p : presets_) {
    if (p->HasExplicitTargets()) return true;
  }
  return false;
}

CCalibrationParameters* CPresetList::FindByName(const char* name) {
  if (!name) return nullptr;
  for (CCalibrationParameters* p : presets_) {
    if (std::strcmp(p->GetName(), name) == 0) return p;
  }
  return nullptr;
}

CCalibrationParameters* CPresetList::GetDefault() {
  if (!default_ && !presets_.empty()) default_ = presets_.front();
  return default_;
}
