#pragma once
// The multicolour ink model: an ink set of up to ten colorants with the
// paper, two light sources for metamerism checks, the CMYK separation of
// the first four channels and a total ink limit.  Its settings travel in
// measurement files as the keywords "QSAMCOPTIONS", "QSAMCCHANNEL01" ..
// "QSAMCCHANNEL10" and "QSAMCCMYKSEPARATION".
#include <cstddef>
#include <cstdint>

#include "colorlib/measure/meas_data.h"
#include "colorlib/separation/colorant.h"
#include "colorlib/separation/separation_param.h"

inline constexpr int kQsaMaxColorants = 10;

// The facts every ink set answers.
class TColorantListBaseInfos {
 public:
  virtual ~TColorantListBaseInfos() = default;
  virtual int32_t UsesCMYKSeparation() const = 0;
  virtual icColorSpaceSignature GetColorSpace() const = 0;
  virtual int32_t GetInkControl() const = 0;
  virtual int16_t GetInkCount() const = 0;
};

// The operations of an ink set.  Index arguments are colorant indexes 0..9.
class TColorantListInterface : public TColorantListBaseInfos {
 public:
  virtual void SetUsesCMYKSeparation(int32_t flag, int32_t nameInks) = 0;
  virtual double GetMinTotalInkLimit() const = 0;
  virtual double GetMaxTotalInkLimit() const = 0;
  virtual void SetInkControl(int32_t value) = 0;
  virtual bool IsNColorSpace() const = 0;
  virtual void SetSeparation(const QsaSeparationParam* param) = 0;
  virtual void GetSeparation(QsaSeparationParam* out) const = 0;
  virtual void GetSeparationName(char* text, size_t size, bool withLimits) const = 0;
  virtual void SetColorSpace(icColorSpaceSignature code) = 0;
  virtual bool IsExtendedInkSet() const = 0;
  virtual void SetLight(int index, const double* spectrum, const char* name) = 0;
  virtual QsaStatus GetLight(int index, double* spectrum, char* name, size_t size) const = 0;
  virtual bool AllInksHaveSpectra() const = 0;
  virtual int16_t GetActiveInkCount() const = 0;
  virtual QsaStatus SaveBackup() = 0;
  virtual void RestoreBackup() = 0;
  virtual void SetInkLab(int16_t index, const double* lab) = 0;
  virtual void GetInkLab(int16_t index, double* out, double step) const = 0;
  virtual void GetInkOnBlackLab(int16_t index, double* out) const = 0;
  virtual void SetInkSpectrum(int16_t index, const double* values) = 0;
  virtual QsaStatus GetInkSpectrum(int16_t index, double* out) const = 0;
  virtual void SetInkOnBlackSpectrum(int16_t index, const double* values) = 0;
  virtual bool HasInkSpectrum(int16_t index) const = 0;
  virtual void SetChannelName(int16_t index, const char* name) = 0;
  virtual void GetChannelName(int16_t index, char* text, size_t size) const = 0;
  virtual void SetInkPriority(int16_t index, double value) = 0;
  virtual double GetInkPriority(int16_t index) const = 0;
  virtual void SetIndividualInkLimit(int16_t index, double value) = 0;
  virtual double GetIndividualInkLimit(int16_t index) const = 0;
  virtual void SetInkActive(int16_t index, bool flag) = 0;
  virtual bool IsInkActive(int16_t index) const = 0;
  virtual bool IsSeparationChannel(int16_t index) const = 0;
  virtual QsaStatus ReadInkFile(int16_t index, const char* path) = 0;
  virtual int16_t GetInkPosition(int16_t index) const = 0;
  virtual QsaStatus SwapInkPositions(int16_t a, int16_t b) = 0;
  virtual int16_t FindInkByPosition(int16_t position) const = 0;
  virtual int32_t UsesCMYKSeparationAgain() const = 0;
  virtual bool HasStandardInkSet() const = 0;
  virtual int32_t IsInkSet() const = 0;
};

class TColorantList : public TColorantListInterface {
 public:
  TColorantList();
  ~TColorantList() override;
  TColorantList(const TColorantList&) = delete;
  TColorantList& operator=(const TColorantList&) = delete;

