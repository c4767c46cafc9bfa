/*
 * Holds an ink set: ten colorant slots, of which the colour space decides how many count, plus
 * paper, two lights, a CMYK separation and a total ink limit. Choosing a colour space resets the
 * set and loads built-in inks. A measurement data set can fill it instead from its keywords:
 * options first, then separation, then channels, because the earlier steps may reset colorants
 * that the later ones describe. Ink limits are worked out on request from the separation, the
 * active inks and the stored limit. The set can be turned into a Lab data set or copied into
 * another list, which is also how the backup works.
 */
#include "colorlib/separation/colorant_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "colorlib/separation/ink_table.h"
#include "colorlib/spaces/tristimulus.h"
#include "framework/core/property_text.h"

namespace {

constexpr size_t kOptionsTextLength = 4999;
constexpr size_t kSeparationTextLength = 1999;
// Reset installs predefined separation 4, while a separation keyword is read on top of predefined
// 0 and not on top of the current separation.
constexpr int kDefaultSeparation = 4;
constexpr int kKeywordSeparation = 0;
constexpr double kDefaultTotalInkLimit = 600;

const char* const kProcessInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
const char* const kHexachromeInks[] = {"Hexachrome Cyan",   "Hexachrome Magenta", "Hexachrome Yellow",
                                       "Hexachrome Black",  "Hexachrome Orange",  "Hexachrome Green"};

// Codes have four characters and a trailing blank counts, so "C*R " and "C*RB" are different
// spaces.
bool IsOneOf(icColorSpaceSignature space, std::initializer_list<const char*> codes) {
  for (const char* code : codes)
    if (space == QsaStringToSignature(code)) return true;
  return false;
}

void CopyCut(const char* text, char* out, size_t size) {
  if (!out || size == 0) return;
  std::snprintf(out, size, "%s", text);
}

}  // namespace

TColorantList::TColorantList()
    : totalInkLimit_(kDefaultTotalInkLimit),
      usesCMYKSeparation_(0),
      separation_(nullptr),
      inkControl_(0),
      colorSpace_(0x7FFFFFFF),
      backup_(nullptr) {
  for (TColorant& colorant : colorants_) colorant.SetOwner(this);
  // Reset frees separation_ before making a new one, so the pointer has to be null before this
  // first call.
  Reset();
}

TColorantList::~TColorantList() {
  QsaSeparationParamFree(separation_);
  delete backup_;
}

// Out-of-range indexes are moved to the nearest slot, not rejected: 12 acts on colorant 9 and -1
// on colorant 0. GetColorant returns null for them instead.
int16_t TColorantList::Index(int16_t index) { return std::clamp<int16_t>(index, 0, kQsaMaxColorants - 1); }

// Leaves colorSpace_ and backup_ as they are, so the ink count does not change here.
void TColorantList::Reset() {
  totalInkLimit_ = kDefaultTotalInkLimit;
  SetUsesCMYKSeparation(0, 1);
  inkControl_ = 0;
  QsaSeparationParamFree(separation_);
  separation_ = QsaSeparationParamNew();
  QsaSeparationParamSetPredefined(separation_, kDefaultSeparation);
  for (int16_t i = 0; i < kQsaMaxColorants; ++i) {
    // The index comes first because the colorant's Reset takes its position from it, which gives
    // the order 0, 1, 2 and so on.
    colorants_[i].SetChannelIndex(i);
    colorants_[i].Reset();
  }
  paper_.Clear();
  const QsaBuiltinInk& white = QsaFindBuiltinInk("ShinyWhite");
  paper_.SetPaperSpectrum(white.spectrum);
  paper_.SetPaperName(white.name);
  SetLight(0, QsaIlluminantD50Spectrum, "D50");
  SetLight(1, QsaLightTL84Spectrum, "TL84");
}

int16_t TColorantList::GetInkCount() const {
  int16_t count;
  if (IsOneOf(colorSpace_, {"C*B ", "C*G ", "C*R "}))
    count = 5;
  else if (IsOneOf(colorSpace_, {"C*GB", "C*RB", "C*RG", "Hexa"}))
    count = 6;
  else if (IsOneOf(colorSpace_, {"C*R*"}))
    count = 7;
  else
    count = QsaColorSpaceChannels(colorSpace_);
  // The bound keeps loops over the ink count inside colorants_, whatever channel count the colour
  // space reports.
  return std::clamp<int16_t>(count, 0, kQsaMaxColorants);
}

