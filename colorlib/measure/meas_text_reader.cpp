// CGATS/IT8 text reader: a first pass builds the field table, counts rows
// and compares device values with the reference charts; the data set is
// created between the passes; the second pass stores keywords, values,
// names and ids.  The field list is read by meas_text_fields.h, the charts
// are recognised by meas_text_charts.h.
#include "colorlib/measure/meas_text_reader.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_numbers.h"
#include "colorlib/measure/meas_text_charts.h"
#include "colorlib/measure/meas_text_fields.h"
#include "colorlib/measure/meas_value_limits.h"
#include "framework/core/memory.h"
#include "framework/platform/text_utils.h"

namespace {

// Constants of the scrambled format.
constexpr uint8_t kScrambleStart = 0x4B;
constexpr uint8_t kScrambleStep = 0x35;
uint16_t gScrambleKey = kScrambleStart;
thread_local QsaMeasTextFault gLastFault;

constexpr size_t kWordSize = 2048;    // at most 2047 characters of a word are kept
constexpr int kMaxEmissionDepth = 4;  // nested emission blocks read at most
constexpr int kMediaWedgeSets = 46;

const char* const kStoredKeywords[] = {
    "QSAMCSEPARATION", "INSTRUMENTATION", "MEASUREMENT_SOURCE", "ILLUMINATION_NAME", "OBSERVER_ANGLE",
    "ORIGINATOR", "DESCRIPTOR", "PRINT_CONDITIONS", "NumberOfStrips", "Paperwhite", "Mean_dE", "Max_dE",
    "Primaries", "Measurement_mode", "CORR_COLORANTS_COUNT", "TELVANO_CSV", "QSAMCCHANNEL01",
    "QSAMCCHANNEL02", "QSAMCCHANNEL03", "QSAMCCHANNEL04", "QSAMCCHANNEL05", "QSAMCCHANNEL06",
    "QSAMCCHANNEL07", "QSAMCCHANNEL08", "QSAMCCHANNEL09", "QSAMCCHANNEL10", "QSAMCCMYKSEPARATION",
    "QSAMCOPTIONS", "QSASTRIPPATCHHEIGHT", "QSASTRIPGAPHEIGHT", "DCTC-ID",
};

const char* const kFograSuffixes[] = {"INFO1_DE", "INFO2_DE", "INFO1_EN", "INFO2_EN"};

bool Is(const char* word, const char* name) { return QsaEqualStringsIgnoreCase(word, name); }

bool ParseInt(const char* word, int32_t* value) { return QsaParseInteger(word, value, false); }

// The words of a text, one at a time.
class Words {
 public:
  explicit Words(const char* text) : text_(text), word_(kWordSize) {}

  const char* Word() const { return word_.data(); }
  const char* Text() const { return text_; }
  size_t Position() const { return pos_; }
  void Rewind() { pos_ = 0; }

  // The first word of the text, read without quote handling.
  const char* Identifier() {
    QsaGetWord(text_, word_.data(), kWordSize, false);
    return Word();
  }

  // The next word; false at the end of the text.  Comment words (starting
  // with "#") are skipped with the rest of their line.
  bool Next(bool comments = true) {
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

 private:
  const char* text_;
  size_t pos_ = 0;
  std::vector<char> word_;
};

// The row being read: its values are kept until its last column, so that
// names and ids belong to their own row whatever the column order.
struct Row {
  bool open = false;
  int groupSeen = 0;
  bool idRead = false;
  int32_t id = 0;
  bool hasName = false;
  std::string name;
  int assigned = -1;  // the row a media-wedge name places it in
  double values[kQsaMeasMaxChannels] = {};
};

// What the rows of a data section take from the rest of the text.
struct RowSource {
  const QsaMeasFieldTable* fields = nullptr;
  const std::vector<std::string>* columnNames = nullptr;  // every column's name as written
  const QsaMeasGroups* groups = nullptr;
  int columns = 0;
  QsaMeasChartMatcher* compare = nullptr;        // first pass: device values go to the charts
  QsaMeasData* set = nullptr;                    // second pass: rows are stored here
  const QsaMeasChartMatcher* idChart = nullptr;  // second pass: sample ids from this chart
  const QsaMeasChartMatcher* fallbackChart = nullptr;  // second pass: ids of rows without a number
  bool readNames = false;
  bool mediaWedge = false;
};

// The data section of a pass: words to columns, columns to rows and, in
// the second pass, rows into the data set.
class DataRows {
 public:
  void StartPass() {
    counter_ = 0;
    row_.open = false;
  }
  void StartSection(const RowSource& source) {
    source_ = source;
    word_ = 0;
  }
  int Count() const { return counter_; }
  // True while a row misses words.
  bool Open() const { return row_.open; }
  // What a refused word was refused for.
  const QsaMeasTextFault& Fault() const { return fault_; }