  int32_t UsesCMYKSeparation() const override { return usesCMYKSeparation_; }
  icColorSpaceSignature GetColorSpace() const override { return colorSpace_; }
  int32_t GetInkControl() const override { return inkControl_; }
  int16_t GetInkCount() const override;
  void SetUsesCMYKSeparation(int32_t flag, int32_t nameInks) override;
  double GetMinTotalInkLimit() const override;
  double GetMaxTotalInkLimit() const override;
  void SetInkControl(int32_t value) override { inkControl_ = value; }
  bool IsNColorSpace() const override;
  void SetSeparation(const QsaSeparationParam* param) override;
  void GetSeparation(QsaSeparationParam* out) const override;
  void GetSeparationName(char* text, size_t size, bool withLimits) const override;
  void SetColorSpace(icColorSpaceSignature code) override;
  bool IsExtendedInkSet() const override;
  void SetLight(int index, const double* spectrum, const char* name) override;
  QsaStatus GetLight(int index, double* spectrum, char* name, size_t size) const override;
  bool AllInksHaveSpectra() const override;
  int16_t GetActiveInkCount() const override;
  QsaStatus SaveBackup() override;
  void RestoreBackup() override;
  void SetInkLab(int16_t index, const double* lab) override;
  void GetInkLab(int16_t index, double* out, double step) const override;
  void GetInkOnBlackLab(int16_t index, double* out) const override;
  void SetInkSpectrum(int16_t index, const double* values) override;
  QsaStatus GetInkSpectrum(int16_t index, double* out) const override;
  void SetInkOnBlackSpectrum(int16_t index, const double* values) override;
  bool HasInkSpectrum(int16_t index) const override;
  void SetChannelName(int16_t index, const char* name) override;
  void GetChannelName(int16_t index, char* text, size_t size) const override;
  void SetInkPriority(int16_t index, double value) override;
  double GetInkPriority(int16_t index) const override;
  void SetIndividualInkLimit(int16_t index, double value) override;
  double GetIndividualInkLimit(int16_t index) const override;
  void SetInkActive(int16_t index, bool flag) override;
  bool IsInkActive(int16_t index) const override;
  bool IsSeparationChannel(int16_t index) const override;
  QsaStatus ReadInkFile(int16_t index, const char* path) override;
  int16_t GetInkPosition(int16_t index) const override;
  QsaStatus SwapInkPositions(int16_t a, int16_t b) override;
  int16_t FindInkByPosition(int16_t position) const override;
  int32_t UsesCMYKSeparationAgain() const override { return UsesCMYKSeparation(); }
  bool HasStandardInkSet() const override;
  int32_t IsInkSet() const override { return 1; }

  // Total ink limit 600, no CMYK separation flag, ink control 0,
  // predefined separation 4, every colorant reset, paper "ShinyWhite",
  // lights "D50" and "TL84".
  void Reset();
  // The stored total ink limit held within GetMin/GetMaxTotalInkLimit
  // (the upper bound wins).
  double GetTotalInkLimit() const;
  double GetTotalInkLimitSetting() const { return totalInkLimit_; }
  const QsaSeparationParam* Separation() const { return separation_; }
  const spectralPaper& Paper() const { return paper_; }
  spectralPaper& Paper() { return paper_; }
  // Light source 0 or 1 of the metamerism checks (index held to 0..1).
  const spectralInk& Light(int index) const;
  const TColorant& Colorant(int16_t index) const { return colorants_[Index(index)]; }

  // The ink set described by a measurement data set and its keywords;
  // 20704 for a colour space that cannot carry an ink set.
  QsaStatus SetFromMeasData(const QsaMeasData* ds);
  // A new 'Lab ' data set: the active inks in index order and the paper;
  // null when out of memory.
  QsaMeasData* GetInkDataSet() const;
  void CopyFrom(const TColorantList& other);
  // CopyFrom(source), returning source, so that several lists can be
  // loaded from one source in a single expression.
  const TColorantList& AssignFrom(const TColorantList& source);
  // Colorant i, null outside 0..kQsaMaxColorants - 1.
  TColorant* GetColorant(int16_t i);
  // Stores the total ink limit as given (GetTotalInkLimit bounds it).
  void SetTotalInkLimitValue(double limit) { totalInkLimit_ = limit; }
  // The order position of colorant i is order[i] for the first
  // GetInkCount() colorants and i for the others.
  void SetInkSequence(const int16_t* order);
  // out[i] := the order position of colorant i, i < GetInkCount().
  void GetInkSequence(int16_t* out) const;
  // One 32-byte name per enabled colorant in channel order: its ink name
  // cut to 31 bytes, or "Channel n" (n = index + 1) without one.  Returns
  // the number of names.
  int16_t GetChannelNames(char (*out)[32]) const;
  // For every enabled colorant in channel order its rank among the
  // enabled colorants in print order; count := number of enabled
  // colorants.
  void BuildColorantOrder(int16_t* out, int16_t* count) const;
  // The settings texts of the keywords "QSAMCOPTIONS" and
  // "QSAMCCMYKSEPARATION" (null: no separation keyword).
  void ReadOptions(const char* text);
  void ReadCMYKSeparation(const char* text);
  // Light index (0 or 1) from a settings sub-tree.
  void ReadLights(int index, const QsaPropertyTree* tree);

 private:
  static int16_t Index(int16_t index);
  // Names colorants from first on after the built-in inks.
  void NameInks(int first, std::initializer_list<const char*> names);
  void NameProcessInks();

  TColorant colorants_[kQsaMaxColorants];
  spectralPaper paper_;
  double totalInkLimit_;
  int32_t usesCMYKSeparation_;
  QsaSeparationParam* separation_;
  int32_t inkControl_;
  icColorSpaceSignature colorSpace_;
  spectralInk lights_[2];
  TColorantList* backup_;
};

// ds has "QSAMCOPTIONS" and a space other than 'RGB ', 'spkt' and the
// device-independent ones.
bool QsaMeasDataHasInkOptions(const QsaMeasData* ds);
// The ink colours of such a data set as a new 'Lab ' data set; null
// otherwise.
QsaMeasData* QsaMeasDataFromColorantList(const QsaMeasData* ds);
// A CXF file through the outside component (21524 without it), any
// other file as an ink recipe text.
QsaStatus QsaReadInkFile(const char* path, TColorant* colorant);
// The ink spectrum and on-black spectrum of a recipe text; 20201 when it
// cannot be opened, 20003 unless both spectra were found.
QsaStatus QsaReadInkRecipe(const char* path, TColorant* colorant);