// Each name is looked up among the built-in inks, and both the name and the spectrum of the entry
// found are stored. Names that would go past the last slot are dropped.
void TColorantList::NameInks(int first, std::initializer_list<const char*> names) {
  int i = first;
  for (const char* name : names) {
    if (i >= kQsaMaxColorants) break;
    const QsaBuiltinInk& ink = QsaFindBuiltinInk(name);
    colorants_[i].SetInkName(ink.name);
    colorants_[i].SetInkSpectrum(ink.spectrum);
    ++i;
  }
}

void TColorantList::NameProcessInks() {
  NameInks(0, {kProcessInks[0], kProcessInks[1], kProcessInks[2], kProcessInks[3]});
}

// Switching on gives inks 1 to 3 the priority of ink 0, since the separation treats the four as
// one group. Switching off with nameInks resets the first four colorants completely, losing their
// spectra, limits and positions; with nameInks 0 they stay untouched, which CopyFrom relies on.
void TColorantList::SetUsesCMYKSeparation(int32_t flag, int32_t nameInks) {
  usesCMYKSeparation_ = flag;
  if (flag && nameInks) NameProcessInks();
  if (flag) {
    for (int i = 1; i < 4; ++i) colorants_[i].SetInkPriority(colorants_[0].InkPriority());
  } else if (nameInks) {
    for (int i = 0; i < 4; ++i) colorants_[i].Reset();
  }
}

// With a separation the lower bound is the separation's own total. Otherwise it is 200, or less
// when the active inks cannot reach that: one active ink with limit 100 gives 100.
double TColorantList::GetMinTotalInkLimit() const {
  if (usesCMYKSeparation_ && separation_) return QsaSeparationParamTotalInkLimit(separation_);
  return std::min(GetMaxTotalInkLimit(), 200.0);
}

// Under the separation the first four inks count together with the separation's total, whether
// active or not, and only active inks from channel 4 on add their own limits. A separation total
// of 300 and two extra inks at 100 give 500.
double TColorantList::GetMaxTotalInkLimit() const {
  double total = 0;
  int first = 0;
  if (usesCMYKSeparation_) {
    if (separation_) total = QsaSeparationParamTotalInkLimit(separation_);
    first = 4;
  }
  for (int16_t i = first; i < GetInkCount(); ++i)
    if (colorants_[i].IsActive()) total += GetIndividualInkLimit(i);
  return total;
}

double TColorantList::GetTotalInkLimit() const {
  // The order matters: raising to the minimum first and cutting to the maximum last lets the
  // maximum win. A stored 600 with three active inks at 100 gives 300.
  return std::min(std::max(totalInkLimit_, GetMinTotalInkLimit()), GetMaxTotalInkLimit());
}

bool TColorantList::IsNColorSpace() const { return QsaColorSpaceIsNColor(colorSpace_); }

void TColorantList::SetSeparation(const QsaSeparationParam* param) {
  if (!param) return;
  // Copying before freeing keeps the old separation when the copy fails, and also allows param to
  // be this list's own separation.
  QsaSeparationParam* copy = QsaSeparationParamCopy(param);
  if (!copy) return;
  QsaSeparationParamFree(separation_);
  separation_ = copy;
}

void TColorantList::GetSeparation(QsaSeparationParam* out) const {
  if (!out || !separation_) return;
  QsaSeparationParam* copy = QsaSeparationParamCopy(separation_);
  if (!copy) return;
  // out takes the copy's fields and curve; its old curve leaves with the
  // copy's block.
  std::swap(*out, *copy);
  QsaSeparationParamFree(copy);
}

void TColorantList::GetSeparationName(char* text, size_t size, bool withLimits) const {
  QsaSeparationParamName(separation_, text, size, withLimits);
}

