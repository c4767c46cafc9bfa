#pragma once
// The combo box from which the user picks the light source under which
// reflectance measurements are evaluated: eight built-in illuminants, the
// spectra found in the measurement files of registered folders, an entry
// that imports a further chart file, or the single emission entry for
// display measurements.  Each entry stands for a 36-band spectrum, one
// row of a private spectral data set.  Windows tree only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "framework/dialogs/controls_win32.h"
#include "framework/platform/file_selection.h"

// The texts of the chooser in the string tables.
enum : int32_t {
  kQsaStringOtherFile = 14613,     // the entry that opens a file dialog
  kQsaStringEmissionEntry = 4004,  // the single entry of emission mode
  kQsaStringChartFileTitle = 903006,
};
constexpr int32_t kQsaIlluminantEntries = 100;
constexpr int32_t kQsaIlluminantFolders = 100;

class TIlluminationChooser : public TChooser {
 public:
  // One entry: the row of its spectrum (-1: a separator or the extra
  // entry) and its name.
  struct TNamePatch {
    int32_t spectrum = -1;
    std::string name;
    bool named = false;
  };

  // With the flag the chooser offers the extra entry and its file dialog.
  explicit TIlluminationChooser(bool withChartSelector);
  ~TIlluminationChooser() override;

  // Rebuilds entries and list from scratch: built-ins, a separator, the
  // extra entry and a separator, then the spectra of every registered
  // folder sorted by name; entry 1 selected.
  void ResetList() override;
  // 21002 for null or when 100 folders are registered.
  virtual QsaStatus AddFolder(const char *folder);
  // The selected entry's spectrum (36 values) and name: 20003 when the
  // selection lies outside 1 .. 100, 20002 when the entry has no spectrum.
  virtual QsaStatus GetSelectedSpectrumAndName(double *spectrum, char *name, size_t size);
  virtual QsaStatus GetSelectedSpectrum(double *spectrum);
  virtual QsaStatus GetSelectedName(char *name, size_t size);
  // Selects the first listed entry whose spectrum matches within 0.0001;
  // nothing changes when none does.
  virtual QsaStatus SelectBySpectrum(const double *spectrum);
  // Selects the first listed entry of exactly that name; always 0.
  virtual QsaStatus SelectByName(const char *name);
  // Honours the data set's "ILLUMINATION_NAME": "Emission" switches to
  // emission mode, a spectrum of that name in the set's emission data is
  // added and selected, else the entry of that name is selected.
  virtual QsaStatus SelectFromMeasurementData(const QsaMeasData *set);
  // Adds an entry (not to the list).  An entry of that name and spectrum
  // is reused; another spectrum under a used name becomes "name - k".
  // out (may be null) gets the entry's list number.  20719 when 100
  // entries are used.
  virtual QsaStatus AddIlluminant(const char *name, const double *spectrum, int32_t *out);
  // Adds the set's spectra behind a separator, lists and selects them.
  // 20704 for a set that is not spectral, 20719 when they do not fit.
  virtual QsaStatus AddFromDataSet(const QsaMeasData *set, int32_t *added);
  // Adds the spectra of an emission measurement file or a colour exchange
  // file and keeps a shortcut to it in the first registered folder.
  // 20003 for null, 20704 for a measurement file that is not an emission
  // measurement; entry 1 is selected on any failure.
  virtual QsaStatus ImportFile(const char *path);
  // Only the emission entry, read from a fresh set.
  virtual QsaStatus SetEmissionOnly();
  virtual bool IsExtraEntrySelected() const;
  // The chart file dialog, then ImportFile; 0 without the extra entry.
  virtual QsaStatus ChooseChartFile(QsaOwnerWindow owner);
  // A shortcut to the file in the first registered folder that exists
  // (the last when none does).  20003 for null, 20002 without folders.
  virtual QsaStatus LinkIntoFolder(const char *path);
  // Adds the spectra of every emission measurement and colour exchange
  // file of the folder; shortcuts are followed, broken ones left alone.
  // 20003 for null, 0 for a folder that cannot be opened.
  virtual QsaStatus ImportFolder(const char *folder);
  virtual QsaStatus ImportFolderCopy(const char *folder);

  int32_t GetEntryCount() const { return entryCount_; }
  const TNamePatch &GetEntry(int32_t index) const { return entries_[index]; }

 private:
  QsaStatus NewSpectra();
  void ClearEntries();
  // The entry of the selected list entry; its status.
  QsaStatus SelectedEntry(const TNamePatch **entry) const;
  int32_t FindName(const std::string &name) const;
  bool RowEquals(int32_t entry, const double *spectrum, QsaStatus *status) const;
  QsaStatus AddBuiltins();
  QsaStatus ListEntry(int32_t index);
  // Reads an emission measurement or colour exchange file; textStatus
  // receives 20704 for a measurement file that is not an emission one.
  QsaStatus LoadSpectra(const char *path, QsaMeasData **set, QsaStatus *textStatus);
  QsaStatus AddSpectraOf(const QsaMeasData *set, int32_t *firstListNumber);

  QsaMeasData *spectra_ = nullptr;
  int32_t entryCount_ = 0;
  TNamePatch entries_[kQsaIlluminantEntries];
  int32_t extraPosition_ = -1;
  std::vector<std::string> folders_;
  TSelectDstSrcFileDialog *chartSelector_ = nullptr;
};
