/*
 * Checks the byte images of the calibration records, the instruments' number format and the small
 * matrix kernel. The image test gives each filled field a value computed from its byte offset,
 * writes the header and EEPROM parts of one block as raw bytes, compares them with stored fixture
 * files, then reads them back. The matrix tests compare results with hand-computed numbers and
 * require a refused inversion to leave its input alone. One test uses the process-wide default
 * block and needs it never to have been opened; the others work on local data.
 */
#include "colorimeter/caldata_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstring>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <vector>

#include "colorimeter/vxs_codes.h"
#include "colorimeter/vxsense.h"

namespace {

// The value rule of tests/data/make_block_images.py: integers offset * 3 +
// index, floating values offset + index / 4.
template <class T>
T ValueAt(size_t offset, size_t index) {
  // Quarter steps are exact in binary, so the tests can compare floating values with plain
  // equality. A double at offset 664 with index 2 holds 664 + 2/4 = 664.5.
  if constexpr (std::is_floating_point_v<T>) {
    return T(double(offset) + double(index) / 4);
  } else {
    // The result is cut to the width of T. In an unsigned one-byte field, offset 504 gives 1512,
    // which is stored as 1512 - 5 * 256 = 232.
    return T(offset * 3 + index);
  }
}
template <class T>
void Fill(T& field, size_t offset) {
  field = ValueAt<T>(offset, 0);
}
// Arrays select this overload because it is the more specialised one. The elements share the
// offset of the array's start and differ by index, so two exchanged elements show up as well as a
// shifted field.
template <class T, size_t N>
void Fill(T (&field)[N], size_t offset) {
  for (size_t i = 0; i < N; ++i) field[i] = ValueAt<T>(offset, i);
}

// The second argument of each Fill is the field's byte offset in the image, not a value. A field
// that is moved in the writer then disagrees with the fixture, so a layout change needs new
// offsets here and new fixture files.
CalHeader FilledHeader() {
  // Value initialisation clears the record first, so a member without a Fill is zero and not a
  // random value.
  CalHeader h{};
  Fill(h.connection, 0), Fill(h.isOpen, 4), Fill(h.calibratorType, 8), Fill(h.usbDeviceNumber, 12);
  Fill(h.channelCount, 16), Fill(h.edgeCount, 28), Fill(h.periodCount, 40), Fill(h.auxCount, 52);
  Fill(h.integrationTicks, 64), Fill(h.eepromStatus, 68), Fill(h.refreshFrequency, 72);
  Fill(h.scaledRgb, 80), Fill(h.edgeRgb, 104), Fill(h.periodRgb, 128), Fill(h.periodsPerIntegration, 152);
  Fill(h.refreshFlags, 154), Fill(h.formatNumber, 156), Fill(h.gammaFormatNumber, 158);
  Fill(h.periodClock, 160), Fill(h.integrationClock, 168), Fill(h.channelFactor, 176);
  Fill(h.channelTime, 192), Fill(h.calibrationMatrix, 216), Fill(h.calibrationMatrix2, 288);
  Fill(h.userMatrix, 360), Fill(h.activeCalibration, 432), Fill(h.luminanceFactor, 440);
  Fill(h.wideRangeFactor, 448), Fill(h.wideRangeIndex, 472), Fill(h.darkCurrent, 480);
  Fill(h.sigmaByte115, 504), Fill(h.sigmaDarkCount, 508), Fill(h.averagingCount, 520);
  Fill(h.darkMeasurementCount, 522), Fill(h.clockFrequency, 528), Fill(h.reserved536, 536);
  Fill(h.periodNumber, 539), Fill(h.edgeNumber, 542), Fill(h.progressiveEdges, 546);
  Fill(h.edgeRepeatCount, 576), Fill(h.refreshMeasurementCount, 578), Fill(h.wEdgeNumber, 586);
  Fill(h.channelCoefficient, 592), Fill(h.timeoutStatus, 656), Fill(h.timeoutChannel, 659);
  Fill(h.wRedChannelSelector, 660), Fill(h.rowGain, 664);
  return h;
}

// These offsets carry on from the header's numbering and start at 688, although the EEPROM image
// is written to a buffer of its own.
EepromStructure FilledEeprom() {
  EepromStructure e{};
  Fill(e.eepromSize, 688), Fill(e.serialNumber, 692), Fill(e.factoryMatrix1, 696), Fill(e.clockPeriodNs, 732);
  Fill(e.referenceTicks, 734), Fill(e.channelReference, 736), Fill(e.calibrationDate, 744);
  Fill(e.factoryMatrix2, 748), Fill(e.secondCalibrationMark, 784), Fill(e.eepromPeriodClock, 788);
  Fill(e.eepromWord98, 792), Fill(e.eepromByte102, 796), Fill(e.eepromDarkCurrent, 800);
  Fill(e.modelLetter, 812), Fill(e.eepromBytes122, 813), Fill(e.eepromByte115, 817), Fill(e.eepromFormat, 818);
  Fill(e.page2Factor, 820), Fill(e.page2Count, 836), Fill(e.page2Gain, 848);
  return e;
}

std::vector<uint8_t> Fixture(const char* name) {
  // Binary mode keeps bytes that look like line ends unchanged on Windows. If the file cannot be
  // opened the result is an empty vector, and the comparison with the image fails.
  std::ifstream in(std::string(SUITE_TEST_DIR) + "/tests/data/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The images match those that Python's struct module writes at the
// documented offsets, and read back to the same records.
TEST(CaldataBlock, ImagesMatchIndependentlyPackedBytesAndRoundTrip) {
  CaldataBlock block{};
  block.header = FilledHeader();
  block.eeprom = FilledEeprom();
  std::vector<uint8_t> header(kCalHeaderSize), eeprom(kEepromStructureSize);
  ASSERT_EQ(ChromaReturnCalHeader_M(&block, header.data()), kVxsOk);
  ASSERT_EQ(ChromaReturnEEPROMStructure_M(&block, eeprom.data()), kVxsOk);
  EXPECT_EQ(header, Fixture("cal_header.bin"));
  EXPECT_EQ(eeprom, Fixture("eeprom_structure.bin"));

  // The record is not filled here before the read. The second image can be relied on to equal the
  // first if the reader sets each field that the writer uses.
  CalHeader h;
  ReadCalHeaderImage(header.data(), &h);
  std::vector<uint8_t> again(kCalHeaderSize);
  WriteCalHeaderImage(h, again.data());
  EXPECT_EQ(again, header);
  EXPECT_EQ(h.rowGain[2], 664.5);
  EepromStructure e;
  ReadEepromStructureImage(eeprom.data(), &e);
  // Index 1 of the array at 836 holds 836 * 3 + 1 = 2509. Spot checks like this one catch a reader
  // and writer that share the same misplacement, which the round trip alone would accept.
  EXPECT_EQ(e.page2Count[1], 836u * 3 + 1);
  EXPECT_EQ(e.eepromFormat, 818 * 3);
}

// A fresh default block is closed, of type 0, and every instrument
// operation on it is refused by the transport.
TEST(CaldataBlock, FreshDefaultBlockRefusesInstrumentOperations) {
  CaldataBlock* block = nullptr;
  // The calls below without the _M suffix take no block and act on this shared one, so a test that
  // opened it earlier in the same process would break the expectations.
  ASSERT_EQ(vxsGetCaldataBlockAddress(&block), kVxsOk);
  ASSERT_EQ(block, VxsDefaultBlock());
  EXPECT_EQ(block->header.isOpen, 0);
  EXPECT_EQ(block->header.calibratorType, 0);
  char version[16];
  uint32_t count = 0;
  uint8_t reply[12];
  uint16_t length = 0;
  const uint8_t packet[] = {1, 0};
  EXPECT_EQ(ChromaGetVersionString(version), kVxsNotOpen);
  EXPECT_EQ(ChromaMeasureRedChannel(&count), kVxsNotOpen);
  EXPECT_EQ(ChromaSendGetData(0, packet, 2, reply, &length), kVxsNotOpen);
  EXPECT_EQ(ChromaInitialize(), kVxsNotOpen);
  EXPECT_EQ(SigmaReadExtendedEEPROMByte(0, reinterpret_cast<uint8_t*>(version)), kVxsNotOpen);
  EXPECT_EQ(GammaMeasureEdge(&count, 1), kVxsNotOpen);
}

// The three conversions take the most significant byte first, whatever the byte order of the host.
// From the same four bytes the word uses the first two, 0x3FC0, and the float reads 0x3FC00000,
// which is 1.5 in IEEE 754.
TEST(CaldataBlock, RevisionAndInstrumentByteOrder) {
  char text[128];
  ASSERT_EQ(vxsGetToolkitRev(text), kVxsOk);
  EXPECT_NE(strstr(text, "6.5.1.2"), nullptr);
  const uint8_t bytes[] = {0x3F, 0xC0, 0x00, 0x00};
  uint16_t word = 0;
  uint32_t value = 0;
  float real = 0;
  VXSConvertToWord(bytes, &word);
  VXSConvertToLong(bytes, &value);
  VXSConvertToFloat(bytes, &real);
  EXPECT_EQ(word, 0x3FC0);
  EXPECT_EQ(value, 0x3FC00000u);
  EXPECT_EQ(real, 1.5f);
}

TEST(MatrixKernel, MultiplyInvertAndLeastSquares) {
  const double a[6] = {1, 2, 3, 4, 5, 6};
  double c[4];
  // The inner dimensions, 3 columns against 2 rows, do not agree, so the product is refused.
  EXPECT_EQ(VxsMatrixMultiply(a, 2, 3, a, 2, 3, c), kVxsFailed);
  double at[6];
  VxsMatrixTranspose(a, 2, 3, at);
  // The product of a and its transpose is 2 by 2: 1+4+9 = 14, 4+10+18 = 32 and 16+25+36 = 77.
  ASSERT_EQ(VxsMatrixMultiply(a, 2, 3, at, 3, 2, c), kVxsOk);
  EXPECT_DOUBLE_EQ(c[0], 14);
  EXPECT_DOUBLE_EQ(c[1], 32);
  EXPECT_DOUBLE_EQ(c[3], 77);
  double m[9] = {4, 7, 2, 3, 6, 1, 2, 5, 3};  // determinant 9
  // The inverse replaces the input. Its first element is (6*3 - 1*5) / 9 = 13/9.
  ASSERT_EQ(VxsMatrixInvert(m, 3), kVxsOk);
  const double expected[9] = {13 / 9.0, -11 / 9.0, -5 / 9.0, -7 / 9.0, 8 / 9.0, 2 / 9.0, 3 / 9.0, -6 / 9.0, 3 / 9.0};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], expected[k], 1e-12) << k;
  // P = M Q exactly: the least squares recovers M.
  const double q[3 * 4] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
  // Each column of q is one sample. The product p has the rows 2 3 0 5 and 1 0 5 6, and four
  // samples determine the three unknowns of each row of M.
  const double M[6] = {2, 3, 0, 1, 0, 5};
  double p[2 * 4];
  ASSERT_EQ(VxsMatrixMultiply(M, 2, 3, q, 3, 4, p), kVxsOk);
  double r[6];
  ASSERT_EQ(VxsLeastSquares(p, 2, 4, q, 3, r), kVxsOk);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(r[k], M[k], 1e-12) << k;
}

// A zero on the diagonal needs a row exchange; a singular or non-finite
// matrix is refused and left as it was.
TEST(MatrixKernel, InversePivotsAndRefusesSingularMatrices) {
  double swap[9] = {0, 1, 0, 1, 0, 0, 0, 0, 2};
  ASSERT_EQ(VxsMatrixInvert(swap, 3), kVxsOk);
  const double expected[9] = {0, 1, 0, 1, 0, 0, 0, 0, 0.5};
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(swap[k], expected[k]) << k;
  const double nan = std::nan("");
  // The last matrix has an exact inverse on paper, but its pivot of 1e-20 is too small to be
  // accepted.
  const double refused[][9] = {
      {1, 2, 3, 2, 4, 6, 1, 1, 1},  // two proportional rows
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 1, 0, 0, 0, nan},
      {1e-20, 0, 0, 0, 1, 0, 0, 0, 1},
  };
  for (const auto& matrix : refused) {
    double m[9];
    std::copy(matrix, matrix + 9, m);
    EXPECT_EQ(VxsMatrixInvert(m, 3), kVxsMatrixFailed);
    // A NaN never equals itself, so an unchanged NaN element has to be recognised separately.
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(m[k] == matrix[k] || (std::isnan(m[k]) && std::isnan(matrix[k])));
  }
  // Row 1 is twice row 0, so q has rank 2 and the fit has no unique solution.
  const double q[3 * 4] = {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 1};  // rows 0 and 1 dependent
  double r[9];
  EXPECT_EQ(VxsLeastSquares(q, 3, 4, q, 3, r), kVxsMatrixFailed);
}