  QsaStatus Word(const char* word) {
    int column = static_cast<int>(word_++ % source_.columns);
    if (column == 0) {
      row_ = Row();
      row_.open = true;
    }
    if (source_.set)
      ReadIdAndName(column, word);
    else if (column == source_.fields->nameColumn)
      row_.name = word;
    const QsaMeasGroups& groups = *source_.groups;
    bool inGroup = InGroup(groups.group, column);
    bool inDevice = groups.hasDevice && InGroup(groups.device, column);
    if (inGroup || inDevice) {
      double value;
      if (!QsaMeasParseNumber(word, &value)) return NotANumber(column, word);
      if (inDevice && source_.compare) source_.compare->Compare(value);
      if (inGroup) {
        row_.values[column - groups.group.field.column] = value;
        ++row_.groupSeen;
      }
    }
    if (column == source_.columns - 1) return EndOfRow();
    return kQsaOk;
  }

 private:
  QsaStatus NotANumber(int column, const char* word) {
    fault_.kind = QsaMeasTextFaultKind::kNotANumber;
    fault_.patch = row_.name.empty() ? std::to_string(counter_ + 1) : row_.name;
    for (char& c : fault_.patch)
      if (c == '_') c = ' ';
    fault_.field = column < int(source_.columnNames->size()) ? (*source_.columnNames)[column] : "";
    fault_.word = word;
    return kQsaUnreadableText;
  }

  static bool InGroup(const QsaMeasGroup& group, int column) {
    return column >= group.field.column && column < group.field.column + group.channels;
  }

  void ReadIdAndName(int column, const char* word) {
    if (column == source_.fields->sampleIdColumn) row_.idRead = ParseInt(word, &row_.id);
    if (!source_.readNames || column != source_.fields->nameColumn) return;
    row_.name = word;
    for (char& c : row_.name)
      if (c == '_') c = ' ';
    row_.hasName = true;
    if (!source_.mediaWedge) return;
    if (mediaWedgeNames_.empty()) mediaWedgeNames_ = QsaMeasMediaWedgeNames(source_.set->rowLength);
    for (size_t i = 0; i < mediaWedgeNames_.size(); ++i)
      if (mediaWedgeNames_[i] == word) row_.assigned = static_cast<int>(i);
  }

  QsaStatus EndOfRow() {
    row_.open = false;
    if (row_.groupSeen < source_.groups->group.channels) return kQsaOk;
    if (source_.set) {
      QsaStatus status = StoreRow();
      if (status != kQsaOk) return status;
    }
    if (++counter_ > kQsaMeasMaxPatches) return TooManyPatches();
    return kQsaOk;
  }

  QsaStatus TooManyPatches() {
    fault_.kind = QsaMeasTextFaultKind::kTooManyPatches;
    fault_.rows = kQsaMeasMaxPatches;
    return kQsaUnreadableText;
  }

  QsaStatus StoreRow() {
    QsaMeasData* set = source_.set;
    int row = row_.assigned >= 0 ? row_.assigned : counter_;
    if (row >= set->count) return kQsaUnreadableText;
    QsaMeasDataSetRow(set, row, row_.values);
    // A row whose id is no number takes the id that the chart recognised
    // by its values gives the row, as a written copy will read it back.
    int32_t id = counter_ + 1;
    if (source_.idChart)
      id = source_.idChart->SampleId(counter_);
    else if (row_.idRead)
      id = row_.id;
    else if (source_.fallbackChart)
      id = source_.fallbackChart->SampleId(counter_);
    set->patches[row].sampleId = id;
    if (!row_.hasName) return kQsaOk;
    return QsaMeasDataSetPatchName(set, row, row_.name.c_str());
  }

