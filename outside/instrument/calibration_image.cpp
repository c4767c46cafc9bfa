/*
 * Lays out a Calibration as the 256 bytes of an instrument's EEPROM, in one of two layouts. Images
 * start out filled with 0xFF, so addresses that no field covers look unprogrammed. The literal
 * addresses are the layout itself: moving one changes what a reader of the image finds.
 */
#include "outside/instrument/calibration_image.h"

#include <cstring>

namespace instrument {
namespace {

// Writes to absolute byte addresses of an image it only refers to; the whole value must fit inside
// the image.
class ImageWriter {
 public:
  explicit ImageWriter(std::vector<uint8_t>& image) : image_(image) {}
  void U8(int address, uint8_t v) { image_[address] = v; }
  void U16(int address, uint16_t v) {
    // High byte first: 0x1234 at address 40 puts 0x12 at 40 and 0x34 at 41.
    U8(address, uint8_t(v >> 8));
    U8(address + 1, uint8_t(v));
  }
  void U32(int address, uint32_t v) {
    U16(address, uint16_t(v >> 16));
    U16(address + 2, uint16_t(v));
  }
  void Float(int address, float v) {
    uint32_t bits;
    // Copies the bit pattern, not the number: 1.0f is stored as 3F 80 00 00.
    memcpy(&bits, &v, sizeof bits);
    U32(address, bits);
  }

 private:
  std::vector<uint8_t>& image_;
};

// Fills 128 to 139 with counts or factors and 144 to 155 with gains; 140 to 143 stay 0xFF.
void WritePage2(ImageWriter& w, const Calibration& c) {
  for (int i = 0; i < 3; ++i) {
    if (c.page2Counts) {
      w.U32(128 + 4 * i, c.page2Count[i]);
    } else {
      w.Float(128 + 4 * i, c.page2Factor[i]);
    }
    w.Float(144 + 4 * i, c.page2Gain[i]);
  }
}

}  // namespace

std::vector<uint8_t> Page1And2Image(const Calibration& c) {
  std::vector<uint8_t> image(256, 0xFF);
  ImageWriter w(image);
  w.U32(0, c.serialNumber);
  for (int i = 0; i < 9; ++i) w.Float(4 + 4 * i, c.matrix1[i]);
  w.U16(40, c.clockPeriodNs);
  w.U16(42, c.referenceTicks);
  for (int i = 0; i < 3; ++i) w.U16(44 + 2 * i, c.channelReference[i]);
  w.U32(50, c.calibrationDate);
  for (int i = 0; i < 9; ++i) w.Float(54 + 4 * i, c.matrix2[i]);
  w.U32(90, c.secondCalibrationMark);
  w.Float(94, c.periodClock);
  w.U32(98, c.word98);
  w.U8(102, c.byte102);
  // Three unaligned floats at 103, 107 and 111, ending just before byte 115.
  for (int i = 0; i < 3; ++i) w.Float(103 + 4 * i, c.darkCurrent[i]);
  w.U8(115, c.byte115);
  w.U8(121, c.modelLetter);
  for (int i = 0; i < 4; ++i) w.U8(122 + i, c.bytes122[i]);
  w.U16(126, c.format);
  WritePage2(w, c);
  return image;
}

// Takes just the first three elements of each matrix, and the first of them is stored apart from
// the other two.
std::vector<uint8_t> Ps2Image(const Calibration& c) {
  std::vector<uint8_t> image(256, 0xFF);
  ImageWriter w(image);
  w.Float(0, c.matrix1[0]);
  w.U16(6, c.referenceTicks);
  w.U32(8, c.serialNumber);
  w.U32(12, c.calibrationDate);
  w.Float(16, c.matrix2[0]);
  w.U32(24, c.secondCalibrationMark);
  w.Float(28, c.matrix1[1]);
  w.Float(32, c.matrix1[2]);
  w.Float(36, c.matrix2[1]);
  w.Float(40, c.matrix2[2]);
  for (int i = 0; i < 3; ++i) w.Float(44 + 4 * i, c.darkCurrent[i]);
  w.U8(121, c.modelLetter);
  w.U16(126, c.format);
  return image;
}

std::vector<uint8_t> BlankImage() { return std::vector<uint8_t>(256, 0xFF); }

}  // namespace instrument