void TColorantList::SetColorSpace(icColorSpaceSignature code) {
  // Everything set earlier, including paper, lights and limits, is lost here, so callers must
  // apply their own settings after choosing the space.
  Reset();
  colorSpace_ = code;
  const auto withProcessInks = [&](std::initializer_list<const char*> extra) {
    NameProcessInks();
    NameInks(4, extra);
    usesCMYKSeparation_ = 1;
  };
  if (code == kQsaSigCMYK) {
    withProcessInks({});
    // Stores the bounded limit in place of the default 600. This needs the separation flag already
    // set, because the flag decides which bounds apply; for CMYK both bounds are the separation's
    // total.
    totalInkLimit_ = GetTotalInkLimit();
  } else if (IsOneOf(code, {"C*B "})) {
    withProcessInks({"Blue"});
  } else if (IsOneOf(code, {"C*G "})) {
    withProcessInks({"Green"});
  } else if (IsOneOf(code, {"C*R "})) {
    withProcessInks({"Red"});
  } else if (IsOneOf(code, {"C*GB"})) {
    withProcessInks({"Green", "Blue"});
  } else if (IsOneOf(code, {"C*RB"})) {
    withProcessInks({"Red", "Blue"});
  } else if (IsOneOf(code, {"C*RG"})) {
    withProcessInks({"Red", "Green"});
  } else if (IsOneOf(code, {"C*R*"})) {
    withProcessInks({"Red", "Green", "Blue"});
  } else if (IsOneOf(code, {"Hexa"})) {
    NameInks(0, {kHexachromeInks[0], kHexachromeInks[1], kHexachromeInks[2], kHexachromeInks[3],
                 kHexachromeInks[4], kHexachromeInks[5]});
    usesCMYKSeparation_ = 1;
  } else if (code == kQsaSigRGB) {
    NameInks(0, {"Red", "Green", "Blue"});
    usesCMYKSeparation_ = 0;
    totalInkLimit_ = GetTotalInkLimit();
  } else {
    // A space without an entry above keeps the reset, unnamed colorants, and GetInkCount takes its
    // channel count.
    usesCMYKSeparation_ = 0;
  }
}

bool TColorantList::IsExtendedInkSet() const {
  return IsOneOf(colorSpace_, {"C*B ", "C*G ", "C*GB", "C*R ", "C*R*", "C*RB", "C*RG", "Hexa"});
}

void TColorantList::SetLight(int index, const double* spectrum, const char* name) {
  spectralInk& light = lights_[std::clamp(index, 0, 1)];
  light.SetInkSpectrum(spectrum);
  light.SetInkName(name);
}

QsaStatus TColorantList::GetLight(int index, double* spectrum, char* name, size_t size) const {
  const spectralInk& light = lights_[std::clamp(index, 0, 1)];
  // Without a spectrum neither output is written, so the caller must check the status before using
  // them.
  if (!light.HasInkSpectrum()) return kQsaAnsweredNo;
  if (spectrum) std::copy(light.InkSpectrum(), light.InkSpectrum() + kQsaSpectrumBands, spectrum);
  CopyCut(light.InkName(), name, size);
  return kQsaOk;
}

const spectralInk& TColorantList::Light(int index) const { return lights_[std::clamp(index, 0, 1)]; }

int16_t TColorantList::GetActiveInkCount() const {
  int16_t count = 0;
  for (int16_t i = 0; i < GetInkCount(); ++i)
    if (colorants_[i].IsActive()) ++count;
  return count;
}

// Inactive inks are not asked, so a set without active inks answers true.
bool TColorantList::AllInksHaveSpectra() const {
  for (int16_t i = 0; i < GetInkCount(); ++i)
    if (colorants_[i].IsActive() && !colorants_[i].HasInkSpectrum()) return false;
  return true;
}

// The backup is a second list made on first use and overwritten by later saves. CopyFrom does not
// copy backup_, so backups do not nest.
QsaStatus TColorantList::SaveBackup() {
  if (!backup_) backup_ = new (std::nothrow) TColorantList;
  if (!backup_) return kQsaOutOfMemory;
  backup_->CopyFrom(*this);
  return kQsaOk;
}

void TColorantList::RestoreBackup() {
  // The backup is kept, so the same state can be restored again.
  if (backup_) CopyFrom(*backup_);
}

void TColorantList::SetInkLab(int16_t index, const double* lab) { colorants_[Index(index)].SetLab(lab); }

void TColorantList::GetInkLab(int16_t index, double* out, double step) const {
  colorants_[Index(index)].GetLab(out, step);
}

void TColorantList::GetInkOnBlackLab(int16_t index, double* out) const {
  std::fill(out, out + 10, 0.0);
  // A colorant keeps its measurement on black in the paper part of its spectral data, so the paper
  // colour of the colorant is the ink on black, not the paper of the set.
  colorants_[Index(index)].GetPaperLab(out);
}