  RowSource source_;
  long word_ = 0;
  int counter_ = 0;
  Row row_;
  std::vector<std::string> mediaWedgeNames_;
  QsaMeasTextFault fault_;
};

QsaStatus ReadPlainText(const char* text, icColorSpaceSignature wanted, bool readNames, int depth,
                        QsaMeasData** out, QsaMeasTextFault* fault);

class Reader {
 public:
  Reader(const char* text, icColorSpaceSignature wanted, bool readNames, int depth)
      : words_(text), wanted_(wanted), readNames_(readNames), depth_(depth) {}

  QsaStatus Read(QsaMeasData** out) {
    identifier_ = QsaMeasClassifyIdentifier(words_.Identifier());
    QsaStatus status = Pass(false);
    if (status == kQsaOk) status = CreateSet();
    if (status == kQsaOk) status = Pass(true);
    if (status == kQsaOk && depth_ == 0) status = PossibleValues();
    if (status != kQsaOk) return status;
    if (identifier_.chart == QsaMeasChartKind::kMediaWedge) {
      set_->companion = QsaMeasDataDuplicate(set_.get());
      if (!set_->companion) return kQsaOutOfMemory;
    }
    *out = set_.release();
    return kQsaOk;
  }

 private:
  enum class Section { kOutside, kFormat, kData, kFogra };

  const char* W() const { return words_.Word(); }

 public:
  const QsaMeasTextFault& Fault() const { return fault_.kind == QsaMeasTextFaultKind::kNone ? rows_.Fault() : fault_; }

 private:
  // Values no colour can have are refused by patch and channel.  (An
  // emission block, in the instrument's own units, is not checked.)
  //
  // Lab values beside XYZ values are those of the XYZ values, which may be
  // absolute (a display's in cd/m2, L* far above 100): the XYZ values are
  // the measurement then, and the Lab values are not held to a surface's.
  QsaStatus PossibleValues() {
    if (set_->colorSpace == kQsaSigLab && HasGroup(kQsaSigXYZ)) return kQsaOk;
    return QsaMeasDescribeImpossibleValue(set_.get(), &fault_) ? kQsaUnreadableText : kQsaOk;
  }

  bool HasGroup(icColorSpaceSignature space) const {
    for (const QsaMeasField& field : fields_.fields)
      if (field.kind == QsaMeasFieldKind::kGroup && field.space == space) return true;
    return false;
  }
  bool LayoutKnown() const { return QsaMeasChartLayoutKnown(identifier_.chart); }

  // ---- Passes

  QsaStatus Pass(bool second) {
    words_.Rewind();
    section_ = Section::kOutside;
    rows_.StartPass();
    numberOfSets_ = -1;
    columnCount_ = 0;
    dataEnded_ = false;
    while (!dataEnded_ && words_.Next()) {
      QsaStatus status = SectionWord(second);
      if (status != kQsaOk) return status;
    }
    if (CutOff()) return kQsaTextCutOff;
    // A row cut short by the end of the data is damaged.
    if (rows_.Open()) return kQsaUnreadableText;
    if (rows_.Count() == 0) return kQsaUnreadableText;
    // A file declares its row count; one with fewer or more rows is damaged.
    if (numberOfSets_ >= 0 && rows_.Count() != numberOfSets_) {
      fault_.kind = QsaMeasTextFaultKind::kSetCount;
      fault_.declared = numberOfSets_;
      fault_.rows = rows_.Count();
      return kQsaUnreadableText;
    }
    return kQsaOk;
  }

  // The text stops inside its data, before "END_DATA", with a row cut
  // short, no row at all, or fewer rows than it declares: the file was cut
  // off.  (Without a declared count, whole rows up to the end are taken.)
  bool CutOff() const {
    if (section_ != Section::kData || dataEnded_) return false;
    return rows_.Open() || rows_.Count() == 0 || (numberOfSets_ >= 0 && rows_.Count() < numberOfSets_);
  }

  QsaStatus SectionWord(bool second) {
    switch (section_) {
      case Section::kOutside: return OutsideWord(second);
      case Section::kFormat: return FormatWord(second);
      case Section::kData: return DataSectionWord(second);
      case Section::kFogra: return FograWord(second);
    }
    return kQsaOk;
  }

