/*
 * Checks the text form of measurement sets by building small sets in memory, writing them out and
 * comparing lines, fields and line ends with literal text. The tests go from the plain layout
 * through header modes, colour spaces and keywords to hostile values and failed saves. Most follow
 * one path: make a set, set keywords or patches, get the text through WriteToString, then split it
 * with Lines or pick its column row with FieldLine. One test also reads the text back, so there
 * the writer's quoting is judged by what the reader recovers.
 */
#include "colorlib/measure/meas_text_writer.h"

#include <gtest/gtest.h>

#include "colorlib/measure/tests/test_support.h"
#include "framework/core/system_services.h"
#include "framework/platform/c_files.h"
#include "framework/platform/file_system.h"
#ifndef _WIN32
#include "framework/platform/tests/file_size_limit.h"
#endif

namespace {

// CREATED, a TAB, "month/day/year" in quotes, two blanks, "# Time: hh:mm".
bool IsCreatedLine(const std::string& line) {
  // The %n at the end is not counted in sscanf's result, so 5 means both date and time matched;
  // end then tells where the match stopped and must equal the line's length, which rejects
  // trailing text.
  int month = 0, day = 0, year = 0, hour = -1, minute = -1, end = 0;
  if (std::sscanf(line.c_str(), "CREATED\t\"%d/%d/%d\"  # Time: %2d:%2d%n", &month, &day, &year, &hour, &minute,
                  &end) != 5)
    return false;
  // %2d also accepts a single digit, so "9:5" would scan. Formatting the numbers again as "09:05"
  // and comparing with the last five characters insists on leading zeros.
  char time[8];
  std::snprintf(time, sizeof(time), "%02d:%02d", hour, minute);
  return end == static_cast<int>(line.size()) && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         year >= 2000 && line.substr(line.size() - 5) == time;
}

// Patch 0 keeps the values of a new set and patch 1 is pure cyan. Black is 0 in both, which
// decides the colour space found when the text is read back.
Set TwoCmykPatches() {
  Set ds(QsaMeasDataNew(kQsaSigCMYK, 2, 2));
  double cyan[10] = {100, 0, 0, 0};
  QsaMeasDataSetPatch(ds.get(), 1, cyan);
  return ds;
}

TEST(MeasTextWriter, PlainCmykSetGivesExactlyTheseLines) {
  Set ds = TwoCmykPatches();
  std::string text = WriteToString(ds.get());
  std::vector<std::string> lines = Lines(text);
  const std::vector<std::string> expected = {
      "QSAROWLENGTH\t2",
      "CREATED",
      "KEYWORD\t\"SampleID\"",
      "KEYWORD\t\"SAMPLE_NAME\"",
      "NUMBER_OF_FIELDS\t6",
      "BEGIN_DATA_FORMAT",
      "SampleID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K",
      "END_DATA_FORMAT",
      "NUMBER_OF_SETS\t2",
      "BEGIN_DATA",
      "1\tA1\t0.00\t0.00\t0.00\t0.00",
      "2\tA2\t100.00\t0.00\t0.00\t0.00",
      "END_DATA",
  };
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 1)
      EXPECT_TRUE(IsCreatedLine(lines[i])) << lines[i];
    else
      EXPECT_EQ(lines[i], expected[i]);
  }
  // Every line ends with CR LF, and nothing else breaks lines.
  size_t crlf = 0;
  // Each true comparison adds 1. Writing the bound as i + 1 keeps the look-ahead inside the text
  // and avoids unsigned wrap-around when the text is empty.
  for (size_t i = 0; i + 1 < text.size(); ++i) crlf += text[i] == '\r' && text[i + 1] == '\n';
  EXPECT_EQ(crlf, expected.size());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // With false as the last argument the text contains no LF at all. The caller owns the returned
  // buffer and releases it with QsaFreeMemory.
  char* cr = QsaMeasDataWriteText(ds.get(), nullptr, false);
  EXPECT_EQ(std::strchr(cr, '\n'), nullptr);
  QsaFreeMemory(cr);
}

// Returns the column names, the line after BEGIN_DATA_FORMAT. Without such a line the result is
// empty, so a comparison with expected names fails rather than reading past the end.
std::string FieldLine(const std::string& text) {
  std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "BEGIN_DATA_FORMAT") return lines[i + 1];
  return "";
}

