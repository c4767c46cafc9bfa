#include "colorlib/measure/meas_text_reader.h"

#include <gtest/gtest.h>

#include <clocale>

#include "colorlib/measure/chart_tables.h"
#include "colorlib/measure/meas_numbers.h"
#include "colorlib/measure/tests/test_support.h"

namespace {

const char kLabExample[] =
    "CGATS.17\r\n"
    "ORIGINATOR \"Somebody\"\r\n"
    "# a comment line with BEGIN_DATA in it\r\n"
    "NUMBER_OF_FIELDS 5\r\n"
    "BEGIN_DATA_FORMAT\r\n"
    "SAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B\r\n"
    "END_DATA_FORMAT\r\n"
    "NUMBER_OF_SETS 2\r\n"
    "BEGIN_DATA\r\n"
    "1 P_1 50,5 0 0\r\n"
    "2 P_2 60 10 -10\r\n"
    "END_DATA\r\n";

TEST(MeasTextReader, LabExampleWithDecimalCommaAndNames) {
  Set ds;
  ASSERT_EQ(ReadString(kLabExample, &ds), kQsaOk);
  ASSERT_EQ(ds->count, 2);
  EXPECT_EQ(ds->colorSpace, kQsaSigLab);
  const double expected[6] = {50.5, 0, 0, 60, 10, -10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ds->values[i], expected[i]);
  EXPECT_STREQ(ds->patches[0].name, "P 1");
  EXPECT_STREQ(ds->patches[1].name, "P 2");
  EXPECT_EQ(ds->patches[1].sampleId, 2);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "ORIGINATOR", ""), "Somebody");
  EXPECT_EQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", nullptr), nullptr);

  ASSERT_EQ(ReadString(kLabExample, &ds, 0, false), kQsaOk);
  EXPECT_EQ(ds->patches[0].name, nullptr);
  ASSERT_EQ(ReadString(kLabExample, &ds, kQsaSigXYZ), kQsaOk);
  EXPECT_EQ(ds->colorSpace, kQsaSigXYZ);
  EXPECT_NEAR(ds->values[1], 18.84, 0.01);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(MeasTextReader, Failures) {
  Set ds;
  EXPECT_EQ(ReadString(kLabExample, &ds, kQsaSigRGB), kQsaNoConversion);
  EXPECT_EQ(ds, nullptr);
  EXPECT_EQ(ReadString(Replace(kLabExample, "60 10", "n/a 10"), &ds), kQsaUnreadableText);
  EXPECT_EQ(ReadString(Replace(kLabExample, "NUMBER_OF_SETS 2", "NUMBER_OF_SETS 3"), &ds), kQsaUnreadableText);
  EXPECT_EQ(ReadString(Replace(kLabExample, "NUMBER_OF_SETS 2", "NUMBER_OF_SETS two"), &ds), kQsaUnreadableText);
  EXPECT_EQ(ReadString(Replace(kLabExample, "LAB_L LAB_A LAB_B", "L A B"), &ds), kQsaNoConversion);
  EXPECT_EQ(ReadString(Replace(kLabExample, "BEGIN_DATA\r\n1", "BEGIN_DATA\r\nEND_DATA\r\n1"), &ds),
            kQsaUnreadableText);
  EXPECT_EQ(ReadString("", &ds), kQsaUnreadableText);
  QsaMeasData* out = nullptr;
  EXPECT_EQ(QsaMeasDataReadText(nullptr, 0, 0, false, false, &out), kQsaBadArgument);
  EXPECT_EQ(QsaMeasDataReadText("x", 1, 0, false, false, nullptr), kQsaBadArgument);

  std::string many = "BEGIN_DATA_FORMAT\n";
  for (int i = 0; i < 21; ++i) many += "GRAY ";
  many += "\nEND_DATA_FORMAT\nBEGIN_DATA\n1\nEND_DATA\n";
  EXPECT_EQ(ReadString(many, &ds), kQsaBadArgument);
}

// Counts out of range and rows cut short are damage, not data.
TEST(MeasTextReader, DamagedCountsAndRowsAreRefused) {
  const std::string threeRows = Replace(Replace(kLabExample, "NUMBER_OF_SETS 2", "NUMBER_OF_SETS @"),
                                        "-10\r\nEND_DATA", "-10\r\n3 P_3 70 0 0\r\nEND_DATA");
  const struct {
    const char* sets;
    QsaStatus status;
  } counts[] = {{"3", kQsaOk},
                {"4294967299", kQsaUnreadableText},  // 3 modulo 2^32
                {"-3", kQsaUnreadableText},
                {"4294967293", kQsaUnreadableText},  // -3 as 32 bits
                {"99999999999999999999", kQsaUnreadableText}};
  Set ds;
  for (const auto& c : counts) EXPECT_EQ(ReadString(Replace(threeRows, "@", c.sets), &ds), c.status) << c.sets;

  // Without a declared count, so that only the short row itself can tell.
  const std::string lab = Replace(kLabExample, "NUMBER_OF_SETS 2\r\n", "");
  const std::string nameLast = Replace(Replace(lab, "SAMPLE_NAME LAB_L LAB_A LAB_B", "LAB_L LAB_A LAB_B SAMPLE_NAME"),
                                       "1 P_1 50,5 0 0", "1 50,5 0 0 P_1");
  const std::string shortRows[] = {
      Replace(lab, "2 P_2 60 10 -10", "2 P_2 60 10"),
      Replace(nameLast, "2 P_2 60 10 -10", "2 60 10 -10"),
  };
  for (const std::string& text : shortRows) EXPECT_EQ(ReadString(text, &ds), kQsaUnreadableText) << text;
}

