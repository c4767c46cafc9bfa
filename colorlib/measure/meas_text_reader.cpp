// CGATS/IT8 text reader: a first pass builds the field table, counts rows
// and compares device values with the reference charts; the data set is
// created between the passes; the second pass stores keywords, values,
// names and ids.
#include "colorlib/measure/meas_text_reader.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "colorlib/measure/chart_tables.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_numbers.h"
#include "framework/core/memory.h"
#include "framework/platform/text_utils.h"

namespace {

// Constants of the scrambled format.
constexpr uint8_t kScrambleStart = 0x4B;
constexpr uint8_t kScrambleStep = 0x35;
uint16_t gScrambleKey = kScrambleStart;

constexpr size_t kWordSize = 2048;    // at most 2047 characters of a word are kept
constexpr int kMaxFields = 20;        // recognised fields of a field list
constexpr int kMaxEmissionDepth = 4;  // nested emission blocks read at most
constexpr int kMaxChannels = 64;

enum class Chart { kPlain, kEci, kIs, kIs2, kMediaWedge };

enum class FieldKind { kSampleId, kName, kGroup };

struct Field {
  FieldKind kind;
  int column;
  icColorSpaceSignature space;
};

// The reference charts, by table number.  The charts' other layouts are
// not available and never match.
const QsaChartTable* const kReferenceTables[9] = {
    &kQsaChartEci2002, &kQsaChartEci2002Random, nullptr, nullptr, nullptr,
    &kQsaChartIt87_3,  nullptr,                 &kQsaChartIt87_4, nullptr,
};

struct ChartListEntry {
  int rows;
  int table;
};
struct ChartList {
  const char* format;
  ChartListEntry entries[6];
  int count;
};
const ChartList kChartLists[] = {
    {"KESA_ECI2002", {{1485, 0}, {1485, 1}, {1488, 2}, {1496, 3}, {1494, 4}, {1512, 4}}, 6},
    {"KESA_IS12642", {{936, 5}, {928, 5}, {972, 5}, {946, 6}}, 4},
    {"KESA_IS126422", {{1617, 7}, {1617, 8}}, 2},
};

const char* const kStoredKeywords[] = {
    "QSAMCSEPARATION", "INSTRUMENTATION", "MEASUREMENT_SOURCE", "ILLUMINATION_NAME", "OBSERVER_ANGLE",
    "ORIGINATOR", "DESCRIPTOR", "PRINT_CONDITIONS", "NumberOfStrips", "Paperwhite", "Mean_dE", "Max_dE",
    "Primaries", "Measurement_mode", "CORR_COLORANTS_COUNT", "TELVANO_CSV", "QSAMCCHANNEL01",
    "QSAMCCHANNEL02", "QSAMCCHANNEL03", "QSAMCCHANNEL04", "QSAMCCHANNEL05", "QSAMCCHANNEL06",
    "QSAMCCHANNEL07", "QSAMCCHANNEL08", "QSAMCCHANNEL09", "QSAMCCHANNEL10", "QSAMCCMYKSEPARATION",
    "QSAMCOPTIONS", "QSASTRIPPATCHHEIGHT", "QSASTRIPGAPHEIGHT", "DCTC-ID",
};

const char* const kFograSuffixes[] = {"INFO1_DE", "INFO2_DE", "INFO1_EN", "INFO2_EN"};

struct GroupName {
  const char* field;
  icColorSpaceSignature space;
};
const GroupName kGroupNames[] = {
    {"XYZ_X", kQsaSigXYZ},        {"LAB_L", kQsaSigLab},       {"LCH_L", kQsaSigLCh},
    {"deltaE", kQsaSigGray},      {"deltaD", kQsaSigGray},     {"delta", kQsaSigGray},
    {"RGB_R", kQsaSigRGB},        {"HSV_H", kQsaSigHSV},       {"HLS_H", kQsaSigHLS},
    {"CMYK_C", kQsaSigCMYK},      {"LabK_L", kQsaSigLabK},     {"densC", kQsaSigDensity},
    {"GRAY", kQsaSigGray},        {"nm380", kQsaSigSpectrum},  {"SPECTRAL_380", kQsaSigSpectrum},
    {"SPECTRAL_NM_380", kQsaSigSpectrum}, {"CMY_C", kQsaSigCMY},
};

bool Is(const char* word, const char* name) { return QsaEqualStringsIgnoreCase(word, name); }

bool ParseInt(const char* word, int32_t* value) { return QsaParseInteger(word, value, false); }

icColorSpaceSignature GroupSpaceOf(const char* field) {
  for (const GroupName& g : kGroupNames)
    if (Is(field, g.field)) return g.space;
  // "2CLR_1" .. "9CLR_1", "ACLR_1" .. "FCLR_1".
  if (std::strlen(field) == 6 && Is(field + 1, "CLR_1")) {
    char c = field[0];
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= '2' && c <= '9') || (c >= 'A' && c <= 'F'))
      return (static_cast<icColorSpaceSignature>(c) << 24) | (QsaFourCC("0CLR") & 0x00FFFFFFu);
  }
  return 0;
}