TEST(MeasTextWriter, FormatChoosesTheMode) {
  Set ds = TwoCmykPatches();
  QsaMeasDataSetKeyword(ds.get(), "FORMAT", "FOGRA_MEDIA_WEDGE");
  EXPECT_EQ(Lines(WriteToString(ds.get()))[0], "QSAROWLENGTH\t2");
  QsaMeasDataSetKeyword(ds.get(), "FORMAT", "KESA_ECI2002");
  std::vector<std::string> lines = Lines(WriteToString(ds.get()));
  EXPECT_EQ(lines[0], "KESA_ECI2002");
  EXPECT_EQ(lines[1], "QSAROWLENGTH\t2");

  // Without the KESA_ prefix the id column is called SAMPLE_ID. A set that is CMYK itself gets its
  // ink columns once, not a second group from the chart.
  QsaMeasDataSetKeyword(ds.get(), "FORMAT", "ECI2002");
  std::string cmyk = WriteToString(ds.get());
  EXPECT_EQ(FieldLine(cmyk), "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K");

  Set rgb(QsaMeasDataNew(kQsaSigRGB, 2, 2));
  QsaMeasDataSetKeyword(rgb.get(), "FORMAT", "ECI2002");
  // The second patch would otherwise have id 2. Giving it 10 shows that the chart's CMYK values
  // are looked up by sample id, not by position.
  rgb->patches[1].sampleId = 10;
  std::string text = WriteToString(rgb.get());
  lines = Lines(text);
  EXPECT_EQ(lines[0], "ECI2002");
  EXPECT_EQ(lines[1], "ORIGINATOR\t\"\"");
  EXPECT_EQ(lines[2], "DESCRIPTOR\t\"Output Characterisation\"");
  EXPECT_EQ(text.find("QSAROWLENGTH"), std::string::npos);
  EXPECT_EQ(text.find("SampleID"), std::string::npos);
  EXPECT_EQ(FieldLine(text), "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tRGB_R\tRGB_G\tRGB_B");
  // Sample id 10 of the chart is 10 % cyan.
  EXPECT_NE(text.find("\r\n10\tA2\t10.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\r\n"), std::string::npos) << text;

  // No FORMAT is set here: a CMYK set of 928 patches gets the ORIGINATOR header and loses
  // QSAROWLENGTH, yet still names its id column SampleID.
  Set big(QsaMeasDataNew(kQsaSigCMYK, 928, 38));
  text = WriteToString(big.get());
  EXPECT_NE(text.find("ORIGINATOR"), std::string::npos);
  EXPECT_EQ(text.find("QSAROWLENGTH"), std::string::npos);
  EXPECT_EQ(FieldLine(text).substr(0, 9), "SampleID\t");
  // The fixed header lines carry the set's own values when it has them.
  QsaMeasDataSetKeyword(big.get(), "ORIGINATOR", "Committee \"A\"");
  QsaMeasDataSetKeyword(big.get(), "PRINT_CONDITIONS", "Newsprint");
  lines = Lines(WriteToString(big.get()));
  // Double quotes inside a value become single quotes, as a double quote would end the value.
  EXPECT_EQ(lines[0], "ORIGINATOR\t\"Committee 'A'\"");
  EXPECT_EQ(lines[1], "DESCRIPTOR\t\"Output Characterisation\"");
  EXPECT_EQ(lines[2], "PRINT_CONDITIONS\t\"Newsprint\"");
}

