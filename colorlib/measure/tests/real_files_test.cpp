// Measurement files that programs other than this one wrote: the
// characterisation data of the free ICC profiles and the chart references
// of the colour-management reference data, as the system packages install
// them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "colorlib/measure/chart_tables.h"
#include "colorlib/measure/meas_loaders.h"
#include "colorlib/measure/tests/test_support.h"
#include "framework/core/property_text.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"

namespace {

const char kInstall[] = "missing: scripts/setup.sh installs the packages icc-profiles-free and argyll-ref";

struct RealFile {
  const char* path;
  int sets;
  icColorSpaceSignature space;  // read without a wanted space
  double first[3];
  icColorSpaceSignature device;  // 0: none
  double firstDevice[4];
};

const RealFile kFiles[] = {
    {"/usr/share/color/icc/FOGRA28L.ti3", 1485, kQsaSigLab, {92.37, -0.70, 1.52}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/FOGRA29L.ti3", 1485, kQsaSigLab, {95.71, 0.61, -2.32}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/FOGRA30L.ti3", 1485, kQsaSigLab, {95.93, -0.77, 3.85}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/FOGRA39L.ti3", 1617, kQsaSigLab, {95.00, 0.00, -2.00}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/FOGRA40L.ti3", 1617, kQsaSigLab, {89.15, -0.02, 4.63}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/TR002.ti3", 928, kQsaSigLab, {56.58, -23.4, -26.45}, kQsaSigCMYK, {100, 0, 0, 0}},
    {"/usr/share/color/icc/TR003.ti3", 1617, kQsaSigLab, {92.5, 0, 0}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/TR005.ti3", 1617, kQsaSigLab, {90.06, -0.01, 4.14}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/icc/TR006.ti3", 1617, kQsaSigLab, {95, -0.02, -1.96}, kQsaSigCMYK, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/CMP_Digital_Target-4.cie", 570, kQsaSigXYZ, {19.991, 14.120, 27.886}, kQsaSigRGB, {106.60, 73.896, 140.50, 0}},
    {"/usr/share/color/argyll/ref/CMP_Digital_Target-4.ti2", 570, kQsaSigXYZ, {19.991, 14.120, 27.886}, kQsaSigRGB, {106.60, 73.896, 140.50, 0}},
    {"/usr/share/color/argyll/ref/ColorChecker.cie", 24, kQsaSigLab, {37.99, 13.56, 14.06}, 0, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/ColorChecker.ti2", 24, kQsaSigXYZ, {11.773, 10.213, 4.9219}, kQsaSigRGB, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/ColorCheckerDC.ti2", 240, kQsaSigXYZ, {74.79, 77.56, 64.46}, kQsaSigRGB, {95.27, 94.34, 100, 0}},
    {"/usr/share/color/argyll/ref/ColorCheckerPassport.cie", 50, kQsaSigLab, {51.020256, 55.280672, 28.133194}, 0, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/ColorCheckerSG.ti2", 140, kQsaSigXYZ, {88.2480, 87.5060, 67.6240}, kQsaSigRGB, {99.2353, 99.7118, 99.5554, 0}},
    {"/usr/share/color/argyll/ref/ECI2002.ti2", 1539, kQsaSigXYZ, {82.670, 85.770, 75.100}, kQsaSigCMYK, {0.0000, 0.0000, 0.0000, 0.0000}},
    {"/usr/share/color/argyll/ref/ECI2002R.ti2", 1485, kQsaSigXYZ, {42.793, 42.608, 32.296}, kQsaSigCMYK, {10, 20, 20, 20}},
    {"/usr/share/color/argyll/ref/FograStrip2.ti1", 46, kQsaSigXYZ, {19.21, 25.37, 45.6}, kQsaSigCMYK, {100, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/FograStrip2_2.ti2", 46, kQsaSigXYZ, {19.21, 25.37, 45.6}, kQsaSigCMYK, {100, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/FograStrip3.ti1", 72, kQsaSigXYZ, {14.91, 22.41, 53.72}, kQsaSigCMYK, {100, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/FograStrip3_3.ti2", 72, kQsaSigXYZ, {14.91, 22.41, 53.72}, kQsaSigCMYK, {100, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/QPcard_201.cie", 30, kQsaSigXYZ, {47.8, 50.5, 53.2}, 0, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/QPcard_202.cie", 35, kQsaSigLab, {86.757375, 1.825575, 81.545134}, 0, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/SpyderChecker.cie", 48, kQsaSigXYZ, {35.76, 28.63, 20.95}, 0, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/SpyderChecker24.cie", 24, kQsaSigXYZ, {85.00, 89.31, 96.33}, 0, {0, 0, 0, 0}},
    {"/usr/share/color/argyll/ref/ccxx.ti1", 4, kQsaSigXYZ, {95.046, 100.00, 108.91}, kQsaSigRGB, {100.00, 100.00, 100.00, 0}},
    {"/usr/share/color/argyll/ref/i1_RGB_Scan_1.4.ti2", 288, kQsaSigXYZ, {0.52, 0.59, 0.56}, kQsaSigRGB, {0, 0, 0, 0}},
    // A calibration file: its RGB_R group is the data; the index column is not a field.
    {"/usr/share/color/argyll/ref/linear.cal", 256, kQsaSigRGB, {0, 0, 0}, 0, {0, 0, 0, 0}},
};

// The keyword store as name and value pairs (the value in its quoted form).
std::map<std::string, std::string> Keywords(const QsaMeasData* ds) {
  std::map<std::string, std::string> result;
  if (!ds->keywords) return result;
  char* text = nullptr;
  if (QsaWritePropertyTreeToMemory(ds->keywords, &text) != kQsaOk) return {{"?", "unwritable"}};
  std::istringstream lines(text ? text : "");
  QsaFreeMemory(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // CR LF line ends on Windows
    const size_t equals = line.find(" = ");
    result[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 3);
  }
  return result;
}

// The header keywords the writer adds when a set lacks them, in their
// quoted form.
const std::map<std::string, std::string> kWriterDefaults = {
    {"INSTRUMENTATION", "\"Unknown\""},
    {"MEASUREMENT_SOURCE", "\"Illumination=Unknown\tObserverAngle=Unknown\tWhiteBase=Abs\tFilter=Unknown\""},
    {"DESCRIPTOR", "\"Output Characterisation\""},
};

std::string ReadAll(const std::string& path) {
  FILE* file = nullptr;
  if (QsaOpenFile(path.c_str(), kQsaFileRead, &file) != kQsaOk) return "";
  long size = 0;
  char* text = QsaReadWholeFile(file, &size);
  QsaCloseFile(file);
  std::string result(text ? text : "", text ? size : 0);
  QsaFreeMemory(text);
  return result;
}

// Loads a real file's data set and, when the file has one, its device set.
QsaStatus LoadRealFile(const std::string& path, const RealFile& f, Set* ds, Set* device) {
  QsaMeasData* read = nullptr;
  QsaStatus status = QsaMeasDataLoadText(path.c_str(), 0, true, false, &read);
  ds->reset(read);
  if (status != kQsaOk || !f.device) return status;
  read = nullptr;
  status = QsaMeasDataLoadText(path.c_str(), f.device, false, false, &read);
  device->reset(read);
  return status;
}

TEST(RealFiles, ReadWithTheirCountsSpacesAndValues) {
  for (const RealFile& f : kFiles) {
    std::string path = HostPath(f.path);
    SCOPED_TRACE(f.path);
    ASSERT_TRUE(QsaFileExists(path.c_str())) << kInstall;
    Set ds, device;
    ASSERT_EQ(LoadRealFile(path, f, &ds, &device), kQsaOk);
    EXPECT_EQ(ds->count, f.sets);
    EXPECT_EQ(ds->colorSpace, f.space);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ds->values[c], f.first[c], 1e-9);
    if (f.device) {
      EXPECT_EQ(device->count, f.sets);
      EXPECT_EQ(device->colorSpace, f.device);
      for (int c = 0; c < device->channels; ++c) EXPECT_NEAR(device->values[c], f.firstDevice[c], 1e-9);
    }
  }
}

TEST(RealFiles, WriteThenReadKeepsEveryPatch) {
  int withKeywords = 0;
  for (const RealFile& f : kFiles) {
    std::string path = HostPath(f.path);
    SCOPED_TRACE(f.path);
    ASSERT_TRUE(QsaFileExists(path.c_str())) << kInstall;
    Set ds, device;
    ASSERT_EQ(LoadRealFile(path, f, &ds, &device), kQsaOk);
    Set back;
    ASSERT_EQ(ReadString(WriteToString(ds.get(), device.get()), &back, f.space), kQsaOk);
    ASSERT_EQ(back->count, ds->count);
    // Every keyword comes back with its value.  The written text may add
    // only the writer's default header keywords and, for a standard chart
    // (the text counts as ours), its FORMAT.
    const std::map<std::string, std::string> original = Keywords(ds.get()), keywords = Keywords(back.get());
    for (const auto& [name, value] : original) {
      auto found = keywords.find(name);
      EXPECT_TRUE(found != keywords.end() && found->second == value) << name << " = " << value;
    }
    for (const auto& [name, value] : keywords) {
      if (original.count(name)) continue;
      if (name == "FORMAT") {
        EXPECT_EQ(value.rfind("\"KESA_", 0), 0u) << value;
        continue;
      }
      auto fallback = kWriterDefaults.find(name);
      EXPECT_TRUE(fallback != kWriterDefaults.end() && fallback->second == value) << name << " = " << value;
    }
    withKeywords += !original.empty();
    for (int i = 0; i < ds->count * 3; ++i) ASSERT_NEAR(back->values[i], ds->values[i], 0.0051) << i;
    for (int i = 0; i < ds->count; ++i) {
      char a[256], b[256];
      QsaMeasDataGetPatchLabel(ds.get(), i, a, sizeof(a));
      QsaMeasDataGetPatchLabel(back.get(), i, b, sizeof(b));
      ASSERT_STREQ(a, b);
      ASSERT_EQ(back->patches[i].sampleId, ds->patches[i].sampleId);
    }
  }
  EXPECT_GT(withKeywords, 0);  // the comparison above saw real keywords
}

// Marked as written by this system, the standard printer charts among the
// files are recognised by their device values.
// The random ECI 2002 chart with one sample id that is no number, read as
// its CMYK values: written and read again, every patch keeps its id, also
// where the chart itself is recognised by its values.
TEST(RealFiles, SampleIdsSurviveAWriteAndARead) {
  std::string text = ReadAll("/usr/share/color/argyll/ref/ECI2002R.ti2");
  ASSERT_FALSE(text.empty()) << kInstall;
  const size_t at = text.find("\n1065\t");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 1, 4, "MEASUREMENT_SOU1065");
  QsaMeasData* read = nullptr;
  ASSERT_EQ(QsaMeasDataFromText(text.c_str(), text.size(), kQsaSigCMYK, false, false, &read), kQsaOk);
  Set first(read);
  char* written = QsaMeasDataWriteText(first.get(), nullptr, false);
  ASSERT_NE(written, nullptr);
  read = nullptr;
  const QsaStatus status = QsaMeasDataFromText(written, std::strlen(written), kQsaSigCMYK, false, false, &read);
  QsaFreeMemory(written);
  ASSERT_EQ(status, kQsaOk);
  Set back(read);
  ASSERT_EQ(back->count, first->count);
  for (int i = 0; i < first->count; ++i)
    EXPECT_EQ(back->patches[i].sampleId, first->patches[i].sampleId) << "patch " << i;
}

TEST(RealFiles, StandardChartsAreRecognised) {
  const struct {
    const char* path;
    const char* format;
  } charts[] = {
      {"/usr/share/color/icc/FOGRA28L.ti3", "KESA_ECI2002"},
      {"/usr/share/color/icc/FOGRA29L.ti3", "KESA_ECI2002"},
      {"/usr/share/color/icc/FOGRA30L.ti3", "KESA_ECI2002"},
      {"/usr/share/color/icc/FOGRA39L.ti3", "KESA_IS126422"},
      {"/usr/share/color/icc/FOGRA40L.ti3", "KESA_IS126422"},
      {"/usr/share/color/icc/TR002.ti3", "KESA_IS12642"},
      {"/usr/share/color/icc/TR003.ti3", "KESA_IS126422"},
      {"/usr/share/color/icc/TR005.ti3", "KESA_IS126422"},
      {"/usr/share/color/icc/TR006.ti3", "KESA_IS126422"},
      {"/usr/share/color/argyll/ref/ECI2002R.ti2", "KESA_ECI2002"},
      {"/usr/share/color/argyll/ref/ECI2002.ti2", nullptr},
      {"/usr/share/color/argyll/ref/FograStrip2.ti1", nullptr},
  };
  for (const auto& chart : charts) {
    SCOPED_TRACE(chart.path);
    std::string text = ReadAll(HostPath(chart.path));
    ASSERT_FALSE(text.empty()) << kInstall;
    Set ds;
    ASSERT_EQ(ReadString("QSAROWLENGTH 33\n" + text, &ds, kQsaSigCMYK), kQsaOk);
    EXPECT_EQ(ds->rowLength, 33);
    const char* format = QsaMeasDataGetKeyword(ds.get(), "FORMAT", nullptr);
    if (chart.format)
      EXPECT_STREQ(format, chart.format);
    else
      EXPECT_EQ(format, nullptr);
    // The ids come from the chart and agree with the file's own.
    Set plain;
    ASSERT_EQ(ReadString(text, &plain, kQsaSigCMYK), kQsaOk);
    for (int i = 0; i < ds->count; ++i) ASSERT_EQ(ds->patches[i].sampleId, plain->patches[i].sampleId) << i;
  }
}

// The 1485-patch tables agree with the public definition of the chart's
// random layout: in its file order, by sample id, and read across its 45
// strips of 33 patches; a file in that last order is recognised by it.
TEST(RealFiles, ChartTablesAgreeWithThePublishedRandomLayout) {
  std::string text = ReadAll(HostPath("/usr/share/color/argyll/ref/ECI2002R.ti2"));
  ASSERT_FALSE(text.empty()) << kInstall;
  Set chart;
  ASSERT_EQ(ReadString(text, &chart, kQsaSigCMYK), kQsaOk);
  ASSERT_EQ(chart->count, 1485);
  auto expectRow = [&chart](const QsaChartTable& table, int row, int from) {
    for (int c = 0; c < 4; ++c) ASSERT_EQ(table.values[row][c], chart->values[from * 4 + c]) << row;
    if (table.sampleIds) ASSERT_EQ(table.sampleIds[row], chart->patches[from].sampleId) << row;
  };
  for (int i = 0; i < 1485; ++i) {
    expectRow(kQsaChartEci2002Random, i, i);
    expectRow(kQsaChartEci2002, chart->patches[i].sampleId - 1, i);
    expectRow(kQsaChartEci2002RandomByPatch, (i % 33) * 45 + i / 33, i);
  }

  std::string across =
      "QSAROWLENGTH 45\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (int row = 0; row < 1494; ++row) {
    int from = row < 1485 ? (row % 45) * 33 + row / 45 : 0;
    across += "0";
    for (int c = 0; c < 4; ++c) across += " " + std::to_string(chart->values[from * 4 + c]);
    across += "\n";
  }
  Set ds;
  ASSERT_EQ(ReadString(across + "END_DATA\n", &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "KESA_ECI2002");
  for (int row = 0; row < 1485; ++row)
    ASSERT_EQ(ds->patches[row].sampleId, chart->patches[(row % 45) * 33 + row / 45].sampleId) << row;
  EXPECT_EQ(ds->patches[1493].sampleId, 1494);
}

}  // namespace
