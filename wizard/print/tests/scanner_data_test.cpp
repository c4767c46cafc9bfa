// The scanner wizard's data and steps, and the file rules behind its
// pages: the standard reference (the user's own before the shipped one,
// which is never written), a reference file, the measured reference taken
// as the new standard, scanned images refused by kind, and the cropping
// results kept per image.
#include <gtest/gtest.h>

#include <memory>

#include "colorlib/icc/tests/profile_files.h"
#include "colorlib/measure/meas_data.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "imaging/formats/image_files.h"
#include "wizard/print/tests/scanner_test_folders.h"
#include "wizard/print/vx_printer_charts.h"
#include "wizard/print/vx_scanner_wizard.h"

namespace {

using scanner_test::Folders;

TVxPageStep* MarkerPage(TVxProfilingData*, TQsaObject*) { return new TVxPageStep; }

TVxScannerPageFactories Markers() {
  const TVxWizardPageFactory m = MarkerPage;
  return {m, m, m, m, m, m, m, m, m};
}

int32_t After(TVxWizard& wizard, int32_t from) {
  std::unique_ptr<TVxPageStep> page(wizard.NextPage(&from));
  return page ? from : -1;
}

int32_t Before(TVxWizard& wizard, int32_t from) {
  std::unique_ptr<TVxPageStep> page(wizard.PreviousPage(&from));
  return page ? from : -1;
}

TEST(ScannerWizard, TheStandardReferenceLeavesOutInstrumentMeasuringAndSaving) {
  TVxScannerWizard wizard(nullptr, Markers(), false);
  TVxScannerWizardData& data = wizard.ScannerData();
  EXPECT_EQ(data.deviceKind, kVxDeviceScanner);
  EXPECT_EQ(data.perceptualMode, 2);
  EXPECT_EQ(data.deviceClass, 0x73636E72u);
  EXPECT_EQ(data.profileSize, 1);
  EXPECT_EQ(data.printerType, kVxNoPrinterType);
  EXPECT_EQ(data.ScansTransparency(), 1);  // made for a transparency
  EXPECT_TRUE(data.IsScannerWizardData());
  EXPECT_STREQ(wizard.GetStep(4).name.CStr(), "ScannerScannedChartPage");
  // Standard reference: 2 -> 7 -> 8 -> 9 -> 10 -> 11; Back from 7 to 2.
  const int32_t plain[][2] = {{2, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, -1}};
  for (const auto& [from, to] : plain) EXPECT_EQ(After(wizard, from), to) << from;
  EXPECT_EQ(Before(wizard, 7), 2);
  EXPECT_EQ(Before(wizard, 11), 9);  // the calculation is passed on Back
  data.measureReference = 1;  // measured: 2 -> 3 -> 4 -> 6 -> 7; Back from 6 passes the instrument step
  const int32_t measured[][2] = {{2, 3}, {3, 4}, {4, 6}, {6, 7}};
  for (const auto& [from, to] : measured) EXPECT_EQ(After(wizard, from), to) << from;
  EXPECT_EQ(Before(wizard, 7), 6);
  EXPECT_EQ(Before(wizard, 4), 2);
}

TEST(ScannerReference, TheUsersReferenceComesFirstAndTheShippedOneIsNeverWritten) {
  Folders f("scanner_reference");
  const std::string shipped = scanner_test::ReadFile(f.Shipped());
  TVxScannerWizardData data;
  ASSERT_EQ(VxLoadStandardScannerReference(&data, f.folders), kQsaOk);
  ASSERT_NE(data.referenceData, nullptr);
  EXPECT_EQ(data.referenceData->count, 6);
  EXPECT_DOUBLE_EQ(data.referenceData->values[0], 20);
  // The printed target measured: its values become the user's reference.
  QsaMeasDataPtr layout(VxLoadScannerTargetLayout(f.folders));
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->colorSpace, kQsaSigRGB);
  EXPECT_EQ(layout->rowLength, 3);
  scanner_test::WriteFile(f.root / "measured.txt", scanner_test::LabChart(3, 7));
  ASSERT_EQ(VxLoadSpectralElseLab((f.root / "measured.txt").string().c_str(), &data.sampleData), kQsaOk);
  ASSERT_TRUE(VxScannerReferenceWritable(f.folders));
  EXPECT_FALSE(std::filesystem::exists(f.User()));  // asking writes nothing
  ASSERT_EQ(VxCommitScannerReference(&data, f.folders), kQsaOk);
  EXPECT_EQ(scanner_test::ReadFile(f.Shipped()), shipped);
  ASSERT_TRUE(std::filesystem::exists(f.User()));
  EXPECT_NEAR(data.referenceData->values[0], 27, 1e-3);
  // The next run offers the measured values as the standard reference.
  TVxScannerWizardData next;
  ASSERT_EQ(VxLoadStandardScannerReference(&next, f.folders), kQsaOk);
  EXPECT_NEAR(next.referenceData->values[0], 27, 1e-3);
  // Back on the save step: the measurement from the user's reference, the layout as the reference set.
  ASSERT_EQ(VxRestoreScannerMeasurement(&next, f.folders), kQsaOk);
  EXPECT_NEAR(next.sampleData->values[0], 27, 1e-3);
  EXPECT_EQ(next.referenceData->colorSpace, kQsaSigRGB);
  // An unreadable user's reference falls back on the shipped one.
  scanner_test::WriteFile(f.User(), "not a chart");
  ASSERT_EQ(VxLoadStandardScannerReference(&next, f.folders), kQsaOk);
  EXPECT_DOUBLE_EQ(next.referenceData->values[0], 20);
}