TEST(MeasTextWriter, FieldsPerColourSpace) {
  const struct {
    icColorSpaceSignature space;
    const char* fields;
  } cases[] = {
      {kQsaSigLab, "SampleID\tSAMPLE_NAME\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B"},
      {kQsaSigGray, "SampleID\tSAMPLE_NAME\tGRAY"},
      {kQsaSigLabK, "SampleID\tSAMPLE_NAME\tLabK_L\tLabK_a\tLabK_b\tLabK_K"},
      {kQsaSig3Color, "SampleID\tSAMPLE_NAME\t3CLR_1\t3CLR_2\t3CLR_3"},
      {kQsaSigDensity, "SampleID\tSAMPLE_NAME\tdensC\tdensM\tdensY\tdensK"},
  };
  for (const auto& c : cases) {
    Set ds(QsaMeasDataNew(c.space, 1, 1));
    EXPECT_EQ(FieldLine(WriteToString(ds.get())), c.fields);
  }
  Set spectral(QsaMeasDataNew(kQsaSigSpectrum, 1, 1));
  // Spectral values carry four decimals where the others carry two, so 0.12345 appears as 0.1235.
  spectral->values[0] = 0.12345;
  std::string text = WriteToString(spectral.get());
  EXPECT_EQ(FieldLine(text).substr(0, 32), "SampleID\tSAMPLE_NAME\tnm380\tnm390");
  EXPECT_NE(text.find("1\tA1\t0.1235\t0.0000"), std::string::npos);
  EXPECT_NE(text.find("ILLUMINATION_NAME\t\"D50\""), std::string::npos);
  QsaMeasDataSetKeyword(spectral.get(), "FORMAT", "IS12642");
  EXPECT_NE(FieldLine(WriteToString(spectral.get())).find("\tSPECTRAL_NM_730"), std::string::npos);

  Set lab(QsaMeasDataNew(kQsaSigLab, 1, 1));
  // L 100 with a and b at 0 is the white point itself, so the derived XYZ columns must show D50
  // white: 96.42, 100.00, 82.49.
  lab->values[0] = 100;
  text = WriteToString(lab.get());
  EXPECT_NE(text.find("1\tA1\t96.42\t100.00\t82.49\t100.00\t0.00\t0.00"), std::string::npos) << text;
  EXPECT_NE(text.find("INSTRUMENTATION\t\"Unknown\""), std::string::npos);
}