  // ---- Outside the sections: section words and keywords

  QsaStatus OutsideWord(bool second) {
    const char* w = W();
    if (Is(w, "BEGIN_DATA_FORMAT")) return BeginFormat(second);
    if (Is(w, "BEGIN_DATA")) return BeginData(second);
    if (Is(w, "QSAROWLENGTH")) return RowLength();
    if (Is(w, "QSASAMPLEIDS")) return OwnSampleIds();
    if (Is(w, "NUMBER_OF_SETS")) return NumberOfSets();
    for (int i = 0; i < 4; ++i)
      if (Is(w, (std::string("BEGIN_FOGRA_") + kFograSuffixes[i]).c_str())) return BeginFogra(i);
    for (const char* keyword : kStoredKeywords) {
      if (!Is(w, keyword)) continue;
      if (words_.Next(false) && second) return QsaMeasDataSetKeyword(set_.get(), keyword, W());
      return kQsaOk;
    }
    return kQsaOk;
  }

  QsaStatus RowLength() {
    int32_t length = 0;
    if (words_.Next(false) && ParseInt(W(), &length) && length > 0 && length <= UINT16_MAX) rowLength_ = length;
    written_ = true;
    return kQsaOk;
  }

  QsaStatus NumberOfSets() {
    int32_t sets = 0;
    if (!words_.Next(false) || !ParseInt(W(), &sets) || sets < 0) return kQsaUnreadableText;
    if (identifier_.chart == QsaMeasChartKind::kMediaWedge && sets != kMediaWedgeSets) return kQsaUnreadableText;
    numberOfSets_ = sets;
    return kQsaOk;
  }

  // The ids of the sample-id column are the patches' own, also where the
  // device values match a known chart (the value only names them).
  QsaStatus OwnSampleIds() {
    words_.Next(false);
    ownIds_ = true;
    return kQsaOk;
  }

  // ---- The field list

  QsaStatus BeginFormat(bool second) {
    section_ = Section::kFormat;
    columnCount_ = 0;
    // A later field list replaces an earlier one.
    if (!second) {
      QsaMeasClearFields(&fields_);
      columnNames_.clear();
    }
    return kQsaOk;
  }

  QsaStatus FormatWord(bool second) {
    if (Is(W(), "END_DATA_FORMAT")) {
      section_ = Section::kOutside;
      if (fields_.sampleNameExact) written_ = true;
      return kQsaOk;
    }
    int column = columnCount_++;
    if (second) return kQsaOk;
    columnNames_.push_back(W());
    return QsaMeasRecogniseField(&fields_, W(), column);
  }

  // ---- The data

  QsaStatus BeginData(bool second) {
    if (columnCount_ == 0) return kQsaNoConversion;
    QsaStatus status = QsaMeasSelectGroups(fields_, wanted_, &groups_);
    if (status == kQsaNoConversion && wanted_ == kQsaSigSpectrum) DescribeBands();
    if (status != kQsaOk) return status;
    if (!second && !groups_.hasDevice) charts_.RuleOutAll();
    section_ = Section::kData;
    rows_.StartSection(RowsOfPass(second));
    return kQsaOk;
  }

  // The spectra the file holds instead of the wanted ones, when it holds any.
  void DescribeBands() {
    const std::vector<QsaMeasBand>& bands = fields_.bands;
    if (bands.empty()) return;
    fault_.kind = QsaMeasTextFaultKind::kSpectralRange;
    fault_.firstNm = bands.front().nm;
    fault_.lastNm = bands.back().nm;
    fault_.bands = int32_t(bands.size());
    fault_.stepNm = bands.size() > 1 ? bands[1].nm - bands[0].nm : 0;
    for (size_t i = 1; i < bands.size(); ++i)
      if (bands[i].nm - bands[i - 1].nm != fault_.stepNm || bands[i].column != bands[i - 1].column + 1)
        fault_.stepNm = 0;
  }