// Media-wedge patch names in file order for row lengths 1 and 2.
std::vector<std::string> MediaWedgeNames(int rowLength) {
  std::vector<std::string> a, b;
  for (int i = 1; i <= 17; ++i) {
    a.push_back("A" + std::to_string(i));
    b.push_back("B" + std::to_string(i));
  }
  for (int k : {10, 20, 40, 60, 80, 100}) {
    a.push_back("K" + std::to_string(k));
    b.push_back("G" + std::to_string(k));
  }
  std::vector<std::string> names;
  if (rowLength == 1) {
    names = a;
    names.insert(names.end(), b.begin(), b.end());
  } else {
    for (size_t i = 0; i < a.size(); ++i) {
      names.push_back(a[i]);
      names.push_back(b[i]);
    }
  }
  return names;
}

struct SetDeleter {
  void operator()(QsaMeasData* ds) const { QsaMeasDataFree(ds); }
};
using SetPtr = std::unique_ptr<QsaMeasData, SetDeleter>;

QsaStatus ReadPlainText(const char* text, icColorSpaceSignature wanted, bool readNames, int depth,
                        QsaMeasData** out);

class Reader {
 public:
  Reader(const char* text, icColorSpaceSignature wanted, bool readNames, int depth)
      : text_(text), wanted_(wanted), readNames_(readNames), depth_(depth), word_(kWordSize) {}

  QsaStatus Read(QsaMeasData** out) {
    ClassifyIdentifier();
    QsaStatus status = Pass(false);
    if (status != kQsaOk) return status;
    status = CreateSet();
    if (status != kQsaOk) return status;
    status = Pass(true);
    if (status != kQsaOk) return status;
    if (chart_ == Chart::kMediaWedge) {
      set_->companion = QsaMeasDataDuplicate(set_.get());
      if (!set_->companion) return kQsaOutOfMemory;
    }
    *out = set_.release();
    return kQsaOk;
  }

 private:
  enum class Section { kOutside, kFormat, kData, kFogra };

  const char* W() const { return word_.data(); }