TEST(ScannerReference, AnUnwritableReferenceNeedsTheSavedMeasurement) {
  Folders f("scanner_unwritable");
  std::filesystem::create_directories(f.User());  // in the way of the file, for any user
  TVxScannerWizardData data;
  data.referenceWritable = VxScannerReferenceWritable(f.folders) ? 1 : 0;
  EXPECT_EQ(data.referenceWritable, 0);
  scanner_test::WriteFile(f.root / "saved.txt", scanner_test::LabChart(3, 4));
  ASSERT_EQ(VxLoadSpectralElseLab((f.root / "saved.txt").string().c_str(), &data.sampleData), kQsaOk);
  EXPECT_EQ(VxCommitScannerReference(&data, f.folders), kQsaBadArgument);  // nothing saved yet
  data.measurementSaved = 1;
  std::snprintf(data.dataFilePath, sizeof data.dataFilePath, "%s", (f.root / "saved.txt").string().c_str());
  ASSERT_EQ(VxCommitScannerReference(&data, f.folders), kQsaOk);
  EXPECT_NEAR(data.referenceData->values[0], 24, 1e-3);
}

TEST(ScannerReference, MissingFilesLeaveTheSetsEmpty) {
  Folders f("scanner_missing", false, false);
  TVxScannerWizardData data;
  EXPECT_NE(VxLoadStandardScannerReference(&data, f.folders), kQsaOk);
  EXPECT_EQ(data.referenceData, nullptr);
  EXPECT_EQ(VxLoadScannerTargetLayout(f.folders), nullptr);
  scanner_test::WriteFile(f.root / "chart.txt", scanner_test::LabChart(2, 0));
  ASSERT_EQ(VxLoadScannerReferenceFile(&data, (f.root / "chart.txt").string().c_str()), kQsaOk);
  EXPECT_EQ(data.referenceData->count, 4);
  EXPECT_NE(VxLoadScannerReferenceFile(&data, (f.root / "none.txt").string().c_str()), kQsaOk);
  EXPECT_EQ(data.referenceData, nullptr);
  EXPECT_EQ(VxApplyScannerCrop(&data, nullptr, nullptr), kQsaOutOfMemory);  // no reference to copy
}

// A reference of four patches in rows of two holding spectra of 400 to
// 700 nm, with Lab values before them when lab.
std::string OtherBands(bool lab) {
  std::string text = std::string("CGATS.17\nQSAROWLENGTH 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID") + (lab ? " LAB_L LAB_A LAB_B" : "");
  for (int nm = 400; nm <= 700; nm += 10) text += " nm" + std::to_string(nm);
  text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 4\nBEGIN_DATA\n";
  for (int i = 1; i <= 4; ++i) {
    text += std::to_string(i) + (lab ? " 50 0 0" : "");
    for (int nm = 400; nm <= 700; nm += 10) text += " 0.5";
    text += "\n";
  }
  return text + "END_DATA\n";
}

// A reference file is refused for what it holds: spectra of other bands
// than those read by their bands and what is read (not as a file without
// values), a zero byte before its data as damage, more patches than any
// chart has; one with Lab values beside such spectra is read as Lab.
TEST(ScannerReference, ARefusedReferenceIsToldByWhatItHolds) {
  QsaLoadStrings("English");
  Folders f("scanner_told", false, false);
  scanner_test::WriteFile(f.root / "bands.txt", OtherBands(false));
  scanner_test::WriteFile(f.root / "bands_lab.txt", OtherBands(true));
  std::string zero = scanner_test::LabChart(2, 0);
  scanner_test::WriteFile(f.root / "header_zero.txt", zero.insert(3, 1, '\0'));
  scanner_test::WriteFile(f.root / "too_many.txt", scanner_test::LabChart(16500, 0));  // 33000 patches
  TVxScannerWizardData data;
  const struct {
    const char* file;
    std::vector<std::string> told;
  } cases[] = {
      {"bands.txt",
       {"The reference file \"bands.txt\" holds spectra of 400 to 700 nm in 10 nm steps (31 values), but",
        "reads spectra of 380 to 730 nm in 10 nm steps (36 values) or Lab values.",
        "Choose the reference file that came with your chart."}},
      {"header_zero.txt", {"The reference file \"header_zero.txt\" is damaged", "zero byte"}},
      {"too_many.txt",
       {"The reference file \"too_many.txt\" holds more than 32767 patches, more than any test chart has",
        "Choose the reference file that came with your chart."}},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_NE(VxLoadScannerReferenceFile(&data, (f.root / c.file).string().c_str(), &message), kQsaOk);
    EXPECT_EQ(data.referenceData, nullptr);
    for (const std::string& told : c.told) EXPECT_NE(message.find(told), std::string::npos) << told << " in: " << message;
  }
  ASSERT_EQ(VxLoadScannerReferenceFile(&data, (f.root / "bands_lab.txt").string().c_str()), kQsaOk);
  EXPECT_EQ(data.referenceData->colorSpace, kQsaSigLab);
  EXPECT_EQ(data.referenceData->count, 4);
}