  RowSource RowsOfPass(bool second) {
    RowSource source;
    source.fields = &fields_;
    source.columnNames = &columnNames_;
    source.groups = &groups_;
    source.columns = columnCount_;
    if (!second && !LayoutKnown()) source.compare = &charts_;
    if (second) source.set = set_.get();
    // A file of this system takes its ids from the chart its values match,
    // unless it says they are its own; other files keep theirs.
    const bool chartIds = written_ && !ownIds_;
    if (second && charts_.Matched() && chartIds) source.idChart = &charts_;
    if (second && charts_.Matched() && !chartIds) source.fallbackChart = &charts_;
    source.readNames = readNames_;
    source.mediaWedge = identifier_.chart == QsaMeasChartKind::kMediaWedge;
    return source;
  }

  QsaStatus DataSectionWord(bool second) {
    if (!Is(W(), "END_DATA")) return rows_.Word(W());
    dataEnded_ = true;
    if (!rows_.Open() && words_.Next() && std::strcmp(W(), "BEGIN_DATA_EMISSION") == 0 && second) ReadEmission();
    return kQsaOk;
  }

  void ReadEmission() {
    if (set_->colorSpace != kQsaSigSpectrum || depth_ >= kMaxEmissionDepth) return;
    QsaMeasData* emission = nullptr;
    QsaMeasTextFault ignored;  // an emission block that does not read is left out
    if (ReadPlainText(words_.Text() + words_.Position(), kQsaSigSpectrum, true, depth_ + 1, &emission, &ignored) ==
        kQsaOk)
      set_->emission = emission;
  }

  // ---- Information blocks of media wedges

  QsaStatus BeginFogra(int block) {
    section_ = Section::kFogra;
    fograBlock_ = block;
    fograStart_ = fograEnd_ = words_.Position();
    return kQsaOk;
  }

  QsaStatus FograWord(bool second) {
    if (!Is(W(), (std::string("END_FOGRA_") + kFograSuffixes[fograBlock_]).c_str())) {
      fograEnd_ = words_.Position();
      return kQsaOk;
    }
    section_ = Section::kOutside;
    if (!second || identifier_.chart != QsaMeasChartKind::kMediaWedge) return kQsaOk;
    std::string raw(words_.Text() + fograStart_, fograEnd_ - fograStart_);
    return QsaMeasDataSetKeyword(set_.get(), (std::string("FOGRA_") + kFograSuffixes[fograBlock_]).c_str(),
                                 raw.c_str());
  }

  // ---- The data set, between the passes

  const char* FormatOfSet() {
    if (written_ && !LayoutKnown()) {
      const char* format = charts_.Match(rows_.Count());
      if (format) return format;
    }
    const char* format = QsaMeasChartFormat(identifier_.chart);
    if (format) return format;
    return identifier_.rememberedFormat.empty() ? nullptr : identifier_.rememberedFormat.c_str();
  }

  QsaStatus CreateSet() {
    // A file of another program is matched too, for the ids its rows lack.
    if (!written_ && !LayoutKnown()) charts_.Match(rows_.Count());
    const char* format = FormatOfSet();
    int rowLength = rowLength_;
    if (rowLength == 0 && (identifier_.chart == QsaMeasChartKind::kEci || identifier_.chart == QsaMeasChartKind::kIs2))
      rowLength = 33;
    set_.reset(QsaMeasDataNew(groups_.group.field.space, rows_.Count(), rowLength));
    if (!set_) return kQsaOutOfMemory;
    if (format) return QsaMeasDataSetKeyword(set_.get(), "FORMAT", format);
    return kQsaOk;
  }

  Words words_;
  icColorSpaceSignature wanted_;
  bool readNames_;
  int depth_;

  QsaMeasIdentifier identifier_;
  bool written_ = false;  // the file counts as written by this system
  bool ownIds_ = false;   // its sample ids hold even where a chart matches
  int rowLength_ = 0;
  QsaMeasFieldTable fields_;
  std::vector<std::string> columnNames_;
  QsaMeasGroups groups_;
  QsaMeasChartMatcher charts_;

  Section section_ = Section::kOutside;
  int columnCount_ = 0;
  bool dataEnded_ = false;
  DataRows rows_;
  int32_t numberOfSets_ = -1;
  QsaMeasTextFault fault_;
  int fograBlock_ = 0;
  size_t fograStart_ = 0;
  size_t fograEnd_ = 0;