  // The next word into word_; false at the end of the text.  Comment words
  // (starting with "#") are skipped with the rest of their line.
  bool NextWord(bool comments = true) {
    for (;;) {
      size_t start = pos_;
      while (QsaIsSpace(text_[start])) ++start;
      if (!text_[start]) {
        pos_ = start;
        return false;
      }
      pos_ = start + QsaGetWord(text_ + start, word_.data(), kWordSize, true);
      if (!comments || text_[start] != '#') return true;
      while (text_[pos_] && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
      while (text_[pos_] == '\r' || text_[pos_] == '\n') ++pos_;
    }
  }

  void ClassifyIdentifier() {
    QsaGetWord(text_, word_.data(), kWordSize, false);
    const char* id = W();
    if (std::strcmp(id, "ECI2002") == 0) {
      chart_ = Chart::kEci;
    } else if (std::strcmp(id, "IS12642") == 0 || std::strcmp(id, "IT8.7/3") == 0) {
      chart_ = Chart::kIs;
    } else if (std::strcmp(id, "IS126422") == 0) {
      chart_ = Chart::kIs2;
    } else if (std::strcmp(id, "FOGRA_MEDIA_WEDGE") == 0) {
      chart_ = Chart::kMediaWedge;
    } else if (std::strcmp(id, "KESA_IS12642") == 0 || std::strcmp(id, "KESA_ECI2002") == 0 ||
               std::strcmp(id, "KESA_IS126422") == 0) {
      rememberedFormat_ = id;
    }
    layoutKnown_ = chart_ == Chart::kEci || chart_ == Chart::kIs || chart_ == Chart::kIs2;
  }

  QsaStatus Recognise(int column) {
    Field field{FieldKind::kGroup, column, 0};
    const char* w = W();
    if (std::strcmp(w, "SAMPLE_ID") == 0 || std::strcmp(w, "SampleID") == 0) {
      field.kind = FieldKind::kSampleId;
    } else if (std::strstr(w, "name") || std::strstr(w, "Name") || std::strstr(w, "NAME") ||
               std::strcmp(w, "SAMPLE_LOC") == 0) {
      field.kind = FieldKind::kName;
      if (std::strcmp(w, "Sample_Name") == 0) sampleNameExact_ = true;
    } else {
      field.space = GroupSpaceOf(w);
      if (!field.space) return kQsaOk;
    }
    if (static_cast<int>(fields_.size()) >= kMaxFields) return kQsaBadArgument;
    fields_.push_back(field);
    if (field.kind == FieldKind::kSampleId && sampleIdColumn_ < 0) sampleIdColumn_ = column;
    if (field.kind == FieldKind::kName && nameColumn_ < 0) nameColumn_ = column;
    return kQsaOk;
  }

  QsaStatus SelectGroups() {
    const Field* chosen = nullptr;
    const Field* lastCie = nullptr;
    const Field* last = nullptr;
    const Field* firstGroup = nullptr;
    const Field* matching = nullptr;
    for (const Field& f : fields_) {
      if (f.kind != FieldKind::kGroup) continue;
      if (!firstGroup) firstGroup = &f;
      last = &f;
      if (QsaColorSpaceIsCIE(f.space)) lastCie = &f;
      icColorSpaceSignature target = wanted_ ? wanted_ : kQsaSigLab;
      if (!matching && f.space == target) matching = &f;
    }
    if (matching)
      chosen = matching;
    else if (wanted_ == 0)
      chosen = lastCie ? lastCie : last;
    else if (QsaColorSpaceIsCIE(wanted_))
      chosen = lastCie;
    if (!chosen) return kQsaNoConversion;
    group_ = *chosen;
    groupChannels_ = QsaColorSpaceChannels(group_.space);
    if (groupChannels_ < 1 || groupChannels_ > kMaxChannels) return kQsaNoConversion;
    hasDevice_ = firstGroup && (firstGroup->space == kQsaSigRGB || firstGroup->space == kQsaSigCMY ||
                                firstGroup->space == kQsaSigCMYK);
    if (hasDevice_) {
      device_ = *firstGroup;
      deviceChannels_ = QsaColorSpaceChannels(device_.space);
    }
    return kQsaOk;
  }

  void CompareWithCharts(double value) {
    for (int t = 0; t < 9; ++t) {
      const QsaChartTable* table = kReferenceTables[t];
      if (!alive_[t] || !table) continue;
      long k = deviceValueIndex_;
      if (k < table->count * 4L && std::fabs(value - table->values[k / 4][k % 4]) >= 0.01) alive_[t] = false;
    }
    ++deviceValueIndex_;
  }

  int SampleIdFromChart() const {
    const QsaChartTable* table = kReferenceTables[matchedTable_];
    if (table->sampleIds && rowCounter_ < table->count) return table->sampleIds[rowCounter_];
    return rowCounter_ + 1;
  }

  // One word of the data.  The words of a row are collected and the row is
  // stored once its last column has been read (or the data end), so that
  // names and ids belong to their own row whatever the column order.
  QsaStatus DataWord(bool second) {
    int column = static_cast<int>(dataWord_++ % columnCount_);
    if (column == 0) {
      rowOpen_ = true;
      groupSeen_ = 0;
      rowIdRead_ = false;
      rowName_.clear();
      rowHasName_ = false;
      assignedRow_ = -1;
    }
    if (second && column == sampleIdColumn_) rowIdRead_ = ParseInt(W(), &rowId_);
    if (second && readNames_ && column == nameColumn_) {
      rowName_ = W();
      for (char& c : rowName_)
        if (c == '_') c = ' ';
      rowHasName_ = true;
      if (chart_ == Chart::kMediaWedge && (set_->rowLength == 1 || set_->rowLength == 2)) {
        if (mediaWedgeNames_.empty()) mediaWedgeNames_ = MediaWedgeNames(set_->rowLength);
        for (size_t i = 0; i < mediaWedgeNames_.size(); ++i)
          if (mediaWedgeNames_[i] == W()) assignedRow_ = static_cast<int>(i);
      }
    }
    bool inGroup = column >= group_.column && column < group_.column + groupChannels_;
    bool inDevice = hasDevice_ && column >= device_.column && column < device_.column + deviceChannels_;
    if (inGroup || inDevice) {
      double value;
      if (!QsaMeasParseNumber(W(), &value)) return kQsaUnreadableText;
      if (!second && inDevice && !layoutKnown_) CompareWithCharts(value);
      if (inGroup) {
        rowValues_[column - group_.column] = value;
        ++groupSeen_;
      }
    }
    if (column == columnCount_ - 1) return EndOfRow(second);
    return kQsaOk;
  }

  QsaStatus EndOfRow(bool second) {
    if (!rowOpen_) return kQsaOk;
    rowOpen_ = false;
    if (groupSeen_ < groupChannels_) return kQsaOk;
    if (second) {
      int row = assignedRow_ >= 0 ? assignedRow_ : rowCounter_;
      if (row >= set_->count) return kQsaUnreadableText;
      QsaMeasDataSetRow(set_.get(), row, rowValues_);
      int32_t id = rowCounter_ + 1;
      if (matchedTable_ >= 0 && written_)
        id = SampleIdFromChart();
      else if (rowIdRead_)
        id = rowId_;
      set_->patches[row].sampleId = id;
      if (rowHasName_) {
        QsaStatus status = QsaMeasDataSetPatchName(set_.get(), row, rowName_.c_str());
        if (status != kQsaOk) return status;
      }
    }
    if (++rowCounter_ > INT16_MAX) return kQsaUnreadableText;
    return kQsaOk;
  }

  QsaStatus Outside(bool second) {
    const char* w = W();
    if (Is(w, "BEGIN_DATA_FORMAT")) {
      section_ = Section::kFormat;
      columnCount_ = 0;
      return kQsaOk;
    }
    if (Is(w, "BEGIN_DATA")) {
      if (columnCount_ == 0) return kQsaNoConversion;
      QsaStatus status = SelectGroups();
      if (status != kQsaOk) return status;
      if (!second && !hasDevice_)
        for (bool& a : alive_) a = false;
      section_ = Section::kData;
      dataWord_ = 0;
      return kQsaOk;
    }
    if (Is(w, "QSAROWLENGTH")) {
      int32_t length = 0;
      if (NextWord(false) && ParseInt(W(), &length) && length > 0 && length <= UINT16_MAX) rowLength_ = length;
      written_ = true;
      return kQsaOk;
    }
    if (Is(w, "NUMBER_OF_SETS")) {
      int32_t sets = 0;
      if (!NextWord(false) || !ParseInt(W(), &sets)) return kQsaUnreadableText;
      if ((chart_ == Chart::kMediaWedge && sets != 46) || (chart_ == Chart::kEci && sets != 1485) ||
          (chart_ == Chart::kIs2 && sets != 1617))
        return kQsaUnreadableText;
      numberOfSets_ = sets;
      return kQsaOk;
    }
    for (int i = 0; i < 4; ++i) {
      if (Is(w, (std::string("BEGIN_FOGRA_") + kFograSuffixes[i]).c_str())) {
        section_ = Section::kFogra;
        fograBlock_ = i;
        fograStart_ = fograEnd_ = pos_;
        return kQsaOk;
      }
    }
    for (const char* keyword : kStoredKeywords) {
      if (!Is(w, keyword)) continue;
      if (NextWord(false) && second) return QsaMeasDataSetKeyword(set_.get(), keyword, W());
      return kQsaOk;
    }
    return kQsaOk;
  }

  QsaStatus EndOfFogra(bool second) {
    section_ = Section::kOutside;
    if (!second || chart_ != Chart::kMediaWedge) return kQsaOk;
    std::string raw(text_ + fograStart_, fograEnd_ - fograStart_);
    return QsaMeasDataSetKeyword(set_.get(), (std::string("FOGRA_") + kFograSuffixes[fograBlock_]).c_str(),
                                 raw.c_str());
  }

  void ReadEmission() {
    if (set_->colorSpace != kQsaSigSpectrum || depth_ >= kMaxEmissionDepth) return;
    QsaMeasData* emission = nullptr;
    if (ReadPlainText(text_ + pos_, kQsaSigSpectrum, true, depth_ + 1, &emission) == kQsaOk)
      set_->emission = emission;
  }

  QsaStatus Pass(bool second) {
    pos_ = 0;
    section_ = Section::kOutside;
    rowCounter_ = 0;
    rowOpen_ = false;
    numberOfSets_ = -1;
    columnCount_ = 0;
    bool dataEnded = false;
    while (!dataEnded && NextWord()) {
      QsaStatus status = kQsaOk;
      switch (section_) {
        case Section::kOutside: status = Outside(second); break;
        case Section::kFormat:
          if (Is(W(), "END_DATA_FORMAT")) {
            section_ = Section::kOutside;
            if (sampleNameExact_) written_ = true;
          } else {
            if (!second) status = Recognise(columnCount_);
            ++columnCount_;
          }
          break;
        case Section::kData:
          if (Is(W(), "END_DATA")) {
            dataEnded = true;
            status = EndOfRow(second);
            if (status == kQsaOk && NextWord() && std::strcmp(W(), "BEGIN_DATA_EMISSION") == 0 && second)
              ReadEmission();
          } else {
            status = DataWord(second);
          }
          break;
        case Section::kFogra:
          if (Is(W(), (std::string("END_FOGRA_") + kFograSuffixes[fograBlock_]).c_str()))
            status = EndOfFogra(second);
          else
            fograEnd_ = pos_;
          break;
      }
      if (status != kQsaOk) return status;
    }
    if (section_ == Section::kData && !dataEnded) {
      QsaStatus status = EndOfRow(second);
      if (status != kQsaOk) return status;
    }
    if (rowCounter_ == 0) return kQsaUnreadableText;
    // A file declares its row count; one with fewer or more rows is damaged.
    if (numberOfSets_ >= 0 && rowCounter_ != numberOfSets_) return kQsaUnreadableText;
    return kQsaOk;
  }

  QsaStatus CreateSet() {
    const char* format = nullptr;
    if (written_ && !layoutKnown_) {
      for (const ChartList& list : kChartLists) {
        for (int e = 0; e < list.count && !format; ++e) {
          const ChartListEntry& entry = list.entries[e];
          if (entry.rows == rowCounter_ && alive_[entry.table] && kReferenceTables[entry.table]) {
            matchedTable_ = entry.table;
            format = list.format;
          }
        }
        if (format) break;
      }
    }
    if (!format) {
      switch (chart_) {
        case Chart::kIs: format = "IS12642"; break;
        case Chart::kEci: format = "ECI2002"; break;
        case Chart::kIs2: format = "IS126422"; break;
        case Chart::kMediaWedge: format = "FOGRA_MEDIA_WEDGE"; break;
        default: format = rememberedFormat_.empty() ? nullptr : rememberedFormat_.c_str();
      }
    }
    int rowLength = rowLength_;
    if (rowLength == 0 && (chart_ == Chart::kEci || chart_ == Chart::kIs2)) rowLength = 33;
    set_.reset(QsaMeasDataNew(group_.space, rowCounter_, rowLength));
    if (!set_) return kQsaOutOfMemory;
    if (format) return QsaMeasDataSetKeyword(set_.get(), "FORMAT", format);
    return kQsaOk;
  }

  const char* text_;
  icColorSpaceSignature wanted_;
  bool readNames_;
  int depth_;
  std::vector<char> word_;
  size_t pos_ = 0;

  Chart chart_ = Chart::kPlain;
  bool layoutKnown_ = false;
  std::string rememberedFormat_;
  bool written_ = false;  // the file counts as written by this system
  int rowLength_ = 0;

  std::vector<Field> fields_;
  int sampleIdColumn_ = -1;
  int nameColumn_ = -1;
  bool sampleNameExact_ = false;
  Field group_{};
  int groupChannels_ = 0;
  bool hasDevice_ = false;
  Field device_{};
  int deviceChannels_ = 0;

  bool alive_[9] = {true, true, true, true, true, true, true, true, true};
  long deviceValueIndex_ = 0;
  int matchedTable_ = -1;

  Section section_ = Section::kOutside;
  int columnCount_ = 0;
  long dataWord_ = 0;
  int rowCounter_ = 0;
  bool rowOpen_ = false;
  int groupSeen_ = 0;
  bool rowIdRead_ = false;
  int32_t rowId_ = 0;
  std::string rowName_;
  bool rowHasName_ = false;
  int assignedRow_ = -1;
  std::vector<std::string> mediaWedgeNames_;
  int32_t numberOfSets_ = -1;
  double rowValues_[kMaxChannels] = {};
  int fograBlock_ = 0;
  size_t fograStart_ = 0;
  size_t fograEnd_ = 0;

  SetPtr set_;
};

QsaStatus ReadPlainText(const char* text, icColorSpaceSignature wanted, bool readNames, int depth,
                        QsaMeasData** out) {
  try {
    Reader reader(text, wanted, readNames, depth);
    return reader.Read(out);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
}

// The text test of the reader: zero bytes count as text too.
bool LooksLikeText(const char* text, size_t length) {
  uint8_t sample[1000];
  size_t n = length < sizeof(sample) ? length : sizeof(sample);
  for (size_t i = 0; i < n; ++i) sample[i] = text[i] ? static_cast<uint8_t>(text[i]) : ' ';
  return QsaLooksLikeText(n, sample);
}

}  // namespace

void QsaDescrambleReset() { gScrambleKey = kScrambleStart; }

void QsaDescramble(const uint8_t* source, uint8_t* destination, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    gScrambleKey = static_cast<uint16_t>((gScrambleKey + kScrambleStep) % 256);
    destination[i] = static_cast<uint8_t>(source[i] - gScrambleKey);
  }
}