void TColorantList::SetInkSpectrum(int16_t index, const double* values) {
  colorants_[Index(index)].SetInkSpectrum(values);
}

QsaStatus TColorantList::GetInkSpectrum(int16_t index, double* out) const {
  const double* spectrum = colorants_[Index(index)].InkSpectrum();
  if (!spectrum) return kQsaAnsweredNo;
  std::copy(spectrum, spectrum + kQsaSpectrumBands, out);
  return kQsaOk;
}

void TColorantList::SetInkOnBlackSpectrum(int16_t index, const double* values) {
  colorants_[Index(index)].SetPaperSpectrum(values);
}

bool TColorantList::HasInkSpectrum(int16_t index) const { return colorants_[Index(index)].HasInkSpectrum(); }

void TColorantList::SetChannelName(int16_t index, const char* name) { colorants_[Index(index)].SetInkName(name); }

void TColorantList::GetChannelName(int16_t index, char* text, size_t size) const {
  const TColorant& colorant = colorants_[Index(index)];
  if (colorant.InkName()[0]) {
    CopyCut(colorant.InkName(), text, size);
  } else if (text && size > 0) {
    // The number counts from one: an unnamed colorant with index 2 becomes "Channel 3".
    std::snprintf(text, size, "Channel %d", colorant.ChannelIndex() + 1);
  }
}

void TColorantList::SetInkPriority(int16_t index, double value) {
  TColorant& colorant = colorants_[Index(index)];
  colorant.SetInkPriority(value);
  // While the separation is in use the first four inks must share one priority, so setting one of
  // them sets all four.
  if (colorant.ChannelIndex() < 4 && usesCMYKSeparation_)
    for (int i = 0; i < 4; ++i) colorants_[i].SetInkPriority(value);
}

double TColorantList::GetInkPriority(int16_t index) const { return colorants_[Index(index)].InkPriority(); }

void TColorantList::SetIndividualInkLimit(int16_t index, double value) {
  colorants_[Index(index)].SetIndividualInkLimit(value);
}

double TColorantList::GetIndividualInkLimit(int16_t index) const {
  // Bounded on reading, so that no single ink can add more than 100 to the maximum total.
  return std::clamp(colorants_[Index(index)].IndividualInkLimit(), 0.0, 100.0);
}

void TColorantList::SetInkActive(int16_t index, bool flag) { colorants_[Index(index)].SetActive(flag); }

bool TColorantList::IsInkActive(int16_t index) const { return colorants_[Index(index)].IsActive(); }

bool TColorantList::IsSeparationChannel(int16_t index) const { return usesCMYKSeparation_ && index <= 3; }

QsaStatus TColorantList::ReadInkFile(int16_t index, const char* path) {
  return QsaReadInkFile(path, &colorants_[Index(index)]);
}

int16_t TColorantList::GetInkPosition(int16_t index) const { return colorants_[Index(index)].Position(); }

QsaStatus TColorantList::SwapInkPositions(int16_t a, int16_t b) {
  const int16_t count = GetInkCount();
  if (a < 0 || b < 0 || a >= count || b >= count) return kQsaBadArgument;
  // a and b are positions, not colorant indexes. Both inks are looked up before either is moved:
  // with inks 0 and 1 at positions 0 and 1, moving ink 0 to 1 first would make the search for
  // position 1 find ink 0 again.
  const int16_t first = FindInkByPosition(a), second = FindInkByPosition(b);
  colorants_[Index(first)].SetPosition(b);
  colorants_[Index(second)].SetPosition(a);
  return kQsaOk;
}

int16_t TColorantList::FindInkByPosition(int16_t position) const {
  for (int16_t i = 0; i < kQsaMaxColorants; ++i)
    if (colorants_[i].Position() == position) return i;
  // When no colorant holds the position, the position itself serves as the index.
  return position;
}

bool TColorantList::HasStandardInkSet() const {
  return IsOneOf(colorSpace_, {"RGB ", "CMY ", "CMYK", "Hexa", "C*RG", "C*RB"});
}