  QsaMeasDataPtr set_;
};

QsaStatus ReadPlainText(const char* text, icColorSpaceSignature wanted, bool readNames, int depth,
                        QsaMeasData** out, QsaMeasTextFault* fault) {
  try {
    Reader reader(text, wanted, readNames, depth);
    const QsaStatus status = reader.Read(out);
    if (status != kQsaOk) *fault = reader.Fault();
    return status;
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
}

bool OnlyBlanks(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (!QsaIsSpace(text[i])) return false;
  return true;
}

// The reader stops at the first zero byte: one with text after it is
// damage inside the file, not the end of a file cut off.
bool ZeroByteInside(const char* text, size_t length) {
  const size_t end = std::strlen(text);
  if (end >= length) return false;
  for (size_t i = end; i < length; ++i)
    if (text[i] != 0) return true;
  return false;
}

// The plain text read.  The reader stops at a zero byte: when one stands
// inside the text and the read fails without naming a fault of its own,
// or seems cut off, the zero byte is the damage.
QsaStatus ReadWholeText(const char* text, size_t length, icColorSpaceSignature wanted, bool readNames,
                        QsaMeasData** out) {
  QsaStatus status = ReadPlainText(text, wanted, readNames, 0, out, &gLastFault);
  const bool named = gLastFault.kind != QsaMeasTextFaultKind::kNone && status != kQsaTextCutOff;
  const bool told = status == kQsaTextCutOff || status == kQsaUnreadableText || status == kQsaNoConversion;
  if (!told || named || !ZeroByteInside(text, length)) return status;
  gLastFault = QsaMeasTextFault();
  gLastFault.kind = QsaMeasTextFaultKind::kZeroByte;
  return kQsaUnreadableText;
}

// Where a data section's marker ("BEGIN_DATA" in any letter case) first
// stands in the length bytes, zero bytes or not; length when nowhere.
size_t DataSectionMarker(const char* text, size_t length) {
  static const char kMarker[] = "BEGIN_DATA";
  const size_t n = sizeof(kMarker) - 1;
  for (size_t i = 0; i + n <= length; ++i) {
    size_t k = 0;
    while (k < n && std::toupper(static_cast<unsigned char>(text[i + k])) == kMarker[k]) ++k;
    if (k == n) return i;
  }
  return length;
}

}  // namespace

void QsaDescrambleReset() { gScrambleKey = kScrambleStart; }

void QsaDescramble(const uint8_t* source, uint8_t* destination, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    gScrambleKey = static_cast<uint16_t>((gScrambleKey + kScrambleStep) % 256);
    destination[i] = static_cast<uint8_t>(source[i] - gScrambleKey);
  }
}

QsaMeasTextFault& QsaMeasLastTextFault() { return gLastFault; }

QsaStatus QsaMeasDataReadText(const char* text, size_t length, icColorSpaceSignature wanted, bool readNames,
                              bool allowScrambled, QsaMeasData** out) {
  gLastFault = QsaMeasTextFault();
  if (!text || !out) return kQsaBadArgument;
  *out = nullptr;
  if (OnlyBlanks(text, length)) {
    gLastFault.kind = QsaMeasTextFaultKind::kEmpty;
    return kQsaUnreadableText;
  }
  // Plain text is told from scrambled text by its structure, whatever the
  // language of its names: a measurement text has a data section, which
  // the reader reads up to the first zero byte.  Scrambled bytes may well
  // be zero, but do not spell the marker: one that stands after a zero
  // byte is a plain text damaged before its data.
  const size_t marker = DataSectionMarker(text, length);
  if (marker < length && marker < std::strlen(text)) return ReadWholeText(text, length, wanted, readNames, out);
  if (marker < length) {
    gLastFault.kind = QsaMeasTextFaultKind::kZeroByte;
    return kQsaUnreadableText;
  }
  if (!allowScrambled) return kQsaUnreadableText;
  auto* plain = static_cast<uint8_t*>(QsaAllocMemory(length + 1));
  if (!plain) return kQsaOutOfMemory;
  QsaDescrambleReset();
  QsaDescramble(reinterpret_cast<const uint8_t*>(text), plain, length);
  plain[length] = 0;
  QsaStatus status = ReadWholeText(reinterpret_cast<const char*>(plain), length, wanted, readNames, out);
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
