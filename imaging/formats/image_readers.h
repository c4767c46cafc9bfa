#pragma once
// The readers of the file kinds: TIFF (kind 0), JPEG (2), Scitex CT (12),
// PNG (15) and BMP (18).
#include <cstdint>

#include "imaging/formats/image_reader.h"

struct QsaJpegSource;
struct QsaTiffFile;
struct QsaTiffImage;
struct QsaTiffTagList;

class TTiffReader : public TImageReader {
 public:
  ~TTiffReader() override;
  // Gives kind 0 and the list of kept tags (IPTC, Photoshop, description).
  QsaStatus Open(SpecialFile* stream, QsaImageKindInfo* out) override;
  QsaStatus ReadHeader(QsaImageInfo* info) override;
  QsaStatus ReadRows(uint8_t* buffer, uint32_t rows) override;
  QsaStatus Finish() override;
  QsaStatus Close() override;

 private:
  QsaStatus ReadProfile();
  QsaStatus KeepTags();

  QsaTiffFile* file_ = nullptr;
  QsaTiffImage* image_ = nullptr;
  QsaTiffTagList* keptTags_ = nullptr;
  icColorSpaceSignature fileSpace_ = 0;
};

// Scitex CT: a 256-byte parameter block at 1024, pixels from 2048, each
// line channel after channel (a pad byte after each when the width is odd).
class TScitexCTReader : public TImageReader {
 public:
  ~TScitexCTReader() override;
  QsaStatus Open(SpecialFile* stream, QsaImageKindInfo* out) override;
  QsaStatus ReadHeader(QsaImageInfo* info) override;
  QsaStatus ReadRows(uint8_t* buffer, uint32_t rows) override;
  QsaStatus Finish() override;

 private:
  QsaStatus ReadLine();

  uint8_t parameters_[256] = {};
  uint8_t* line_ = nullptr;
  int32_t channels_ = 0;
};

// PNG through the codec library: 8-bit samples, palettes expanded, grey
// stored inverted (ink amounts), alpha as one extra channel.  An
// interlaced file's passes are placed by the reader: whole into the image
// for ReadRows, or only the kept pixels for ReadKept.
class TPngReader : public TImageReader {
 public:
  ~TPngReader() override;
  QsaStatus Open(SpecialFile* stream, QsaImageKindInfo* out) override;
  QsaStatus ReadHeader(QsaImageInfo* info) override;
  QsaStatus ReadRows(uint8_t* buffer, uint32_t rows) override;
  QsaStatus Finish() override;
  bool DeliversPasses() const override;
  QsaStatus ReadKept(const QsaKeptPixels& kept, uint8_t* out, QsaProgressProc progress, void* userData) override;
  QsaStatus Close() override;

  struct State;

 private:
  QsaStatus FillRows();

  State* state_ = nullptr;
};

// BMP: uncompressed 24-bit files, bottom-up or top-down.
class TBitmapReader : public TImageReader {
 public:
  ~TBitmapReader() override;
  QsaStatus Open(SpecialFile* stream, QsaImageKindInfo* out) override;
  QsaStatus ReadHeader(QsaImageInfo* info) override;
  QsaStatus ReadRows(uint8_t* buffer, uint32_t rows) override;
  QsaStatus Close() override;

 private:
  uint8_t* line_ = nullptr;
  uint32_t lineSize_ = 0;
  uint32_t padding_ = 0;
  uint32_t lineFill_ = 0;  // unread bytes of the line buffer
};

// The APP13 block of a JPEG file, handed out as the reader's extra.
struct QsaJpegApp13Block {
  uint32_t length;
  uint8_t* data;
};

// JPEG (JFIF) through the codec library: grey and CMYK samples stored
// inverted in the file are delivered as ink amounts.
class TJFIFReader : public TImageReader {
 public:
  ~TJFIFReader() override;
  QsaStatus Open(SpecialFile* stream, QsaImageKindInfo* out) override;
  QsaStatus ReadHeader(QsaImageInfo* info) override;
  QsaStatus ReadRows(uint8_t* buffer, uint32_t rows) override;
  QsaStatus Finish() override;
  QsaStatus Close() override;

 private:
  QsaStatus CopyMarkers();

  QsaJpegSource* source_ = nullptr;
  QsaJpegApp13Block app13_{0, nullptr};
  icColorSpaceSignature space_ = 0;
  uint32_t width_ = 0;
  int32_t channels_ = 0;
};