// An unsuitable colour space is refused before the list is changed. An accepted one is stored
// without a Reset, so values that the keywords do not mention carry over from the list's earlier
// state.
QsaStatus TColorantList::SetFromMeasData(const QsaMeasData* ds) {
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(ds);
  if (!QsaColorSpaceIsNColor(space) && space != kQsaSigCMY && space != kQsaSigCMYK && space != kQsaSigRGB)
    return kQsaNoConversion;
  colorSpace_ = space;
  const char* options = QsaMeasDataGetKeyword(ds, "QSAMCOPTIONS", nullptr);
  if (space == kQsaSigRGB) {
    NameInks(0, {"Red", "Green", "Blue"});
  } else if (options) {
    ReadOptions(options);
  } else if (space == kQsaSigCMYK) {
    NameProcessInks();
    usesCMYKSeparation_ = 1;
  } else {
    NameInks(0, {kHexachromeInks[0], kHexachromeInks[1], kHexachromeInks[2], kHexachromeInks[3],
                 kHexachromeInks[4], kHexachromeInks[5]});
    usesCMYKSeparation_ = GetInkCount() > 4;
  }
  if (space != kQsaSigCMY && space != kQsaSigRGB) {
    if (const char* separation = QsaMeasDataGetKeyword(ds, "QSAMCCMYKSEPARATION", nullptr))
      ReadCMYKSeparation(separation);
  }
  if (space == kQsaSigCMY || space == kQsaSigCMYK || space == kQsaSigRGB) return kQsaOk;
  // Channels come last because reading the options or the separation can reset or rename
  // colorants. The count is taken anew since the options may have changed the colour space. A
  // channel without a keyword is not an error and its status is ignored.
  for (int16_t i = 0; i < GetInkCount(); ++i) colorants_[i].ReadChannelKeyword(ds);
  return kQsaOk;
}

void TColorantList::ReadOptions(const char* text) {
  QsaPropertyTree* tree = QsaReadInkSettingsText(text, kOptionsTextLength);
  if (!tree) return;
  const int16_t inks = GetInkCount();
  // For five to eight inks the text may name a more exact ink set than the data set's colour
  // space. SetColorSpace resets the whole list, so this has to precede the other settings read
  // here.
  if (inks >= 5 && inks <= 8)
    if (const char* code = QsaGetStringProperty(tree, "ColorDataType", nullptr)) SetColorSpace(QsaStringToSignature(code));
  paper_.ReadSpectralSettings(tree);
  totalInkLimit_ = QsaGetDoubleProperty(tree, "TotalInkLimit", GetTotalInkLimit());
  SetInkControl(QsaGetIntegerProperty(tree, "InkControl", inkControl_));
  for (int i = 0; i < 2; ++i) {
    char name[32];
    // The sub-trees are numbered from one with two digits: light 0 is "MinMetamerismLight01".
    std::snprintf(name, sizeof name, "MinMetamerismLight%.2d", i + 1);
    if (const QsaPropertyTree* light = QsaGetSubTree(tree, name)) ReadLights(i, light);
  }
  QsaDisposePropertyTree(tree, true);
}

void TColorantList::ReadLights(int index, const QsaPropertyTree* tree) {
  lights_[std::clamp(index, 0, 1)].ReadSpectralSettings(tree, true);
}

// Replaces the separation even when text is null or no tree can be made; predefined 0 is then
// installed. A null text also switches the flag off but leaves the colorants alone, whereas a flag
// read from the text names or resets the first four.
void TColorantList::ReadCMYKSeparation(const char* text) {
  QsaSeparationParam* separation = QsaSeparationParamNew();
  QsaSeparationParamSetPredefined(separation, kKeywordSeparation);
  if (!text) {
    SetUsesCMYKSeparation(0, 0);
  } else if (QsaPropertyTree* tree = QsaReadInkSettingsText(text, kSeparationTextLength)) {
    SetUsesCMYKSeparation(QsaGetBoolProperty(tree, "UseCMYKSep", usesCMYKSeparation_), 1);
    QsaSeparationParamFromSettings(separation, tree);
    QsaDisposePropertyTree(tree, true);
  }
  SetSeparation(separation);
  // SetSeparation stored a copy, so the local one still has to be freed.
  QsaSeparationParamFree(separation);
}