// A text that stops inside its data was cut off when it was copied or
// saved: told apart from other damage, so that the user can be told so.
// Without "END_DATA" and a declared count, whole rows are all there is.
TEST(MeasTextReader, ATextCutOffInsideItsDataIsToldAsSuch) {
  const auto before = [](const std::string& text, const char* part) { return text.substr(0, text.find(part)); };
  const std::string lab = kLabExample;
  const std::string uncounted = Replace(lab, "NUMBER_OF_SETS 2\r\n", "");
  const struct {
    std::string text;
    QsaStatus status;
  } cases[] = {
      {before(lab, "-10\r\nEND_DATA"), kQsaTextCutOff},  // inside the last row
      {before(lab, "2 P_2"), kQsaTextCutOff},              // a declared row missing
      {before(lab, "1 P_1"), kQsaTextCutOff},              // no row after BEGIN_DATA
      {before(uncounted, "-10\r\nEND_DATA"), kQsaTextCutOff},
      {before(uncounted, "2 P_2"), kQsaOk},
      {before(lab, "BEGIN_DATA\r\n"), kQsaUnreadableText},  // no data at all
      {Replace(lab, "2 P_2 60 10 -10\r\n", ""), kQsaUnreadableText},  // a row missing before END_DATA
      {Replace(lab, "END_DATA\r\n", ""), kQsaOk},
  };
  Set ds;
  for (const auto& c : cases) EXPECT_EQ(ReadString(c.text, &ds), c.status) << c.text;
}

// A second field list replaces the first: its columns are read as it names them.
TEST(MeasTextReader, ALaterFieldListReplacesTheEarlier) {
  const std::string text =
      "BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
      "BEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B SAMPLE_ID\nEND_DATA_FORMAT\n"
      "BEGIN_DATA\n10 20 30 7\n40 50 60 8\nEND_DATA\n";
  Set ds;
  ASSERT_EQ(ReadString(text, &ds), kQsaOk);
  EXPECT_EQ(ds->colorSpace, kQsaSigRGB);
  EXPECT_EQ(ds->values[0], 10);
  EXPECT_EQ(ds->values[5], 60);
  EXPECT_EQ(ds->patches[1].sampleId, 8);
  EXPECT_EQ(ReadString(text, &ds, kQsaSigLab), kQsaNoConversion);
}

TEST(MeasTextReader, GroupsFieldsAndWords) {
  const std::string text =
      "IT8.7/2\n"
      "BEGIN_DATA_FORMAT\nSampleID SAMPLE_NAME RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B\n"
      "END_DATA_FORMAT\nBEGIN_DATA\n"
      "7 \"Light grey\" 200 200 200 60 62 50 83 1 2 8 Dark 10 20\n30 10 11 9 40 0 -1\nEND_DATA\n";
  Set ds;
  ASSERT_EQ(ReadString(text, &ds), kQsaOk);
  EXPECT_EQ(ds->colorSpace, kQsaSigLab);
  EXPECT_STREQ(ds->patches[0].name, "Light grey");
  EXPECT_EQ(ds->patches[0].sampleId, 7);
  EXPECT_EQ(ds->patches[1].sampleId, 8);
  EXPECT_EQ(ds->values[3], 40);
  ASSERT_EQ(ReadString(text, &ds, kQsaSigXYZ), kQsaOk);
  EXPECT_EQ(ds->values[0], 60);
  ASSERT_EQ(ReadString(text, &ds, kQsaSigRGB), kQsaOk);
  EXPECT_EQ(ds->values[3], 10);
  ASSERT_EQ(ReadString(text, &ds, kQsaSigLuv), kQsaOk);
  EXPECT_EQ(ds->colorSpace, kQsaSigLuv);
  EXPECT_NEAR(ds->values[0], 83, 1e-9);

  const std::string rgbOnly =
      "BEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2 3\n4 5 6\nEND_DATA\n";
  ASSERT_EQ(ReadString(rgbOnly, &ds), kQsaOk);
  EXPECT_EQ(ds->colorSpace, kQsaSigRGB);
  EXPECT_EQ(ds->patches[1].sampleId, 2);
  EXPECT_EQ(ReadString(rgbOnly, &ds, kQsaSigLab), kQsaNoConversion);
  QsaMeasData* any = nullptr;
  EXPECT_EQ(QsaMeasDataFromTextAnySpace(rgbOnly.c_str(), rgbOnly.size(), 0, false, false, &any), kQsaOk);
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->colorSpace, kQsaSigRGB);
  QsaMeasDataFree(any);
  EXPECT_EQ(QsaMeasDataFromTextAnySpace(rgbOnly.c_str(), rgbOnly.size(), kQsaSigCMYK, false, false, &any),
            kQsaNoConversion);
  EXPECT_EQ(any, nullptr);
}

