// The stand-in CXF plug-in under Wine: attached like any plug-in of the
// program folder, it lets the measurement loaders read colour exchange
// files into data sets.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "colorlib/measure/chart_layout.h"
#include "colorlib/measure/cxf_import.h"
#include "colorlib/measure/meas_loaders.h"
#include "framework/core/components.h"
#include "framework/core/plugins.h"

namespace {

// A null module stands for the running executable. The + 1 keeps the trailing separator, so a file
// name can be appended directly; without any separator npos + 1 wraps to 0 and the folder is
// empty.
std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  // Binary mode keeps the line ends as given, where text mode on Windows would write "\r\n".
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

// Reflectance factors from value, rising by 0.01 a band.
std::string Spectrum(double value) {
  std::string text = "<Spectrum StartWL=\"380\" Increment=\"10\">";
  // Leaves a blank behind the last value too, which the parser has to accept.
  for (int n = 0; n < 36; ++n) text += std::to_string(value + n * 0.01) + " ";
  return text + "</Spectrum>";
}

}  // namespace

// The order of the steps counts: the first load has to run before the plug-in is attached, because
// it expects that no CXF component is registered in the process.
TEST(CxfPlugin, MeasurementFilesOfTheExchangeFormatLoadThroughThePlugIn) {
  const std::string path = WriteFile("inks.cxf",
                                     "<?xml version=\"1.0\"?>\n<CXF Version=\"1\">\n"
                                     "<Object Name=\"Cyan\">" +
                                         Spectrum(0.20) +
                                         "</Object>\n"
                                         "<Object Name=\"Paper\">" +
                                         Spectrum(0.80) + "</Object>\n</CXF>\n");
  QsaMeasData* set = nullptr;
  EXPECT_EQ(QsaMeasDataLoad(path.c_str(), kQsaSigSpectrum, true, false, &set), kQsaNoCxfComponent);
  EXPECT_EQ(set, nullptr);

  QsaLibrary* library = nullptr;
  ASSERT_EQ(QsaAttachPlugIn((ProgramFolder() + "cxfplugin.dll").c_str(), &library), kQsaOk);
  ASSERT_NE(library, nullptr);
  ASSERT_NE(QsaFindComponent(kQsaCXFComponentName), nullptr);

  ASSERT_EQ(QsaMeasDataLoad(path.c_str(), kQsaSigSpectrum, true, false, &set), kQsaOk);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(QsaMeasDataGetColorSpace(set), kQsaSigSpectrum);
  ASSERT_EQ(QsaMeasDataGetCount(set), 2);
  char label[256];
  QsaMeasDataGetPatchLabel(set, 1, label, sizeof label);
  EXPECT_STREQ(label, "Paper");
  double row[36];
  ASSERT_EQ(QsaMeasDataGetRow(set, 0, row), kQsaOk);
  EXPECT_DOUBLE_EQ(row[0], 0.20);
  // 0.20 + 35 * 0.01. The text holds it rounded to six decimals, as 0.550000, so it reads back as
  // exactly the literal 0.55.
  EXPECT_DOUBLE_EQ(row[35], 0.55);
  // Freed before set is used again for the next import.
  QsaMeasDataFree(set);

  ASSERT_EQ(QsaMeasDataImportCXFFile(path.c_str(), &set), kQsaOk);  // the option variant
  EXPECT_EQ(QsaMeasDataGetCount(set), 2);
  QsaMeasDataFree(set);
  // The component delivers spectra and converts to no other space, so a request for Lab is
  // refused.
  EXPECT_EQ(QsaMeasDataImportCXF(path.c_str(), kQsaSigLab, &set), kQsaNoConversion);

  // The object is still open when "</CXF>" arrives, which makes the document malformed.
  const std::string broken = WriteFile("broken.cxf", "<?xml version=\"1.0\"?><CXF><Object Name=\"x\"></CXF>");
  EXPECT_EQ(QsaMeasDataLoad(broken.c_str(), kQsaSigSpectrum, true, false, &set), kQsaUnreadableText);
  EXPECT_EQ(set, nullptr);
}
