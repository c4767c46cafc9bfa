// CGATS/IT8 text writer of measurement data sets.
#include "colorlib/measure/meas_text_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/chart_tables.h"
#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_numbers.h"
#include "colorlib/measure/meas_text_charts.h"
#include "colorlib/measure/meas_text_reader.h"
#include "framework/core/memory.h"
#include "framework/core/platform_services.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"
#include "framework/platform/text_utils.h"

namespace {

// Turns a measurement data set into chart text. ModeOf settles the layout once from the FORMAT
// keyword, and WriteSet hands that choice to the header, the field list and the rows, so the named
// fields and the written values stay in step. All text is gathered in a TextBuilder with bare CR
// line ends; QsaMeasDataToText adds the LFs, and the file functions write that result.
// QsaMeasDataWriteText also reads its own text back and writes it a second time, with a mark, when
// reading would change the sample ids.
struct Mode {
  bool standard = false;
  bool ownIds = false;                  // the ids hold even where a chart matches the values
  const char* firstLine = nullptr;      // FORMAT value written as the first line
  const QsaChartTable* chart = nullptr;  // device values added to a non-'CMYK' set
};

// A set without FORMAT, or with an empty one, gets the default layout, and so does a media wedge,
// whose FORMAT is not written as a first line either. A FORMAT without a chart table still gives a
// first line but leaves standard false. firstLine points into the set's own keyword, so the set
// must outlive the mode.
Mode ModeOf(const QsaMeasData* ds) {
  Mode mode;
  const char* format = QsaMeasDataGetKeyword(ds, "FORMAT", nullptr);
  if (!format || !*format) return mode;
  const QsaMeasChartKind chart = QsaMeasChartOfFormat(format);
  if (chart == QsaMeasChartKind::kMediaWedge) return mode;
  mode.firstLine = format;
  mode.chart = QsaMeasChartTable(chart);
  mode.standard = mode.chart != nullptr;
  return mode;
}

class TextBuilder {
 public:
  void Text(const char* text) { out_ += text; }
  void Int(int value) {
    char buffer[16];
    // to_chars adds no terminating zero, so the end pointer it returns bounds the append.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out_.append(buffer, result.ptr);
  }
  // "\t%.2f" or "\t%.4f", independent of the process locale.
  void Value(double value, int decimals) {
    out_ += '\t';
    QsaMeasAppendNumber(out_, value, decimals);
  }
  // A CMYK value as Value with two decimals, except that one that counts as
  // ink on reading (QsaMeasDataNormalise) but would show as 0.00 is written
  // whole: a trace of black or colour never turns the set into CMY or GRAY
  // when it is read back.
  void InkValue(double value) {
    // Values up to kQsaMeasNoInk may show as 0.00, since they count as no ink anyway; from 0.005
    // on two decimals no longer round to zero.
    if (std::fabs(value) <= kQsaMeasNoInk || std::fabs(value) >= 0.005) return Value(value, 2);
    out_ += '\t';
    QsaMeasAppendShortestNumber(out_, value);
  }
  // A value between double quotes that reads back as one word.
  void Quoted(const char* value) {
    out_ += '"';
    for (const char* p = value; *p; ++p) {
      if (*p == '"') {
        out_ += '\'';
      } else if (*p == '\r' || *p == '\n') {
        out_ += ' ';
        // A CR LF pair gives one blank, not two; looking at p[1] stays inside the string because
        // at worst it is the terminating zero.
        if (*p == '\r' && p[1] == '\n') ++p;
      } else {
        out_ += *p;
      }
    }
    out_ += '"';
  }
  void Keyword(const char* name, const char* value) {
    Text(name);
    Text("\t");
    Quoted(value);
    Text("\r");
  }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

// Whether the text can stand without quotes as one field: not empty, no leading "#", no blank,
// TAB, line end or double quote. A "#" further in is accepted.
bool IsPlainWord(const char* text) {
  if (!*text || *text == '#') return false;
  for (const char* p = text; *p; ++p)
    if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '"') return false;
  return true;
}

void WriteKeywordIfPresent(TextBuilder& out, const QsaMeasData* ds, const char* name) {
  const char* value = QsaMeasDataGetKeyword(ds, name, nullptr);
  if (value) out.Keyword(name, value);
}

// The first line: the FORMAT value as one word.
void WriteFirstLine(TextBuilder& out, const char* format) {
  // Characters are replaced one for one, so "A B" becomes "A_B" and the line stays a single word.
  for (const char* p = format; *p; ++p) {
    char c = *p;
    out.str() += (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"') ? '_' : c;
  }
  out.Text("\r");
}

void WriteHeader(TextBuilder& out, const QsaMeasData* ds, const Mode& mode) {
  // Decides between the fixed ORIGINATOR block and the QSA keywords. A set of 928 patches with row
  // length 38 takes the fixed block even without a chart table, but keeps the non-standard field
  // names, as those depend on mode.standard alone.
  bool fixedOriginator = mode.standard || (ds->count == 928 && ds->rowLength == 38);
  if (fixedOriginator) {
    // The fixed lines the profile engine expects; a set that carries its own
    // values (read from another file) keeps them, so they survive writing.
    out.Keyword("ORIGINATOR", QsaMeasDataGetKeyword(ds, "ORIGINATOR", ""));
    out.Keyword("DESCRIPTOR", QsaMeasDataGetKeyword(ds, "DESCRIPTOR", "Output Characterisation"));
    out.Keyword("PRINT_CONDITIONS", QsaMeasDataGetKeyword(ds, "PRINT_CONDITIONS", ""));
  } else {
    out.Text("QSAROWLENGTH\t");
    out.Int(ds->rowLength);
    out.Text("\r");
    if (mode.ownIds) out.Text("QSASAMPLEIDS\t\"Own\"\r");
    const char* separation = QsaMeasDataGetKeyword(ds, "QSAMCSEPARATION", nullptr);
    if (separation) {
      out.Text("QSAMCSEPARATION ");
      // An empty value, or one with blanks or quotes, goes through Quoted so that it still counts
      // as one value.
      if (IsPlainWord(separation))
        out.Text(separation);
      else
        out.Quoted(separation);
      out.Text("\r");
    }
  }
  const char* dctc = QsaMeasDataGetKeyword(ds, "DCTC-ID", nullptr);
  if (dctc && *dctc) out.Keyword("DCTC-ID", dctc);
  // The channel keywords go out only along with QSAMCOPTIONS, and before it. The format pads to
  // two digits, giving QSAMCCHANNEL01 to QSAMCCHANNEL10; channels the set lacks are skipped.
  if (QsaMeasDataGetKeyword(ds, "QSAMCOPTIONS", nullptr)) {
    for (int n = 1; n <= 10; ++n) {
      char name[24];
      std::snprintf(name, sizeof(name), "QSAMCCHANNEL%.2d", n);
      WriteKeywordIfPresent(out, ds, name);
    }
    WriteKeywordIfPresent(out, ds, "QSAMCOPTIONS");
  }
  for (const char* name : {"QSAMCCMYKSEPARATION", "TELVANO_CSV", "Measurement_mode", "CORR_COLORANTS_COUNT",
                           "QSASTRIPPATCHHEIGHT", "QSASTRIPGAPHEIGHT", "DENSITY_FILTER_STANDARD",
                           "DENSITY_WHITE_REFERENCE", "DENSITY_OFFSET_DATA"})
    WriteKeywordIfPresent(out, ds, name);
  // Further keywords the reader keeps, so that they survive writing and
  // reading; each is written only when the data set has it.
  if (!fixedOriginator)
    for (const char* name : {"ORIGINATOR", "DESCRIPTOR", "PRINT_CONDITIONS"}) WriteKeywordIfPresent(out, ds, name);
  for (const char* name : {"Paperwhite", "Mean_dE", "Max_dE", "Primaries"}) WriteKeywordIfPresent(out, ds, name);

  QsaDateTime now;
  QsaGetCurrentDateTime(&now);
  char created[96];
  // Only the date is inside the quotes; the time follows as a "#" remark. Because of this line,
  // two writes of the same set can differ.
  std::snprintf(created, sizeof(created), "CREATED\t\"%d/%d/%d\"  # Time: %02d:%02d\r", now.month, now.day,
                now.year, now.hour, now.minute);
  out.Text(created);

  bool spectral = ds->colorSpace == kQsaSigSpectrum;
  // CIE and spectral sets get these two lines in any case, with "Unknown" entries where the set
  // says nothing; other spaces get them only when the set has them.
  if (QsaColorSpaceIsCIE(ds->colorSpace) || spectral) {
    out.Keyword("INSTRUMENTATION", QsaMeasDataGetKeyword(ds, "INSTRUMENTATION", "Unknown"));
    out.Keyword("MEASUREMENT_SOURCE",
                QsaMeasDataGetKeyword(ds, "MEASUREMENT_SOURCE",
                                      "Illumination=Unknown\tObserverAngle=Unknown\tWhiteBase=Abs\tFilter=Unknown"));
  } else {
    WriteKeywordIfPresent(out, ds, "INSTRUMENTATION");
    WriteKeywordIfPresent(out, ds, "MEASUREMENT_SOURCE");
  }
  if (spectral) {
    // The set's own name goes first: "Emission" here is what makes QsaMeasFindImpossibleValue
    // treat spectra as light powers, and D50 in its place would have them checked as reflectances.
    out.Keyword("ILLUMINATION_NAME", QsaMeasDataGetKeyword(ds, "ILLUMINATION_NAME", "D50"));
    out.Keyword("OBSERVER_ANGLE", QsaMeasDataGetKeyword(ds, "OBSERVER_ANGLE", "2"));
  } else {
    WriteKeywordIfPresent(out, ds, "ILLUMINATION_NAME");
    WriteKeywordIfPresent(out, ds, "OBSERVER_ANGLE");
  }
}

// Field names of a colour space, each preceded by a TAB; returns how many.
int WriteSpaceFields(TextBuilder& out, icColorSpaceSignature space, bool standard) {
  auto names = [&out](std::initializer_list<const char*> list) {
    for (const char* name : list) {
      out.Text("\t");
      out.Text(name);
    }
    return static_cast<int>(list.size());
  };
  switch (space) {
    case kQsaSigCMYK: return names({"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"});
    case kQsaSigCMY: return names({"CMY_C", "CMY_M", "CMY_Y"});
    case kQsaSigRGB: return names({"RGB_R", "RGB_G", "RGB_B"});
    case kQsaSigGray: return names({"GRAY"});
    case kQsaSigHSV: return names({"HSV_H", "HSV_S", "HSV_V"});
    case kQsaSigHLS: return names({"HLS_H", "HLS_L", "HLS_S"});
    case kQsaSigLabK: return names({"LabK_L", "LabK_a", "LabK_b", "LabK_K"});
    case kQsaSigDensity: return names({"densC", "densM", "densY", "densK"});
    case kQsaSigStatus: return names({"delta", "delta1", "delta2", "delta3"});
    default: break;
  }
  if (space == kQsaSigSpectrum) {
    // 380 to 730 in steps of 10 gives (730 - 380) / 10 + 1 = 36 names, the count returned below.
    for (int nm = 380; nm <= 730; nm += 10) {
      out.Text(standard ? "\tSPECTRAL_NM_" : "\tnm");
      out.Int(nm);
    }
    return 36;
  }
  // Any CIE space is listed as both XYZ and Lab, six fields whatever its channel count, because
  // WriteRow converts each colour to both.
  if (QsaColorSpaceIsCIE(space)) return names({"XYZ_X", "XYZ_Y", "XYZ_Z", "LAB_L", "LAB_A", "LAB_B"});
  char code[5];
  QsaSignatureToString(space, code);
  int channels = QsaColorSpaceChannels(space);
  for (int c = 0; c < channels; ++c) {
    char name[16];
    std::snprintf(name, sizeof(name), "\t%s_%c", code, QsaColorSpaceChannelLetter(space, c));
    out.Text(name);
  }
  return channels;
}

// The label of a patch as one field: blanks become "_", trailing "_" turn
// back into blanks; characters that would split the field or open quotes
// are replaced; an empty label or one starting with "#" is quoted.
void WriteLabel(TextBuilder& out, const QsaMeasData* ds, int index) {
  char label[256];
  QsaMeasDataGetPatchLabel(ds, index, label, sizeof(label));
  size_t n = std::strlen(label);
  for (size_t i = 0; i < n; ++i) {
    char& c = label[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
    if (c == '"') c = '\'';
  }
  // Only the run of "_" at the end is turned back. "A 1 " first becomes "A_1_" and then "A_1 ",
  // while a label of blanks alone ends as blanks again.
  for (size_t i = n; i > 0 && label[i - 1] == '_'; --i) label[i - 1] = ' ';
  out.Text("\t");
  // After the steps above a leading blank means the whole label is blank; without quotes it would
  // vanish between the TABs and shift the values by one field.
  if (n == 0 || label[0] == '#' || label[0] == ' ') {
    out.str() += '"';
    out.Text(label);
    out.str() += '"';
  } else {
    out.Text(label);
  }
}

// Reflectances are small factors, so two decimals would lose too much of them.
int DecimalsOf(icColorSpaceSignature space) { return space == kQsaSigSpectrum ? 4 : 2; }

// The values of a row in a space of its own (not converted).
void WriteRowValues(TextBuilder& out, const double* row, int channels, icColorSpaceSignature space) {
  for (int c = 0; c < channels; ++c) {
    if (space == kQsaSigCMYK)
      out.InkValue(row[c]);
    else
      out.Value(row[c], DecimalsOf(space));
  }
}

// Each row starts with its CR, because BEGIN_DATA is written without one. The order of values must
// follow the field list in WriteSet: id, label, device values, then the set's own. False means a
// colour conversion failed, which gives up the whole text.
bool WriteRow(TextBuilder& out, const QsaMeasData* ds, const QsaMeasData* device, const Mode& mode, int i) {
  out.Text("\r");
  out.Int(ds->patches[i].sampleId);
  WriteLabel(out, ds, i);
  if (mode.chart && ds->colorSpace != kQsaSigCMYK) {
    int id = ds->patches[i].sampleId;
    // Chart values are looked up by sample id, not by row: id 1 takes values[0]. An id outside the
    // chart gets four zeros, so the row keeps its field count.
    bool known = id >= 1 && id <= mode.chart->count;
    for (int c = 0; c < 4; ++c) out.Value(known ? mode.chart->values[id - 1][c] : 0.0, 2);
  } else if (device) {
    // Device rows are matched by position i, not by sample id, so both sets must list their
    // patches in the same order.
    const double* row = device->values + static_cast<size_t>(i) * device->channels;
    WriteRowValues(out, row, device->channels, device->colorSpace);
  }
  // Named columns replace the set's own values here, just as they replace its space fields in the
  // field list.
  if (ds->columnCount > 0) {
    for (int32_t c = 0; c < ds->columnCount; ++c) out.Value(ds->columns[c].values[i], 2);
    return true;
  }
  const double* row = ds->values + static_cast<size_t>(i) * ds->channels;
  if (QsaColorSpaceIsCIE(ds->colorSpace)) {
    QsaColorRec xyz, lab;
    double values[kQsaColorValues] = {};
    // The copy is capped at kQsaColorValues, and entries beyond the set's channels stay zero.
    std::memcpy(values, row, sizeof(double) * (ds->channels < kQsaColorValues ? ds->channels : kQsaColorValues));
    if (QsaColorConvert(ds->colorSpace, values, kQsaSigXYZ, &xyz) != kQsaOk) return false;
    if (QsaColorConvert(ds->colorSpace, values, kQsaSigLab, &lab) != kQsaOk) return false;
    for (int c = 0; c < 3; ++c) out.Value(xyz.value[c], 2);
    for (int c = 0; c < 3; ++c) out.Value(lab.value[c], 2);
    return true;
  }
  WriteRowValues(out, row, ds->channels, ds->colorSpace);
  return true;
}

bool WriteSet(TextBuilder& out, const QsaMeasData* ds, const QsaMeasData* device, bool emissionBlock,
              bool ownIds = false) {
  Mode mode = ModeOf(ds);
  mode.ownIds = ownIds;
  // Device columns are dropped where the chart settles the layout, or where they would repeat the
  // set's own space.
  if (mode.standard || !device || device->colorSpace == ds->colorSpace) device = nullptr;
  // Every row reads the device set at the same index, so a shorter one would be read past its end;
  // extra device rows are ignored.
  if (device && device->count < ds->count) return false;
  if (mode.firstLine) WriteFirstLine(out, mode.firstLine);
  if (!emissionBlock) WriteHeader(out, ds, mode);
  if (!mode.standard) {
    int32_t strips = 0;
    const char* text = QsaMeasDataGetKeyword(ds, "NumberOfStrips", nullptr);
    // A missing, unreadable or single strip count is left out.
    if (text && QsaParseInteger(text, &strips, false) && strips > 1) {
      out.Text("NumberOfStrips\t");
      out.Int(strips);
      out.Text("\r");
    }
    out.Text("KEYWORD\t\"SampleID\"\r");
  }
  out.Text("KEYWORD\t\"SAMPLE_NAME\"\r");

  // The field list is built first: its length is the field count.
  TextBuilder fields;
  // Starts at 2 for the id and the name. An XYZ set with a CMYK device set gives 2 + 4 + 6 = 12
  // fields.
  int count = 2;
  fields.Text(mode.standard ? "SAMPLE_ID" : "SampleID");
  fields.Text("\tSAMPLE_NAME");
  if (mode.standard && ds->colorSpace != kQsaSigCMYK) count += WriteSpaceFields(fields, kQsaSigCMYK, true);
  if (device) count += WriteSpaceFields(fields, device->colorSpace, false);
  if (ds->columnCount > 0) {
    for (int32_t c = 0; c < ds->columnCount; ++c) {
      fields.Text("\t");
      // A blank would split the column name into two fields and upset the count.
      for (const char* p = ds->columns[c].name; *p; ++p) fields.str() += (*p == ' ' ? '_' : *p);
    }
    count += ds->columnCount;
  } else {
    count += WriteSpaceFields(fields, ds->colorSpace, mode.standard);
  }
  out.Text("NUMBER_OF_FIELDS\t");
  out.Int(count);
  out.Text("\rBEGIN_DATA_FORMAT\r");
  out.Text(fields.str().c_str());
  out.Text("\rEND_DATA_FORMAT\rNUMBER_OF_SETS\t");
  out.Int(ds->count);
  out.Text("\rBEGIN_DATA");
  for (int i = 0; i < ds->count; ++i)
    if (!WriteRow(out, ds, device, mode, i)) return false;
  out.Text("\rEND_DATA\r");
  // The emission set is written as a nested block with its own field list and rows. Passing
  // emissionBlock as true leaves out its header and stops it from nesting a further one.
  if (ds->columnCount == 0 && ds->emission && !emissionBlock) {
    out.Text("\rBEGIN_DATA_EMISSION\r");
    if (!WriteSet(out, ds->emission, nullptr, true)) return false;
    out.Text("END_DATA_EMISSION\r");
  }
  return true;
}

// A text of this system whose device values match a known chart reads back
// with that chart's sample ids (meas_text_reader.h): true when those differ
// from the set's own.
bool IdsChangeOnReading(const std::string& text, const QsaMeasData* ds) {
  // Skips the costly reading back when no listed chart has this number of rows.
  if (!QsaMeasChartRowsListed(ds->count)) return false;
  QsaMeasData* back = nullptr;
  // A text that cannot be read back counts as unchanged, so the first version is kept.
  if (QsaMeasDataReadText(text.c_str(), text.size(), 0, true, false, &back) != kQsaOk) return false;
  // A differing count settles the answer at once and keeps the loop from indexing past the shorter
  // set.
  bool changed = back->count != ds->count;
  for (int i = 0; !changed && i < ds->count; ++i) changed = back->patches[i].sampleId != ds->patches[i].sampleId;
  QsaMeasDataFree(back);
  return changed;
}

// Copies the terminating zero too; null when memory runs out. The block is released with
// QsaFreeMemory.
char* ToBlock(const std::string& text) {
  auto* block = static_cast<char*>(QsaAllocMemory(text.size() + 1));
  if (block) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

}  // namespace

char* QsaMeasDataWriteText(const QsaMeasData* ds, const QsaMeasData* device, bool emissionBlock) {
  if (!ds) return nullptr;
  try {
    TextBuilder out;
    if (!WriteSet(out, ds, device, emissionBlock)) return nullptr;
    // An emission block has no header that could carry the QSASAMPLEIDS mark, so it is not tested.
    if (!emissionBlock && IdsChangeOnReading(out.str(), ds)) {
      // WriteSet only appends, so the second pass needs an empty builder.
      out = TextBuilder();
      if (!WriteSet(out, ds, device, emissionBlock, true)) return nullptr;
    }
    return ToBlock(out.str());
  } catch (const std::bad_alloc&) {
    // Strings grow throughout the writing; running out of memory there ends as null, like the
    // other failures.
    return nullptr;
  }
}

// Counts the CRs first to size the block exactly: "a\rb\r" has 4 characters and 2 CRs, so 7 bytes
// with the zero. Expects bare CRs, as an LF already present would be doubled. The input is freed
// even when the new block cannot be had, so the caller must not use it again.
char* QsaTextCRToCRLF(char* text) {
  if (!text) return nullptr;
  size_t crs = 0, n = 0;
  for (; text[n]; ++n) crs += text[n] == '\r';
  auto* block = static_cast<char*>(QsaAllocMemory(n + crs + 1));
  if (block) {
    char* out = block;
    for (size_t i = 0; i < n; ++i) {
      *out++ = text[i];
      if (text[i] == '\r') *out++ = '\n';
    }
    *out = '\0';
  }
  QsaFreeMemory(text);
  return block;
}

char* QsaMeasDataToText(const QsaMeasData* ds, const QsaMeasData* device) {
  // A null from the writer passes straight through the conversion, so one null test by the caller
  // covers both steps.
  return QsaTextCRToCRLF(QsaMeasDataWriteText(ds, device, false));
}

QsaStatus QsaMeasDataWriteFile(const QsaMeasData* ds, const QsaMeasData* device, FILE* file) {
  if (!ds) return kQsaOk;
  char* text = QsaMeasDataToText(ds, device);
  // Covers a failed conversion as well as lack of memory, as the text functions return null for
  // both.
  if (!text) return kQsaTextNotMade;
  QsaStatus status = QsaWriteString(file, text);
  QsaFreeMemory(text);
  return status;
}

QsaStatus QsaMeasDataSaveFile(const QsaMeasData* ds, const QsaMeasData* device, const char* path) {
  const QsaStatus status =
      QsaSaveFileWhole(path, [&](FILE* file) { return QsaMeasDataWriteFile(ds, device, file); });
  // A bad-argument result is reported to callers as a file that could not be opened; other results
  // pass unchanged.
  return status == kQsaBadArgument ? kQsaOpenFailed : status;
}