// A CMYK file whose device values are those of the 928-patch chart.
std::string ChartFile(bool written, int rows) {
  std::string text = written ? "QSAROWLENGTH\t38\n" : "";
  text += "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (int i = 0; i < rows; ++i) {
    const uint8_t* v = kQsaChartIt87_3.values[i % 928];
    text += std::to_string(1000 + i) + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
            std::to_string(v[2]) + " " + std::to_string(v[3]) + "\n";
  }
  return text + "END_DATA\n";
}

TEST(MeasTextReader, StandardChartsAreRecognisedByTheirValues) {
  Set ds;
  ASSERT_EQ(ReadString(ChartFile(true, 928), &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "KESA_IS12642");
  EXPECT_EQ(ds->patches[0].sampleId, 1);
  EXPECT_EQ(ds->patches[927].sampleId, 928);
  EXPECT_EQ(ds->rowLength, 38);
  // Rows beyond the chart's table keep their own numbering.
  ASSERT_EQ(ReadString(ChartFile(true, 936), &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "KESA_IS12642");
  EXPECT_EQ(ds->patches[935].sampleId, 936);

  ASSERT_EQ(ReadString(ChartFile(false, 928), &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", nullptr), nullptr);
  EXPECT_EQ(ds->patches[0].sampleId, 1000);

  std::string wrong = ChartFile(true, 928);
  wrong.replace(wrong.find("\n1001 0 100"), 11, "\n1001 0 90 ");
  ASSERT_EQ(ReadString(wrong, &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", nullptr), nullptr);
}

// A CMYK file of the random 1485-patch layout with its own sample ids, one
// of them not the chart's.
std::string RandomChartFile() {
  const QsaChartTable& chart = kQsaChartEci2002Random;
  std::string text = "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (int i = 0; i < chart.count; ++i) {
    const uint8_t* v = chart.values[i];
    text += std::to_string(i == 700 ? 9999 : chart.sampleIds[i]) + " " + std::to_string(v[0]) + " " +
            std::to_string(v[1]) + " " + std::to_string(v[2]) + " " + std::to_string(v[3]) + "\n";
  }
  return text + "END_DATA\n";
}

std::string CmykRows(const std::vector<std::string>& rows) {
  std::string text = "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (const std::string& row : rows) text += row + "\n";
  return text + "END_DATA\n";
}

// Read, written and read again, a file gives the same colour space, sample
// ids and values (to the written decimals): also a file of another program
// whose values are those of a known chart but whose ids are not the
// chart's, and channels with a trace of ink below the written decimals.
TEST(MeasTextReader, ReadWriteReadKeepsIdsSpaceAndValues) {
  const struct {
    const char* what;
    std::string text;
    icColorSpaceSignature space;  // of the first reading
  } cases[] = {
      {"928-patch chart, ids of its own", ChartFile(false, 928), kQsaSigCMYK},
      {"random 1485-patch chart, one id changed", RandomChartFile(), kQsaSigCMYK},
      {"black below a hundredth", CmykRows({"1 30 0 0 0.001", "2 0 0 0 0"}), kQsaSigCMYK},
      {"cyan, magenta and yellow below a hundredth", CmykRows({"5 0.004 0 -0.002 40", "6 0 0.0002 0 0"}),
       kQsaSigCMYK},
      {"black of no ink at all", CmykRows({"1 30 0 0 0.000001", "2 0 0 0 0"}), kQsaSigCMY},
      {"cyan, magenta and yellow of no ink", CmykRows({"1 0 0 0.000001 30"}), kQsaSigGray},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Set first, back;
    ASSERT_EQ(ReadString(c.text, &first, kQsaSigCMYK), kQsaOk);
    ASSERT_EQ(first->colorSpace, c.space);
    const std::string written = WriteToString(first.get());
    ASSERT_EQ(ReadString(written, &back, first->colorSpace), kQsaOk);
    ASSERT_EQ(back->colorSpace, c.space);
    ASSERT_EQ(back->count, first->count);
    for (int i = 0; i < first->count; ++i) {
      ASSERT_EQ(back->patches[i].sampleId, first->patches[i].sampleId) << "patch " << i;
      for (int ch = 0; ch < first->channels; ++ch)
        ASSERT_NEAR(back->values[i * first->channels + ch], first->values[i * first->channels + ch], 0.005);
    }
  }
  Set random;
  ASSERT_EQ(ReadString(RandomChartFile(), &random, kQsaSigCMYK), kQsaOk);
  EXPECT_EQ(random->patches[700].sampleId, 9999);
  EXPECT_EQ(random->patches[701].sampleId, kQsaChartEci2002Random.sampleIds[701]);
}

// A written file whose ids are the chart's own says nothing more: it reads
// back with the chart's ids as every earlier file of this system does.
TEST(MeasTextReader, WrittenChartIdsNeedNoMark) {
  Set ours, back;
  ASSERT_EQ(ReadString(ChartFile(true, 928), &ours, kQsaSigCMYK), kQsaOk);
  const std::string written = WriteToString(ours.get());
  EXPECT_EQ(written.find("QSASAMPLEIDS"), std::string::npos);
  ASSERT_EQ(ReadString(written, &back, kQsaSigCMYK), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(back.get(), "FORMAT", ""), "KESA_IS12642");
  EXPECT_EQ(back->patches[927].sampleId, 928);
  // The mark keeps a file's ids; a row without a number still takes the chart's.
  std::string marked = ChartFile(true, 928);
  marked.replace(marked.find("\n1005 "), 6, "\nnone ");
  ASSERT_EQ(ReadString("QSASAMPLEIDS \"Own\"\n" + marked, &back, kQsaSigCMYK), kQsaOk);
  EXPECT_EQ(back->patches[0].sampleId, 1000);
  EXPECT_EQ(back->patches[5].sampleId, 6);
}

TEST(MeasTextReader, IdentifierLines) {
  std::string eci = "ECI2002\nNUMBER_OF_SETS 1485\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (int i = 0; i < 1484; ++i) eci += "1 2 3 4\n";
  Set ds;
  EXPECT_EQ(ReadString(eci + "END_DATA\n", &ds, kQsaSigCMYK), kQsaUnreadableText);
  ASSERT_EQ(ReadString(eci + "1 2 3 4\nEND_DATA\n", &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "ECI2002");
  EXPECT_EQ(ds->rowLength, 33);
  // A declared count that matches the rows reads, whatever the chart.
  ASSERT_EQ(ReadString(Replace(eci, "1485", "1484") + "END_DATA\n", &ds, kQsaSigCMYK), kQsaOk);
  EXPECT_EQ(ds->count, 1484);

  ASSERT_EQ(ReadString(Replace(kLabExample, "CGATS.17", "IT8.7/3"), &ds), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "IS12642");
  ASSERT_EQ(ReadString(Replace(kLabExample, "CGATS.17", "KESA_IS126422"), &ds), kQsaOk);
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "KESA_IS126422");
}

TEST(MeasTextReader, MediaWedgeNamesAndInformationBlocks) {
  std::string text =
      "FOGRA_MEDIA_WEDGE\nQSAROWLENGTH 2\nBEGIN_FOGRA_INFO1_EN\n  Paper: \"coated\"\n  Sheet 1\nEND_FOGRA_INFO1_EN\n"
      "NUMBER_OF_SETS 46\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  // File order A1 A2 ... K100 B1 ... G100 lands in the row-length-2 order A1 B1 A2 B2 ...
  std::vector<std::string> names;
  for (int i = 1; i <= 17; ++i) names.push_back("A" + std::to_string(i));
  for (int k : {10, 20, 40, 60, 80, 100}) names.push_back("K" + std::to_string(k));
  for (int i = 1; i <= 17; ++i) names.push_back("B" + std::to_string(i));
  for (int k : {10, 20, 40, 60, 80, 100}) names.push_back("G" + std::to_string(k));
  for (size_t i = 0; i < names.size(); ++i) text += std::to_string(i + 1) + " " + names[i] + " " + std::to_string(i) + " 0 0\n";
  text += "END_DATA\n";
  Set ds;
  ASSERT_EQ(ReadString(text, &ds), kQsaOk);
  ASSERT_EQ(ds->count, 46);
  EXPECT_STREQ(ds->patches[1].name, "B1");
  EXPECT_EQ(ds->values[1 * 3], 23);
  EXPECT_EQ(ds->patches[1].sampleId, 24);
  EXPECT_STREQ(ds->patches[45].name, "G100");
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FORMAT", ""), "FOGRA_MEDIA_WEDGE");
  EXPECT_STREQ(QsaMeasDataGetKeyword(ds.get(), "FOGRA_INFO1_EN", ""), "\n  Paper: \"coated\"\n  Sheet 1");
  ASSERT_NE(ds->companion, nullptr);
  EXPECT_EQ(ds->companion->count, 46);
  EXPECT_EQ(ReadString(Replace(text, "NUMBER_OF_SETS 46", "NUMBER_OF_SETS 45"), &ds), kQsaUnreadableText);
}

TEST(MeasTextReader, ScrambledText) {
  std::string plain = kLabExample;
  // Scrambling is the inverse of the descrambling: the key added to every byte.
  std::string scrambled = plain;
  QsaDescrambleReset();
  std::vector<uint8_t> key(plain.size()), zeros(plain.size(), 0);
  QsaDescramble(zeros.data(), key.data(), zeros.size());
  for (size_t i = 0; i < plain.size(); ++i) scrambled[i] = static_cast<char>(plain[i] - key[i]);
  Set ds;
  EXPECT_EQ(ReadString(scrambled, &ds, 0, true, false), kQsaUnreadableText);
  ASSERT_EQ(ReadString(scrambled, &ds, 0, true, true), kQsaOk);
  EXPECT_EQ(ds->values[0], 50.5);
  EXPECT_STREQ(ds->patches[1].name, "P 2");
}

TEST(MeasTextReader, EmissionBlockOfASpectralSet) {
  Set ds(QsaMeasDataNew(kQsaSigSpectrum, 2, 2));
  for (int b = 0; b < 36; ++b) ds->values[36 + b] = b / 40.0;
  ds->emission = QsaMeasDataNew(kQsaSigSpectrum, 2, 2);
  QsaMeasDataSetPatchName(ds->emission, 1, "Lamp");
  ds->emission->values[40] = 12.3456;
  std::string text = WriteToString(ds.get());
  EXPECT_NE(text.find("\r\n\r\nBEGIN_DATA_EMISSION\r\n"), std::string::npos);
  Set back;
  ASSERT_EQ(ReadString(text, &back, kQsaSigSpectrum), kQsaOk);
  EXPECT_EQ(back->values[36 + 35], 35 / 40.0);
  ASSERT_NE(back->emission, nullptr);
  EXPECT_STREQ(back->emission->patches[1].name, "Lamp");
  EXPECT_EQ(back->emission->values[40], 12.3456);
}

// Every value, name, id and kept keyword survives writing and reading.
void ExpectRoundTrip(icColorSpaceSignature space, int decimals) {
  Set ds(QsaMeasDataNew(space, 30, 6));
  for (int i = 0; i < 30; ++i) {
    double row[36];
    // Device values in 0..100, reflectances in 0..1.
    for (int c = 0; c < ds->channels; ++c)
      row[c] = space == kQsaSigSpectrum ? ((i * 37 + c * 11) % 100 + (i % 7) * 0.01) / 100
                                        : (i * 37 + c * 11) % 100 + (i % 7) * (decimals == 2 ? 0.25 : 0.0125);
    QsaMeasDataSetRow(ds.get(), i, row);
    if (i % 3 == 0) QsaMeasDataSetPatchName(ds.get(), i, ("Patch " + std::to_string(i)).c_str());
    ds->patches[i].sampleId = 100 + 2 * i;
  }
  const char* keywords[][2] = {{"INSTRUMENTATION", "Probe \"X\" 2"}, {"MEASUREMENT_SOURCE", "Illumination=D50"},
                               {"QSAMCOPTIONS", "{ 'a' = 1 }"},      {"QSAMCCHANNEL02", "Orange"},
                               {"DESCRIPTOR", "Round trip"},         {"Paperwhite", "95.1"},
                               {"DCTC-ID", "7"},                     {"QSASTRIPGAPHEIGHT", "2,5"}};
  for (auto& k : keywords) QsaMeasDataSetKeyword(ds.get(), k[0], k[1]);
  std::string text = WriteToString(ds.get());
  Set back;
  ASSERT_EQ(ReadString(text, &back, space), kQsaOk) << text;
  ASSERT_EQ(back->count, 30);
  ASSERT_EQ(back->colorSpace, space);
  EXPECT_EQ(back->rowLength, 6);
  for (int i = 0; i < 30 * ds->channels; ++i) ASSERT_NEAR(back->values[i], ds->values[i], 1e-9) << i;
  for (int i = 0; i < 30; ++i) {
    char a[64], b[64];
    QsaMeasDataGetPatchLabel(ds.get(), i, a, sizeof(a));
    QsaMeasDataGetPatchLabel(back.get(), i, b, sizeof(b));
    EXPECT_STREQ(a, b);
    EXPECT_EQ(back->patches[i].sampleId, 100 + 2 * i);
  }
  for (auto& k : keywords) {
    std::string expected = k[1];
    for (char& c : expected)
      if (c == '"') c = '\'';
    EXPECT_EQ(QsaMeasDataGetKeyword(back.get(), k[0], ""), expected) << k[0];
  }
}

TEST(MeasTextReader, WriteThenReadIsLossless) {
  ExpectRoundTrip(kQsaSigCMYK, 2);
  ExpectRoundTrip(kQsaSigRGB, 2);
  ExpectRoundTrip(kQsaSigSpectrum, 4);
  ExpectRoundTrip(kQsaSig6Color, 2);
}

// Whatever the writer writes reads back: standard-chart files of any size,
// values of any magnitude, names in any script.
TEST(MeasTextReader, WrittenStandardChartFilesReadBack) {
  const struct {
    const char* format;
    icColorSpaceSignature space;
    int count;
  } charts[] = {{"ECI2002", kQsaSigLab, 3},   {"ECI2002", kQsaSigCMYK, 1484}, {"IS126422", kQsaSigLab, 5},
                {"IS12642", kQsaSigSpectrum, 4}, {"IS126422", kQsaSigCMYK, 1617}};
  for (const auto& c : charts) {
    Set ds(QsaMeasDataNew(c.space, c.count, 0));
    QsaMeasDataSetKeyword(ds.get(), "FORMAT", c.format);
    const double step = c.space == kQsaSigSpectrum ? 0.125 : 1.25;  // reflectances up to 1
    for (int i = 0; i < c.count * ds->channels; ++i) ds->values[i] = (i % 9) * step;
    Set back;
    EXPECT_EQ(ReadString(WriteToString(ds.get()), &back, c.space), kQsaOk) << c.format << " " << c.count;
    if (!back) continue;
    EXPECT_EQ(back->count, c.count);
    EXPECT_STREQ(QsaMeasDataGetKeyword(back.get(), "FORMAT", ""), c.format);
    EXPECT_EQ(back->values[c.count * ds->channels - 1], ds->values[c.count * ds->channels - 1]);
  }
}

TEST(MeasTextReader, WrittenLargeValuesAndNamesInOtherScriptsReadBack) {
  const double large[] = {1e70, -3e65, 1e61, -1e300, 1e15, 123456789012345.67, 12.5};
  Set ds(QsaMeasDataNew(kQsaSigGray, 7, 0));
  for (int i = 0; i < 7; ++i) ds->values[i] = large[i];
  // Long names in other scripts: most bytes of the text are not ASCII.
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\xD0\x97\xD0\xB5\xD0\xBB\xD1\x91\xD0\xBD";
  for (int i = 0; i < 7; ++i) QsaMeasDataSetPatchName(ds.get(), i, (name.substr(0, 190) + std::to_string(i)).c_str());
  std::string text = WriteToString(ds.get());
  EXPECT_NE(text.find("\t1e+70\r\n"), std::string::npos);
  Set back;
  ASSERT_EQ(ReadString(text, &back), kQsaOk);
  ASSERT_EQ(back->count, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(back->values[i], large[i], 0.005) << i;
    EXPECT_STREQ(back->patches[i].name, ds->patches[i].name);
  }
}

TEST(MeasTextReader, WriteThenReadIsLosslessUnderADecimalCommaLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  const char* found = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "fr_FR.UTF-8"})
    if ((found = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed (generate de_DE.UTF-8 with locale-gen)";
  char probe[16];
  std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
  if (std::string(probe) != "1,5") {
    std::setlocale(LC_NUMERIC, saved.c_str());
    GTEST_SKIP() << "locale " << found << " does not write a decimal comma";
  }
  ExpectRoundTrip(kQsaSigCMYK, 2);
  ExpectRoundTrip(kQsaSigSpectrum, 4);
  Set lab;
  EXPECT_EQ(ReadString(kLabExample, &lab), kQsaOk);
  EXPECT_EQ(lab->values[0], 50.5);
  std::string text = WriteToString(lab.get());
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_NE(text.find("\t50.50\t"), std::string::npos) << text;
}

}  // namespace

namespace {

// A refused text says where it is wrong: the patch (its name where the file
// gives one before the value, "_" read as a blank, else its row from 1), the field and the word,
// or the declared and found row counts.
QsaMeasTextFault Fault(QsaMeasTextFaultKind kind, const char* patch = "", const char* field = "",
                       const char* word = "", int32_t declared = 0, int32_t rows = 0) {
  QsaMeasTextFault fault;
  fault.kind = kind;
  fault.patch = patch;
  fault.field = field;
  fault.word = word;
  fault.declared = declared;
  fault.rows = rows;
  return fault;
}

// A Lab text of n rows, without NUMBER_OF_SETS.
std::string LabRows(int n) {
  std::string text = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (int row = 1; row <= n; ++row) text += std::to_string(row) + " 50 0 0\n";
  return text + "END_DATA\n";
}

TEST(MeasTextReader, ARefusalNamesThePatchFieldAndWord) {
  using Kind = QsaMeasTextFaultKind;
  // Three patches of 36 bands each, the second band of the second patch "0.3x1".
  std::string spectral = "CGATS.17\nBEGIN_DATA_FORMAT\nSampleID";
  for (int nm = 380; nm <= 730; nm += 10) spectral += " nm" + std::to_string(nm);
  spectral += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n";
  int id = 0;
  for (const char* second : {"0.2", "0.3x1", "0.5"}) {
    spectral += std::to_string(++id) + " 0.1 " + second;
    for (int band = 2; band < 36; ++band) spectral += " 0.4";
    spectral += "\n";
  }
  spectral += "END_DATA\n";
  const std::string xyz = Replace(Replace(kLabExample, "LAB_L LAB_A LAB_B", "XYZ_X XYZ_Y XYZ_Z"), "60 10 -10",
                                  "60 10 20");
  const struct {
    std::string text;
    QsaMeasTextFault fault;
  } cases[] = {
      {spectral, Fault(Kind::kNotANumber, "2", "nm390", "0.3x1")},
      {Replace(kLabExample, "60 10", "60 1e1x"), Fault(Kind::kNotANumber, "P 2", "LAB_A", "1e1x")},
      {Replace(kLabExample, "60 10", "60 nan"), Fault(Kind::kNotANumber, "P 2", "LAB_A", "nan")},
      {Replace(kLabExample, "60 10", "60 inf"), Fault(Kind::kNotANumber, "P 2", "LAB_A", "inf")},
      {Replace(kLabExample, "60 10", "60 +-10"), Fault(Kind::kNotANumber, "P 2", "LAB_A", "+-10")},
      {Replace(kLabExample, "60 10 -10", "250 -400 399"), Fault(Kind::kImpossibleValue, "P 2", "L*", "250")},
      {Replace(kLabExample, "60 10 -10", "60 -400 0"), Fault(Kind::kImpossibleValue, "P 2", "a*", "-400")},
      {Replace(kLabExample, "60 10 -10", "60 10 399"), Fault(Kind::kImpossibleValue, "P 2", "b*", "399")},
      {Replace(kLabExample, "50,5 0 0", "-3 0 0"), Fault(Kind::kImpossibleValue, "P 1", "L*", "-3")},
      // L* 0 with b* 210 or a* -100: Z or X far below 0 (CIELAB's inverse).
      {Replace(kLabExample, "50,5 0 0", "0 0 210"), Fault(Kind::kImpossibleValue, "P 1", "b*", "210")},
      {Replace(kLabExample, "50,5 0 0", "0 -100 0"), Fault(Kind::kImpossibleValue, "P 1", "a*", "-100")},
      {Replace(xyz, "60 10 20", "60 -5 20"), Fault(Kind::kImpossibleValue, "P 2", "Y", "-5")},
      {Replace(spectral, "0.3x1", "40"), Fault(Kind::kImpossibleValue, "2", "390 nm", "40")},
      {Replace(kLabExample, "NUMBER_OF_SETS 2", "NUMBER_OF_SETS 50"), Fault(Kind::kSetCount, "", "", "", 50, 2)},
      {Replace(kLabExample, "NUMBER_OF_SETS 2", "NUMBER_OF_SETS 1"), Fault(Kind::kSetCount, "", "", "", 1, 2)},
      {"", Fault(Kind::kEmpty)},
      {" \r\n\t\n", Fault(Kind::kEmpty)},
      {Replace(kLabExample, "60 10", std::string("60 1\0", 5)), Fault(Kind::kZeroByte)},
      // Before the data: in a keyword's value and in the field list.
      {Replace(kLabExample, "Somebody", std::string("Some\0body", 9)), Fault(Kind::kZeroByte)},
      {Replace(kLabExample, "LAB_A", std::string("LAB\0A", 6)), Fault(Kind::kZeroByte)},
      // One row more than a set holds (32767 read).
      {LabRows(32768), Fault(Kind::kTooManyPatches, "", "", "", 0, 32767)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Set ds;
    EXPECT_EQ(ReadString(c.text, &ds), kQsaUnreadableText);
    const QsaMeasTextFault& fault = QsaMeasLastTextFault();
    EXPECT_EQ(fault.kind, c.fault.kind);
    EXPECT_EQ(fault.patch, c.fault.patch);
    EXPECT_EQ(fault.field, c.fault.field);
    EXPECT_EQ(fault.word, c.fault.word);
    EXPECT_EQ(fault.declared, c.fault.declared);
    EXPECT_EQ(fault.rows, c.fault.rows);
  }
  Set most;
  EXPECT_EQ(ReadString(LabRows(32767), &most), kQsaOk);
  ASSERT_NE(most, nullptr);
  EXPECT_EQ(most->count, 32767);
}

// A spectral text of bands from first to last nm in steps of step (the
// names "nm" and the number), two patches, every value 0.5.
std::string SpectralText(int first, int last, int step, const char* prefix = "nm") {
  std::string text = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID";
  int bands = 0;
  for (int nm = first; nm <= last; nm += step, ++bands) text += std::string(" ") + prefix + std::to_string(nm);
  text += "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
  for (int patch = 1; patch <= 2; ++patch) {
    text += std::to_string(patch);
    for (int b = 0; b < bands; ++b) text += " 0.5";
    text += "\n";
  }
  return text + "END_DATA\n";
}

// Spectra are read from the bands of 380 to 730 nm in 10 nm steps, under
// any of the band names, also from a file that holds more bands before or
// after them.  A file of other bands holds no spectra the suite reads (20704),
// and the refusal tells the bands it holds: fewer, in other steps, from
// another start, or unevenly spaced (step 0).
TEST(MeasTextReader, SpectraAreReadFromTheBandsOf380To730Nm) {
  for (const std::string& text : {SpectralText(380, 730, 10), SpectralText(380, 780, 10),
                                  SpectralText(360, 780, 10, "SPECTRAL_NM_"), SpectralText(380, 730, 10, "SPECTRAL_")}) {
    Set ds;
    ASSERT_EQ(ReadString(text, &ds, kQsaSigSpectrum), kQsaOk) << text;
    EXPECT_EQ(ds->count, 2);
    EXPECT_EQ(ds->channels, 36);
    EXPECT_EQ(QsaMeasLastTextFault().kind, QsaMeasTextFaultKind::kNone);
  }
  std::string uneven = SpectralText(380, 730, 10);
  uneven.replace(uneven.find("nm400"), 5, "nm405");
  const struct {
    std::string text;
    int32_t first, last, step, bands;
  } cases[] = {
      {SpectralText(400, 700, 10), 400, 700, 10, 31},
      {SpectralText(380, 780, 5), 380, 780, 5, 81},
      {SpectralText(380, 720, 10), 380, 720, 10, 35},
      {SpectralText(400, 700, 20, "SPECTRAL_"), 400, 700, 20, 16},
      {uneven, 380, 730, 0, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    Set ds;
    EXPECT_EQ(ReadString(c.text, &ds, kQsaSigSpectrum), kQsaNoConversion);
    const QsaMeasTextFault& fault = QsaMeasLastTextFault();
    EXPECT_EQ(fault.kind, QsaMeasTextFaultKind::kSpectralRange);
    EXPECT_EQ(fault.firstNm, c.first);
    EXPECT_EQ(fault.lastNm, c.last);
    EXPECT_EQ(fault.stepNm, c.step);
    EXPECT_EQ(fault.bands, c.bands);
    // Lab wanted from it: no values of that space, nothing more to tell.
    EXPECT_EQ(ReadString(c.text, &ds, kQsaSigLab), kQsaNoConversion);
    EXPECT_EQ(QsaMeasLastTextFault().kind, QsaMeasTextFaultKind::kNone);
  }
}

// A number is the whole word with one sign at most, read with a point or a
// comma whatever the locale.
TEST(MeasNumbers, ANumberIsTheWholeWordWithOneSignAtMost) {
  const struct {
    const char* word;
    bool read;
    double value;
  } cases[] = {{"50", true, 50},          {"+50", true, 50},       {"-50", true, -50},     {"+.5", true, 0.5},
               {"-1,5", true, -1.5},      {"+1e+2", true, 100},    {"1E-2", true, 0.01},   {"+-50", false, 0},
               {"+-87.00", false, 0},     {"-+50", false, 0},      {"++50", false, 0},     {"--50", false, 0},
               {"+", false, 0},           {"-", false, 0},         {"", false, 0},         {"50-", false, 0},
               {"+ 50", false, 0},        {"1e+-2", false, 0}};
  for (const auto& c : cases) {
    double value = -999;
    EXPECT_EQ(QsaMeasParseNumber(c.word, &value), c.read) << c.word;
    if (c.read) EXPECT_EQ(value, c.value) << c.word;
  }
}

// Values at the edges of what a colour can be still read, and a text that
// reads leaves no fault behind; a zero byte after the data is no damage.
TEST(MeasTextReader, PossibleValuesReadAndLeaveNoFault) {
  const std::string texts[] = {
      Replace(kLabExample, "60 10 -10", "-1.5 0.4 -0.3"),
      Replace(kLabExample, "60 10 -10", "104 -120 130"),
      kLabExample + std::string("\0\0\0", 3),
      Replace(kLabExample, "60 10", "+6e1 1,0E1"),
      // A display's white in cd/m2, written as XYZ with the Lab of it (L* 122).
      Replace(Replace(Replace(kLabExample, "LAB_L LAB_A LAB_B", "XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B"), "60 10 -10",
                      "150 160 130 122 -3 -2"),
              "50,5 0 0", "19 20 16 50,5 0 0"),
  };
  // A light's spectrum is a power, not a reflectance.
  Set lamp(QsaMeasDataNew(kQsaSigSpectrum, 1, 1));
  for (int band = 0; band < 36; ++band) lamp->values[band] = 40 + band;
  QsaMeasDataSetKeyword(lamp.get(), "ILLUMINATION_NAME", "Emission");
  Set back;
  EXPECT_EQ(ReadString(WriteToString(lamp.get()), &back, kQsaSigSpectrum), kQsaOk);
  for (const std::string& text : texts) {
    Set ds;
    EXPECT_EQ(ReadString(text, &ds), kQsaOk) << text;
    EXPECT_EQ(QsaMeasLastTextFault().kind, QsaMeasTextFaultKind::kNone) << text;
  }
}

}  // namespace