QsaMeasData* TColorantList::GetInkDataSet() const {
  const int16_t active = GetActiveInkCount();
  // One patch more than the active inks, for the paper, which goes last. The caller owns the data
  // set.
  QsaMeasData* ds = QsaMeasDataNew(kQsaSigLab, active + 1, 1);
  if (!ds) return nullptr;
  int patch = 0;
  for (int16_t i = 0; i < GetInkCount(); ++i) {
    if (!colorants_[i].IsActive()) continue;
    double lab[10];
    colorants_[i].GetLab(lab, 0);
    QsaMeasDataSetPatch(ds, patch++, lab);
  }
  double paper[10] = {};
  // For RGB the last patch stays at zero, which is black, because the paper is not the base colour
  // there.
  if (colorSpace_ != kQsaSigRGB) paper_.GetPaperLab(paper);
  QsaMeasDataSetPatch(ds, patch, paper);
  return ds;
}

void TColorantList::CopyFrom(const TColorantList& other) {
  if (&other == this) return;
  colorSpace_ = other.colorSpace_;
  // Passing 0 keeps the names from being reloaded. The priorities this call may level are
  // overwritten when the colorants are copied below.
  SetUsesCMYKSeparation(other.usesCMYKSeparation_, 0);
  inkControl_ = other.inkControl_;
  for (int i = 0; i < 2; ++i) {
    lights_[i].SetInkSpectrum(other.lights_[i].InkSpectrum());
    lights_[i].SetInkName(other.lights_[i].InkName());
  }
  SetSeparation(other.separation_);
  for (int i = 0; i < kQsaMaxColorants; ++i) colorants_[i].CopyFrom(other.colorants_[i]);
  // Takes the bounded limit, not the stored one: a source with 600 stored and a maximum of 300
  // gives 300 here.
  totalInkLimit_ = other.GetTotalInkLimit();
  paper_.CopyFrom(other.paper_);
}

const TColorantList& TColorantList::AssignFrom(const TColorantList& source) {
  CopyFrom(source);
  return source;
}

TColorant* TColorantList::GetColorant(int16_t i) {
  return i >= 0 && i < kQsaMaxColorants ? &colorants_[i] : nullptr;
}

void TColorantList::SetInkSequence(const int16_t* order) {
  const int16_t count = GetInkCount();
  for (int16_t i = 0; i < kQsaMaxColorants; ++i) colorants_[i].SetPosition(i < count ? order[i] : i);
}

void TColorantList::GetInkSequence(int16_t* out) const {
  for (int16_t i = 0; i < GetInkCount(); ++i) out[i] = colorants_[i].Position();
}

int16_t TColorantList::GetChannelNames(char (*out)[32]) const {
  int16_t k = 0;
  for (int16_t i = 0; i < GetInkCount(); ++i) {
    if (!colorants_[i].IsActive()) continue;
    // Clears all 32 bytes so that nothing undefined follows a short name.
    std::fill(out[k], out[k] + 32, '\0');
    GetChannelName(i, out[k], 32);
    ++k;
  }
  return k;
}

// Walks the positions to number the active inks, then lists those numbers by channel. With inks 0,
// 1, 2 at positions 2, 0, 1 and ink 1 inactive, ink 2 gets rank 0 and ink 0 rank 1, so out is 1, 0
// and count is 2.
void TColorantList::BuildColorantOrder(int16_t* out, int16_t* count) const {
  const int16_t inks = GetInkCount();
  int16_t rank[kQsaMaxColorants] = {};
  int16_t sequence = 0;
  for (int16_t j = 0; j < inks; ++j) {
    const int16_t ink = Index(FindInkByPosition(j));
    if (colorants_[ink].IsActive()) rank[ink] = sequence++;
  }
  *count = GetActiveInkCount();
  int16_t k = 0;
  for (int16_t i = 0; i < inks; ++i)
    if (colorants_[i].IsActive()) out[k++] = rank[i];
}

bool QsaMeasDataHasInkOptions(const QsaMeasData* ds) {
  if (!QsaMeasDataGetKeyword(ds, "QSAMCOPTIONS", nullptr)) return false;
  const icColorSpaceSignature space = QsaMeasDataGetColorSpace(ds);
  return space != kQsaSigRGB && space != kQsaSigSpectrum && !QsaColorSpaceIsCIE(space);
}

QsaMeasData* QsaMeasDataFromColorantList(const QsaMeasData* ds) {
  if (!QsaMeasDataHasInkOptions(ds)) return nullptr;
  TColorantList list;
  if (list.SetFromMeasData(ds) != kQsaOk) return nullptr;
  return list.GetInkDataSet();
}