QsaStatus QsaMeasDataReadText(const char* text, size_t length, icColorSpaceSignature wanted, bool readNames,
                              bool allowScrambled, QsaMeasData** out) {
  if (!text || !out) return kQsaBadArgument;
  *out = nullptr;
  if (LooksLikeText(text, length)) return ReadPlainText(text, wanted, readNames, 0, out);
  if (!allowScrambled) return kQsaUnreadableText;
  auto* plain = static_cast<uint8_t*>(QsaAllocMemory(length + 1));
  if (!plain) return kQsaOutOfMemory;
  QsaDescrambleReset();
  QsaDescramble(reinterpret_cast<const uint8_t*>(text), plain, length);
  plain[length] = 0;
  QsaStatus status = ReadPlainText(reinterpret_cast<const char*>(plain), wanted, readNames, 0, out);
  QsaFreeMemory(plain);
  return status;
}

QsaStatus QsaMeasDataFromText(const char* text, size_t length, icColorSpaceSignature wanted, bool readNames,
                              bool allowScrambled, QsaMeasData** out) {
  QsaStatus status = QsaMeasDataReadText(text, length, wanted, readNames, allowScrambled, out);
  if (status != kQsaOk) return status;
  status = QsaMeasDataNormalise(*out, wanted);
  if (status != kQsaOk) {
    QsaMeasDataFree(*out);
    *out = nullptr;
  }
  return status;
}

QsaStatus QsaMeasDataFromTextAnySpace(const char* text, size_t length, icColorSpaceSignature key, bool readNames,
                                      bool allowScrambled, QsaMeasData** out) {
  static const char* const kSpaces[] = {"CMYK", "RGB ", "CMY ", "GRAY", "2CLR", "3CLR", "4CLR", "5CLR", "6CLR",
                                        "7CLR", "8CLR", "9CLR", "ACLR", "BCLR", "CCLR", "DCLR", "ECLR", "FCLR"};
  QsaStatus status = kQsaNoConversion;
  if (out) *out = nullptr;
  for (const char* name : kSpaces) {
    icColorSpaceSignature space = QsaStringToSignature(name);
    status = QsaMeasDataFromText(text, length, space, readNames, allowScrambled, out);
    if (status != kQsaOk) continue;
    if (key == 0 || key == space) return kQsaOk;
    QsaMeasDataFree(*out);
    *out = nullptr;
    status = kQsaNoConversion;
  }
  return status;
}
