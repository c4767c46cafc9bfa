#pragma once
// The reader classes that turn a byte stream into rows of samples, the
// header record they fill, and the factory by file kind.
#include <cstdarg>
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/qsa_object.h"
#include "framework/platform/special_file.h"
#include "imaging/formats/pixmap.h"

// Resolution units of QsaImageInfo.
enum : int32_t { kQsaPerMillimetre = 0, kQsaPerInch = 1, kQsaUnitUnknown = 2 };

struct QsaImageInfo {
  icColorSpaceSignature colorSpace;
  uint32_t width;
  uint32_t height;
  int32_t channels;  // samples per pixel, extra channels included
  int32_t bitsPerSample;
  int32_t resolutionUnit;
  double xResolution;
  double yResolution;
  uint32_t orientation;  // QsaOrientPixmap flags to apply after reading
  uint32_t profileSize;
  uint8_t* profileData;  // the reader's until Finish
  // 1: the file carries an embedded profile cut off (parts of it missing),
  // of which nothing is given.
  int32_t profileCutOff;
};

struct QsaImageKindInfo {
  int32_t kind;  // -1 when the reader gives none
  void* extra;   // reader-specific block
};

using QsaMessageProc = void (*)(void* userData, const char* format, va_list arguments);

// The rows and columns of a picture that a reduced read keeps, each list
// rising.
struct QsaKeptPixels {
  const uint32_t* rows;
  uint32_t rowCount;
  const uint32_t* columns;
  uint32_t columnCount;
};

class TImageReader : public TBasicObject {
 public:
  virtual QsaStatus Open(SpecialFile* stream, QsaImageKindInfo* out) = 0;
  virtual QsaStatus SetMessageHandler(QsaMessageProc proc, void* userData);
  virtual QsaStatus ReadHeader(QsaImageInfo* info) = 0;
  // rows x width x channels samples, interleaved.
  virtual QsaStatus ReadRows(uint8_t* buffer, uint32_t rows) = 0;
  virtual QsaStatus Finish() { return kQsaOk; }
  // Whether the file delivers its pixels in passes over the whole picture
  // (an interlaced PNG), so that a reduced read places them with ReadKept
  // instead of taking rows one after another.  Asked after ReadHeader.
  virtual bool DeliversPasses() const { return false; }
  // Reads every pass, placing the pixels of the kept rows and columns into
  // out (rowCount x columnCount pixels of the header's channels) as they
  // come; progress (0..65535) after every row of a pass, a non-zero answer
  // stops the read.
  virtual QsaStatus ReadKept(const QsaKeptPixels& kept, uint8_t* out, QsaProgressProc progress, void* userData);
  virtual QsaStatus Close() { return kQsaOk; }

  // Hands a codec library's message to the message callback.
  void Message(const char* format, ...);

 protected:
  // Clears orientation and profile, as every header read starts.
  void StartHeader(QsaImageInfo* info);

  SpecialFile* stream_ = nullptr;
  QsaImageInfo* info_ = nullptr;
  QsaMessageProc messageProc_ = nullptr;
  void* messageData_ = nullptr;
};

// 21506 for a kind without reader; *out null (status 0) when memory runs out.
QsaStatus QsaNewImageReader(int32_t kind, TImageReader** out);