#ifdef SCANNER_TEST_IMAGES
TEST(ScannedImage, OnlyReadableRgbImagesAreTaken) {
  const struct {
    const char* file;
    int32_t refusal;
  } cases[] = {{"scan_rgb.tif", 0},
               {"scan_grey.tif", kVxTextNotRgbPicture},
               {"scan_cmyk.tif", kVxTextNotRgbPicture},
               {"missing.tif", kVxTextUnreadablePicture}};
  for (const auto& c : cases) {
    const std::string path = std::string(SCANNER_TEST_IMAGES) + "/" + c.file;
    EXPECT_EQ(VxCheckScannedImage(path.c_str()), c.refusal) << path;
  }
}
#endif

// A TIFF file that holds what the reader does not read is refused with it
// named: a BigTIFF by its header (which no more than that is needed to
// tell), and the writer's own TIFF whose compression is Deflate's.
TEST(ScannedImage, ATiffOfWhatIsNotReadIsToldWithIt) {
  QsaLoadStrings("English");
  const std::string big = temp_names::UniqueTempPath("big.tif"), deflate = temp_names::UniqueTempPath("deflate.tif");
  WriteBytes(big, {'I', 'I', 43, 0, 8, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0});
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&pixmap, 2, 3, 0, kQsaSigRGB, 8), kQsaOk);
  ASSERT_EQ(QsaWritePixmapFile(deflate.c_str(), pixmap, kQsaWriteTiff, nullptr, nullptr), kQsaOk);
  QsaDisposePixmap(pixmap);
  std::vector<uint8_t> bytes = ReadBytes(deflate);
  const size_t compression = 10 + 4 * 12;  // the fifth tag: Compression, a short held in the entry
  ASSERT_EQ(bytes[compression] | bytes[compression + 1] << 8, 259);
  bytes[compression + 8] = 8;
  WriteBytes(deflate, bytes);
  const std::string then =
      ", which the program does not read. Save it again as a TIFF of 8 or 16 bits per sample, uncompressed or "
      "compressed with LZW or PackBits, or as a JPEG or PNG picture.";
  const auto quoted = [](const std::string& path) { return "\"" + path.substr(path.find_last_of("/\\") + 1) + "\""; };
  const struct {
    std::string path;
    std::string told;
  } cases[] = {
      {big, "The picture " + quoted(big) + " is a TIFF file of the BigTIFF kind (for files over 4 GB)" + then},
      {deflate, "The picture " + quoted(deflate) + " is a TIFF file compressed with Deflate (ZIP)" + then},
  };
  for (const auto& c : cases) {
    icColorSpaceSignature space = 0;
    const int32_t refusal = VxCheckScannedImage(c.path.c_str(), &space);
    EXPECT_EQ(refusal, kVxTextUnreadablePicture);
    EXPECT_EQ(VxScannedImageMessage(refusal, c.path.c_str(), space), c.told);
    std::remove(c.path.c_str());
  }
}

TEST(CroppingResults, CornersAreKeptForTheSameImageOnly) {
  QsaPropertyTree* prefs = QsaNewPropertyTree();
  QsaPropertyTree* results = VxCroppingResultsFor(prefs, "C:/scans/a.tif");
  ASSERT_NE(results, nullptr);
  QsaSetIntegerProperty(results, "P0h", 33);
  results = VxCroppingResultsFor(prefs, "C:/scans/a.tif");
  EXPECT_EQ(QsaGetIntegerProperty(results, "P0h", -1), 33);
  results = VxCroppingResultsFor(prefs, "C:/scans/A.tif");  // compared exactly
  EXPECT_EQ(QsaGetIntegerProperty(results, "P0h", -1), -1);
  EXPECT_STREQ(QsaGetStringProperty(results, "ScannedDataFileSpec", ""), "C:/scans/A.tif");
  EXPECT_EQ(VxCroppingResultsFor(nullptr, "x"), nullptr);
  QsaDisposePropertyTree(prefs, true);
}

}  // namespace
