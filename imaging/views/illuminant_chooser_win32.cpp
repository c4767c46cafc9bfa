/*
 * Keeps a list of illuminants in step with a private data set of their spectra. An entry holds the
 * row of its spectrum, or -1 for a separator or the extra entry, and entry index n is list number
 * n + 1. ResetList builds entries first and lists them afterwards; AddIlluminant adds an entry
 * without listing it, so its callers must list it in the same order. Importing a chart file adds
 * its spectra and leaves a shortcut in a registered folder, where the next ResetList finds it
 * again.
 */
#include "imaging/views/illuminant_chooser_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/spaces/spectral.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/main_object.h"
#include "framework/core/string_tables.h"
#include "framework/platform/directory.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/shortcuts.h"
#include "imaging/views/builtin_illuminants.h"

namespace {

// Shared by the reuse test in AddIlluminant and by SelectBySpectrum, so both agree on when two
// spectra are the same.
constexpr double kSpectrumTolerance = 0.0001;
constexpr int32_t kChartFileKind = 34;  // measurement and exchange files
constexpr char kChartSettingsKey[] = "TIlluminationChooserChart";

}  // namespace

// The list stays empty here; ResetList or SetEmissionOnly fills it. Without the selector,
// chartSelector_ stays null, which is what makes ResetList leave out the extra entry.
TIlluminationChooser::TIlluminationChooser(bool withChartSelector) {
  NewSpectra();
  if (!withChartSelector) return;
  chartSelector_ = new TSelectDstSrcFileDialog();
  TMainObj *main = TMainObj::GetMainObject();
  chartSelector_->Init(nullptr, QsaGetString(kQsaStringChartFileTitle), kChartFileKind, nullptr, QsaGetWorkFolder(),
                       kChartSettingsKey, main ? main->GetPreferences() : nullptr);
}

TIlluminationChooser::~TIlluminationChooser() {
  delete chartSelector_;
  QsaMeasDataFree(spectra_);
}

// The rows held in entries_ point into the old set, so callers run ClearEntries first. If the
// allocation fails, spectra_ is null, and AddIlluminant and SelectedEntry test for that.
QsaStatus TIlluminationChooser::NewSpectra() {
  QsaMeasDataFree(spectra_);
  spectra_ = QsaMeasDataNew(kQsaSigSpectrum, 10, 1);
  if (!spectra_) return kQsaOutOfMemory;
  return QsaMeasDataSetCount(spectra_, 0);  // rows are appended one by one
}

// Puts used slots back to their defaults, because ResetList makes a separator just by stepping
// over a slot and counts on finding spectrum -1 and no name there.
void TIlluminationChooser::ClearEntries() {
  for (int32_t n = 0; n < entryCount_; ++n) entries_[n] = TNamePatch();
  entryCount_ = 0;
  extraPosition_ = -1;
}

void TIlluminationChooser::ResetList() {
  TChooser::ResetList();
  ClearEntries();
  NewSpectra();
  AddBuiltins();
  // With eight built-ins and the extra entry, the separators take indexes 8 and 10 and the extra
  // entry index 9, so imported spectra start at index 11.
  entryCount_++;  // a separator
  if (chartSelector_) {
    extraPosition_ = entryCount_++;
    entryCount_++;  // and another
  }
  const int32_t imported = entryCount_;
  // The loop runs over a copy of the list, so a change to folders_ during an import cannot
  // invalidate the iteration.
  for (const std::string &folder : std::vector<std::string>(folders_)) ImportFolderCopy(folder.c_str());
  if (entryCount_ > imported) {
    // Sorting must come before listing, since list numbers follow entry indexes. The data set
    // needs no sorting: an entry takes its row number along when it moves.
    std::stable_sort(entries_ + imported, entries_ + entryCount_, [](const TNamePatch &a, const TNamePatch &b) {
      return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;  // unsigned byte order
    });
  } else {
    entryCount_--;  // no trailing separator
  }
  // Stopping at the first failure leaves the list a prefix of the entries, so the numbers that
  // were listed still match.
  for (int32_t n = 0; n < entryCount_; ++n)
    if (ListEntry(n) != kQsaOk) break;
  Select(1);
}