TEST(MeasTextWriter, KeywordsStripsNamesAndColumns) {
  Set ds = TwoCmykPatches();
  // A channel name alone, or a strip count of 1, leaves no line in the text. Both appear further
  // down, once options, a separation and a count of 4 are set.
  QsaMeasDataSetKeyword(ds.get(), "QSAMCCHANNEL01", "Cyan");
  QsaMeasDataSetKeyword(ds.get(), "NumberOfStrips", "1");
  std::string text = WriteToString(ds.get());
  EXPECT_EQ(text.find("QSAMCCHANNEL01"), std::string::npos);
  EXPECT_EQ(text.find("NumberOfStrips"), std::string::npos);
  QsaMeasDataSetKeyword(ds.get(), "QSAMCOPTIONS", "{ 'Mode' = 1 }");
  QsaMeasDataSetKeyword(ds.get(), "NumberOfStrips", "4");
  QsaMeasDataSetKeyword(ds.get(), "QSAMCSEPARATION", "Sep1");
  QsaMeasDataSetPatchName(ds.get(), 0, "Patch 1");
  ds->patches[1].sampleId = 17;
  text = WriteToString(ds.get());
  EXPECT_NE(text.find("QSAMCSEPARATION Sep1\r\n"), std::string::npos);
  EXPECT_NE(text.find("QSAMCCHANNEL01\t\"Cyan\"\r\nQSAMCOPTIONS\t\"{ 'Mode' = 1 }\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("NumberOfStrips\t4\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n1\tPatch_1\t"), std::string::npos);
  EXPECT_NE(text.find("\r\n17\tA2\t"), std::string::npos);

  // An added column replaces the ink columns in the output. Its values follow patch order, so 1.25
  // lands on the second patch, which has id 17.
  double values[2] = {0.5, 1.25};
  ASSERT_EQ(QsaMeasDataAddColumn(ds.get(), "Dot gain", values), kQsaOk);
  text = WriteToString(ds.get());
  EXPECT_EQ(FieldLine(text), "SampleID\tSAMPLE_NAME\tDot_gain");
  EXPECT_NE(text.find("\r\n17\tA2\t1.25\r\n"), std::string::npos);
}

// A keyword value holding quotes or line breaks must stay one value: it
// must not end its quotes early nor start a keyword line of its own.
TEST(MeasTextWriter, KeywordValuesCannotBreakOutOfTheirQuotes) {
  Set ds = TwoCmykPatches();
  QsaMeasDataSetKeyword(ds.get(), "TELVANO_CSV", "a\"\r\nQSAMCOPTIONS\t\"{ 'Evil' = 1 }");
  // QSAMCSEPARATION is written without quotes, so a lone CR in its value is enough to start a new
  // line.
  QsaMeasDataSetKeyword(ds.get(), "QSAMCSEPARATION", "two words\rQSAMCOPTIONS x");
  QsaMeasDataSetPatchName(ds.get(), 0, "Tab\tand \"quote\"");
  QsaMeasDataSetPatchName(ds.get(), 1, "#hash");
  std::string text = WriteToString(ds.get());
  // rfind with position 0 only tests the start of the line; the word may still occur further
  // along, inside a value.
  for (const std::string& line : Lines(text)) EXPECT_NE(line.rfind("QSAMCOPTIONS", 0), 0u) << line;
  Set back;
  ASSERT_EQ(ReadString(text, &back), kQsaOk);
  // The CR LF pair comes back as one blank and the double quotes as single ones, while the tab
  // survives.
  EXPECT_STREQ(QsaMeasDataGetKeyword(back.get(), "TELVANO_CSV", ""), "a' QSAMCOPTIONS\t'{ 'Evil' = 1 }");
  EXPECT_STREQ(QsaMeasDataGetKeyword(back.get(), "QSAMCSEPARATION", ""), "two words QSAMCOPTIONS x");
  EXPECT_EQ(QsaMeasDataGetKeyword(back.get(), "QSAMCOPTIONS", nullptr), nullptr);
  ASSERT_EQ(back->count, 2);
  EXPECT_STREQ(back->patches[0].name, "Tab and 'quote'");
  EXPECT_STREQ(back->patches[1].name, "#hash");
  // Without black the set comes back as 'CMY '.
  EXPECT_EQ(back->colorSpace, kQsaSigCMY);
  // With three channels per patch, index 3 is the cyan of the second patch.
  EXPECT_EQ(back->values[3], 100);
}

// The first 4 KiB of a file.
std::string FileText(const std::string& path) {
  FILE* file = nullptr;
  if (QsaOpenFile(path.c_str(), kQsaFileRead, &file) != kQsaOk) return "(unreadable)";
  char buffer[4096] = {};
  // Starting at 0 makes a read that delivers nothing give an empty string.
  long got = 0;
  QsaReadFile(file, sizeof buffer, &got, buffer);
  QsaCloseFile(file);
  return std::string(buffer, size_t(got));
}

TEST(MeasTextWriter, FilesAndFailures) {
  EXPECT_EQ(QsaMeasDataWriteText(nullptr, nullptr, false), nullptr);
  EXPECT_EQ(QsaMeasDataSaveFile(nullptr, nullptr, ""), kQsaOpenFailed);
  Set ds = TwoCmykPatches();
  Set shortDevice(QsaMeasDataNew(kQsaSigRGB, 1, 1));
  // The device set has one patch against two in the measured set, and such a pair yields no text.
  EXPECT_EQ(QsaMeasDataWriteText(ds.get(), shortDevice.get(), false), nullptr);

  std::string path = testing::TempDir() + "meas_writer_test.txt";
  ASSERT_EQ(QsaMeasDataSaveFile(ds.get(), nullptr, path.c_str()), kQsaOk);
  const std::string written = FileText(path);
  std::remove(path.c_str());
  // Only as much as was read back is compared. An empty file would pass this, so the next check
  // demands the 16 characters of the first line.
  EXPECT_EQ(written, WriteToString(ds.get()).substr(0, written.size()));
  EXPECT_EQ(written.substr(0, 16), "QSAROWLENGTH\t2\r\n");
}

// A save that fails part-way (the file-size limit, as a full disk would)
// keeps the old measurement file whole.
#ifndef _WIN32
TEST(MeasTextWriter, AFailedSaveKeepsTheOldFile) {
  const std::string path = testing::TempDir() + "meas_writer_failed_save.txt";
  ASSERT_EQ(QsaWriteTextFile(path.c_str(), "old measurements"), kQsaOk);
  // 2000 patches need well over 20 bytes each, so the text far exceeds the 4096 limit and the save
  // has to fail midway.
  Set big(QsaMeasDataNew(kQsaSigCMYK, 2000, 40));
  {
    // The block ends the limit's lifetime before the old file is read and removed.
    FileSizeLimit limit(4096);
    EXPECT_NE(QsaMeasDataSaveFile(big.get(), nullptr, path.c_str()), kQsaOk);
  }
  EXPECT_EQ(FileText(path), "old measurements");
  // The path ends in ".txt", so the name looked for ends in ".tx~"; a failed save must not leave
  // it behind.
  EXPECT_FALSE(QsaFileExists((path.substr(0, path.size() - 1) + "~").c_str()));  // the new file beside it
  std::remove(path.c_str());
}
#endif

}  // namespace
