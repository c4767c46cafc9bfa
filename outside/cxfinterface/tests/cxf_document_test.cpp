// The colour exchange files of the stand-in CXF component.
#include "outside/cxfinterface/cxf_document.h"

#include <gtest/gtest.h>

#include <string>

#include "colorlib/measure/chart_layout.h"

namespace {

// Builds count numbers separated by single blanks, with none behind the last. Values(100, 20, 16)
// runs from 100 to 400, each written with six decimals.
std::string Values(double first, double step, int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += std::to_string(first + step * n) + (n + 1 < count ? " " : "");
  return text;
}

// Passes pointer and length, so the parser gets the same kind of input as bytes read from a file.
QsaStatus Parse(const std::string& text, std::vector<CxfSample>* samples) {
  return CxfParse(text.data(), text.size(), samples);
}

}  // namespace

// One document gathers the variations that must read: both kinds of quotes, an entity in a name,
// nested and empty unknown elements, an unused attribute and a blank before the ">" of a closing
// tag.
TEST(CxfDocument, ObjectsBecomeNamedSpectraOnTheLibraryBands) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- two patches -->\n"
      "<CXF Version='1'>\n"
      "  <Header><Creator>test</Creator><Note/></Header>\n"
      "  <Object Name=\"Paper &amp; Ink\" Id=\"1\">\n"
      "    <Spectrum StartWL=\"380\" Increment=\"10\">" +
      Values(10, 1, 36) +
      "</Spectrum>\n"
      "  </Object>\n"
      "  <Object Name=\"Wide\"><Spectrum StartWL='400' Increment='20'>" +
      Values(100, 20, 16) +
      "</Spectrum ></Object>\n"
      "</CXF>\n";
  std::vector<CxfSample> samples;
  ASSERT_EQ(Parse(text, &samples), kQsaOk);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].name, "Paper & Ink");
  EXPECT_DOUBLE_EQ(samples[0].spectrum[0], 10);
  // The last of 36 values: 10 + 35 = 45.
  EXPECT_DOUBLE_EQ(samples[0].spectrum[35], 45);
  // 400 .. 700 nm in 20 nm steps: 380 holds the first value, 410 lies
  // halfway, 720 and 730 hold the last.
  EXPECT_DOUBLE_EQ(samples[1].spectrum[0], 100);
  // Band 2 is 400 nm, the first measured wavelength.
  EXPECT_DOUBLE_EQ(samples[1].spectrum[2], 100);
  // Position (410 - 400) / 20 = 0.5 between 100 and 120.
  EXPECT_DOUBLE_EQ(samples[1].spectrum[3], 110);
  // Band 34 is 720 nm, position 16, which is limited to index 15: 100 + 20 * 15 = 400.
  EXPECT_DOUBLE_EQ(samples[1].spectrum[34], 400);

  QsaMeasData* set = nullptr;
  ASSERT_EQ(CxfToMeasData(samples, &set), kQsaOk);
  EXPECT_EQ(QsaMeasDataGetColorSpace(set), kQsaSigSpectrum);
  EXPECT_EQ(QsaMeasDataGetCount(set), 2);
  char label[256];
  // Patches are numbered from 0, so 1 is the second object.
  QsaMeasDataGetPatchLabel(set, 1, label, sizeof label);
  EXPECT_STREQ(label, "Wide");
  double row[36];
  ASSERT_EQ(QsaMeasDataGetRow(set, 0, row), kQsaOk);
  EXPECT_DOUBLE_EQ(row[35], 45);
  QsaMeasDataFree(set);
}

TEST(CxfDocument, BrokenDocumentsDoNotRead) {
  // Valid by itself through the default start and step, so the cases that use it fail for their
  // other defect.
  const std::string spectrum = "<Spectrum>" + Values(1, 0, 36) + "</Spectrum>";
  const std::string cases[] = {
      "",
      "<?xml version=\"1.0\"?><cxf><Object>" + spectrum + "</Object></cxf>",  // the root is "CXF"
      "<?xml version=\"1.0\"?><CXF></CXF>",                                   // no objects
      "<CXF><Object>" + spectrum + "</Object>",                               // not closed
      "<CXF><Object></Object></CXF>",                                         // no spectrum
      "<CXF><Object>" + spectrum + spectrum + "</Object></CXF>",              // two spectra
      "<CXF><Object><Spectrum>1 2 x</Spectrum></Object></CXF>",
      "<CXF><Object><Spectrum>1 nan</Spectrum></Object></CXF>",
      "<CXF><Object><Spectrum>1 1e300</Spectrum></Object></CXF>",
      "<CXF><Object><Spectrum></Spectrum></Object></CXF>",
      "<CXF><Object><Spectrum Increment=\"0\">1 2</Spectrum></Object></CXF>",
      "<CXF><Object><Spectrum StartWL=\"5000\">1 2</Spectrum></Object></CXF>",
      "<CXF><Object><Spectrum>1 <b>2</b></Spectrum></Object></CXF>",
      "<CXF><Object Name=\"a &bogus; b\">" + spectrum + "</Object></CXF>",
      "<CXF><Object Name=\"open>" + spectrum + "</Object></CXF>",
      "<CXF><Object>" + spectrum + "</Object></CXF><CXF/>",
      "<CXF><Object>" + spectrum + "</Object></CXF><!-- open",
      "<CXF><Object>" + spectrum + "</Objekt></CXF>",
      "<CXF><Object Name=\"a\"Id=\"b\">" + spectrum + "</Object></CXF>",
  };
  // The text is printed on failure, since the loop would not otherwise show which case it was.
  for (const std::string& text : cases) {
    std::vector<CxfSample> samples;
    EXPECT_EQ(Parse(text, &samples), kQsaUnreadableText) << text;
  }
  std::string many = "<CXF>";
  // The "<=" makes 10001 objects, one more than kCxfMaxObjects.
  for (int n = 0; n <= 10000; ++n) many += "<Object>" + spectrum + "</Object>";
  many += "</CXF>";
  std::vector<CxfSample> samples;
  EXPECT_EQ(Parse(many, &samples), kQsaUnreadableText);
  // 1001 values, one more than kCxfMaxValues allows.
  EXPECT_EQ(Parse("<CXF><Object><Spectrum>" + Values(1, 0, 1001) + "</Spectrum></Object></CXF>", &samples),
            kQsaUnreadableText);
  // A null text is a wrong argument even at size 0, unlike the empty text among the cases, which
  // is unreadable.
  EXPECT_EQ(CxfParse(nullptr, 0, &samples), kQsaBadArgument);
}