QsaStatus TIlluminationChooser::AddBuiltins() {
  for (const QsaBuiltinIlluminant &light : kQsaBuiltinIlluminants) {
    QsaStatus status = AddIlluminant(light.name, light.spectrum, nullptr);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

// The extra entry has no name of its own and takes its text from the string table; a separator is
// listed with an empty text.
QsaStatus TIlluminationChooser::ListEntry(int32_t index) {
  const TNamePatch &entry = entries_[index];
  if (index == extraPosition_) return AddItem(QsaGetString(kQsaStringOtherFile));
  return AddItem(entry.named ? entry.name.c_str() : "");
}

QsaStatus TIlluminationChooser::AddFolder(const char *folder) {
  if (!folder || int32_t(folders_.size()) >= kQsaIlluminantFolders) return kQsaOutOfMemory;
  std::string copy(folder);
  // Longer paths are cut so that they fit, with their terminating null, the fixed path buffers
  // used on import.
  if (copy.size() >= kQsaPathSize) copy.resize(kQsaPathSize - 1);
  folders_.push_back(copy);
  return kQsaOk;
}

// Turns the 1-based selection into an entry. A number within 1 .. 100 but past the last entry, a
// separator and the extra entry all give kQsaCancelled, and entry is then left unset.
QsaStatus TIlluminationChooser::SelectedEntry(const TNamePatch **entry) const {
  const int32_t selection = GetSelection();
  if (selection < 1 || selection > kQsaIlluminantEntries) return kQsaBadArgument;
  if (selection > entryCount_ || entries_[selection - 1].spectrum < 0 || !spectra_) return kQsaCancelled;
  *entry = &entries_[selection - 1];
  return kQsaOk;
}

QsaStatus TIlluminationChooser::GetSelectedSpectrumAndName(double *spectrum, char *name, size_t size) {
  const TNamePatch *entry = nullptr;
  QsaStatus status = SelectedEntry(&entry);
  if (status != kQsaOk) return status;
  // The name is read from the data set's row, not from the list text, which differs in emission
  // mode. Either output may be null to be skipped.
  if (name && size > 0) QsaMeasDataGetPatchLabel(spectra_, entry->spectrum, name, size);
  return spectrum ? QsaMeasDataGetRow(spectra_, entry->spectrum, spectrum) : kQsaOk;
}

QsaStatus TIlluminationChooser::GetSelectedSpectrum(double *spectrum) {
  return GetSelectedSpectrumAndName(spectrum, nullptr, 0);
}

QsaStatus TIlluminationChooser::GetSelectedName(char *name, size_t size) {
  return GetSelectedSpectrumAndName(nullptr, name, size);
}

// False can mean a different spectrum or a row that could not be read; status tells the two apart.
// SelectBySpectrum stops on a read failure, while AddIlluminant treats it as a difference.
bool TIlluminationChooser::RowEquals(int32_t entry, const double *spectrum, QsaStatus *status) const {
  double row[kQsaIlluminantBands];
  *status = QsaMeasDataGetRow(spectra_, entries_[entry].spectrum, row);
  return *status == kQsaOk && QsaSpectrumEqual(row, spectrum, kSpectrumTolerance) == 1;
}

QsaStatus TIlluminationChooser::SelectBySpectrum(const double *spectrum) {
  // Entries that AddIlluminant or ImportFolder added may not be listed yet, so the search ends at
  // the shorter of the two counts and cannot select a number the list lacks.
  const int32_t listed = std::min(GetCount(), entryCount_);
  for (int32_t n = 0; n < listed; ++n) {
    if (entries_[n].spectrum < 0) continue;
    QsaStatus status = kQsaOk;
    const bool equal = RowEquals(n, spectrum, &status);
    if (status != kQsaOk) return status;
    if (equal) {
      Select(n + 1);
      return kQsaOk;
    }
  }
  return kQsaOk;
}

QsaStatus TIlluminationChooser::SelectByName(const char *name) {
  const int32_t listed = std::min(GetCount(), entryCount_);
  for (int32_t n = 0; name && n < listed; ++n) {
    if (entries_[n].named && entries_[n].name == name) {
      Select(n + 1);
      break;
    }
  }
  return kQsaOk;
}

// A missing or empty keyword leaves the selection alone. The emission name is tested first because
// it replaces the whole list rather than selecting within it.
QsaStatus TIlluminationChooser::SelectFromMeasurementData(const QsaMeasData *set) {
  const char *name = QsaMeasDataGetKeyword(set, "ILLUMINATION_NAME", nullptr);
  if (!name || !*name) return kQsaOk;
  if (std::strcmp(name, kQsaEmissionName) == 0) return SetEmissionOnly();
  double spectrum[kQsaIlluminantBands];
  if (!QsaMeasDataFindInEmission(set, name, spectrum)) return SelectByName(name);
  int32_t number = 0;
  QsaStatus status = AddIlluminant(name, spectrum, &number);
  // A new entry is shown at the end of the list so that it can be selected.
  if (status == kQsaOk && number > GetCount() && number == entryCount_) status = ListEntry(number - 1);
  // Selects by spectrum rather than by name, because AddIlluminant may have stored the entry under
  // a numbered name.
  return status == kQsaOk ? SelectBySpectrum(spectrum) : status;
}

int32_t TIlluminationChooser::FindName(const std::string &name) const {
  for (int32_t n = 0; n < entryCount_; ++n)
    if (entries_[n].named && entries_[n].name == name) return n;
  return -1;
}

// The limit is checked before the search for a reusable entry, so with 100 entries even a known
// illuminant is refused.
QsaStatus TIlluminationChooser::AddIlluminant(const char *name, const double *spectrum, int32_t *out) {
  if (entryCount_ >= kQsaIlluminantEntries) return kQsaPatchCountsDiffer;
  if (!spectrum || !spectra_) return kQsaBadArgument;
  std::string candidate = name ? name : "";
  for (int32_t retry = 1;; ++retry) {
    const int32_t found = FindName(candidate);
    if (found < 0) break;
    QsaStatus status = kQsaOk;
    if (RowEquals(found, spectrum, &status)) {
      if (out) *out = found + 1;
      return kQsaOk;
    }
    char numbered[300];
    // Numbers are added to the original name, not to the last candidate: a third spectrum called
    // D50 becomes "D50 - 2", not "D50 - 1 - 1". Each candidate is compared again, so a spectrum
    // stored earlier under a numbered name is reused too.
    std::snprintf(numbered, sizeof numbered, "%s - %d", name ? name : "", retry);
    candidate = numbered;
  }
  // Rows are only ever appended, so the old count is the new row's index and rows already held by
  // entries stay valid.
  const int32_t row = QsaMeasDataGetCount(spectra_);
  QsaStatus status = QsaMeasDataGrow(spectra_, 1);
  if (status == kQsaOk) status = QsaMeasDataSetCount(spectra_, row + 1);
  if (status == kQsaOk) status = QsaMeasDataSetPatchName(spectra_, row, candidate.c_str());
  if (status == kQsaOk) status = QsaMeasDataSetRow(spectra_, row, spectrum);
  // The entry is taken even when storing failed, but with row -1, so selecting it gives no
  // spectrum. out is set in that case as well.
  entries_[entryCount_] = TNamePatch{status == kQsaOk ? row : -1, candidate, true};
  entryCount_++;
  if (out) *out = entryCount_;
  return status;
}

QsaStatus TIlluminationChooser::AddSpectraOf(const QsaMeasData *set, int32_t *firstListNumber) {
  double row[kQsaIlluminantBands];
  char label[256];
  for (int32_t n = 0; n < QsaMeasDataGetCount(set); ++n) {
    QsaStatus status = QsaMeasDataGetRow(set, n, row);
    QsaMeasDataGetPatchLabel(set, n, label, sizeof label);
    int32_t number = 0;
    if (status == kQsaOk) status = AddIlluminant(label, row, &number);
    if (status != kQsaOk) return status;
    // The first number is kept even for a reused entry, so importing known spectra still leads to
    // a selection.
    if (firstListNumber && *firstListNumber == 0) *firstListNumber = number;
  }
  return kQsaOk;
}

QsaStatus TIlluminationChooser::AddFromDataSet(const QsaMeasData *set, int32_t *added) {
  if (added) *added = 0;
  if (QsaMeasDataGetColorSpace(set) != kQsaSigSpectrum) return kQsaNoConversion;
  // The extra 1 is the separator: with 11 entries in use, 88 spectra just fit and 89 are refused
  // as a whole.
  if (QsaMeasDataGetCount(set) + entryCount_ + 1 > kQsaIlluminantEntries) return kQsaPatchCountsDiffer;
  const int32_t separator = entryCount_;
  entries_[entryCount_++] = TNamePatch();
  int32_t first = 0;
  QsaStatus status = AddSpectraOf(set, &first);
  // More than the separator was added, so the new slots are listed from the separator on. This
  // also happens when AddSpectraOf failed part way; the spectra added until then stay offered.
  if (entryCount_ > separator + 1) {
    for (int32_t n = separator; n < entryCount_; ++n) ListEntry(n);
    if (added) *added = 1;
  } else {
    // Only reused entries: the separator goes again (its slot moves up
    // when nothing else was added behind it).
    entries_[separator] = TNamePatch();
    entryCount_ = separator;
  }
  Select(first > 0 ? first : 1);
  return status;
}

// Tries the text format first. A file that loads as text but holds no emission data is rejected at
// once; only one that fails to load as text is tried as a colour exchange file. On success the
// caller owns the set.
QsaStatus TIlluminationChooser::LoadSpectra(const char *path, QsaMeasData **set, QsaStatus *textStatus) {
  *set = nullptr;
  *textStatus = kQsaOk;
  QsaStatus status = QsaMeasDataLoadText(path, kQsaSigSpectrum, true, false, set);
  if (status == kQsaOk) {
    if (QsaMeasDataIsEmission(*set)) return kQsaOk;
    QsaMeasDataFree(*set);
    *set = nullptr;
    *textStatus = kQsaNoConversion;
    return kQsaNoConversion;
  }
  return QsaMeasDataImportCXFFile(path, set);
}

QsaStatus TIlluminationChooser::ImportFile(const char *path) {
  if (!path) return kQsaBadArgument;
  QsaMeasData *set = nullptr;
  QsaStatus textStatus = kQsaOk;
  QsaStatus status = LoadSpectra(path, &set, &textStatus);
  int32_t added = 0;
  if (status == kQsaOk) status = AddFromDataSet(set, &added);
  QsaMeasDataFree(set);
  // The spectra stay offered when no folder keeps a link to the file.
  if (status == kQsaOk && added) LinkIntoFolder(path);
  if (status != kQsaOk) Select(1);
  return status;
}

// Clears the list, the entries and the spectra together, so the single entry is again number 1 and
// row 0. Its spectrum is illuminant E. The built-ins return only with ResetList.
QsaStatus TIlluminationChooser::SetEmissionOnly() {
  QsaStatus status = Clear();
  if (status != kQsaOk) return status;
  ClearEntries();
  status = NewSpectra();
  if (status == kQsaOk) status = AddIlluminant(kQsaEmissionName, QsaIlluminantESpectrum, nullptr);
  if (status == kQsaOk) status = AddItem(QsaGetString(kQsaStringEmissionEntry));
  Select(1);
  return status;
}

bool TIlluminationChooser::IsExtraEntrySelected() const {
  return extraPosition_ >= 0 && GetSelection() == extraPosition_ + 1;
}

QsaStatus TIlluminationChooser::ChooseChartFile(QsaOwnerWindow owner) {
  if (!chartSelector_) return kQsaOk;
  QsaStatus status = chartSelector_->SelectSource(owner);
  // Any dialog status other than kQsaOk is passed on and leaves the list as it was.
  if (status != kQsaOk) return status;
  char path[kQsaPathSize] = {};
  chartSelector_->GetFile(path);
  return ImportFile(path);
}

QsaStatus TIlluminationChooser::LinkIntoFolder(const char *path) {
  if (!path) return kQsaBadArgument;
  if (folders_.empty()) return kQsaCancelled;
  char target[kQsaPathSize] = {};
  std::snprintf(target, sizeof target, "%s", path);
  // Follows a shortcut first, so the new link points to the file itself and is named after it.
  if (QsaIsShortcutFile(path)) {
    QsaStatus status = QsaResolveShortcut(path, target);
    if (status != kQsaOk) return status;
  }
  const std::string *folder = &folders_.back();
  for (const std::string &candidate : folders_) {
    if (QsaFileExists(candidate.c_str())) {
      folder = &candidate;
      break;
    }
  }
  char link[kQsaPathSize] = {};
  QsaAppendPathComponent(link, folder->c_str(), QsaGetFileName(target));
  return SUCCEEDED(QsaCreateShortcut(link, target, nullptr)) ? kQsaOk : kQsaSystemError;
}

// Adds entries without listing or sorting them; ResetList does both after the last folder.
QsaStatus TIlluminationChooser::ImportFolder(const char *folder) {
  if (!folder) return kQsaBadArgument;
  QsaDirIterator *iterator = nullptr;
  if (!QsaFileExists(folder) || QsaOpenDirectory(folder, &iterator) != kQsaOk) return kQsaOk;
  char entry[kQsaPathSize], target[kQsaPathSize];
  QsaStatus status = kQsaOk;
  while (status == kQsaOk && QsaNextDirectoryEntry(iterator, entry) == kQsaOk) {
    // A shortcut that does not resolve now (an offline share, say) may
    // resolve later: it is skipped, never deleted.
    const bool shortcut = QsaIsShortcutFile(entry);
    if (shortcut && QsaResolveShortcut(entry, target) != kQsaOk) continue;
    QsaMeasData *set = nullptr;
    QsaStatus textStatus = kQsaOk;
    if (LoadSpectra(shortcut ? target : entry, &set, &textStatus) != kQsaOk) continue;
    // A file whose spectra would not all fit is skipped whole, and later, smaller files still get
    // their chance. A failure while adding ends the loop, but the directory is still closed.
    if (QsaMeasDataGetCount(set) + entryCount_ <= kQsaIlluminantEntries) status = AddSpectraOf(set, nullptr);
    QsaMeasDataFree(set);
  }
  QsaCloseDirectory(iterator);
  return status;
}

QsaStatus TIlluminationChooser::ImportFolderCopy(const char *folder) {
  if (!folder) return kQsaBadArgument;
  char copy[kQsaPathSize];
  std::snprintf(copy, sizeof copy, "%s", folder);
  return ImportFolder(copy);
}
