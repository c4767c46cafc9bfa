#pragma once
// JPEG decoding and encoding through the codec library: a decoding state
// that pulls bytes through a callback and hands out decoded samples one
// byte at a time (collecting an embedded ICC profile from its APP2 chunks
// and keeping an APP13 block), and an encoding state fed one byte at a time.
#include <cstddef>
#include <cstdint>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"
#include "imaging/formats/image_reader.h"

struct QsaJpegSource;
struct QsaJpegSink;

// The next byte 0-255, or -1 at the end.
using QsaJpegByteReader = int (*)(void* stream);
using QsaJpegByteWriter = QsaStatus (*)(void* stream, uint8_t byte);
// Optional; without them QsaAllocMemory and QsaFreeMemory are used.
using QsaJpegAllocProc = void* (*)(void* userData, size_t size);
using QsaJpegReleaseProc = void (*)(void* userData, void* block);

// The library's colour-space numbers as signatures ('GRAY', 'RGB ', 'CMYK'; else 0) and back (else 0).
icColorSpaceSignature QsaJpegColorSpace(int32_t libraryCode);
int32_t QsaJpegColorCode(icColorSpaceSignature space);

// Decoding.  21002 when the state cannot be allocated.
QsaStatus QsaJpegOpen(QsaJpegSource** out, QsaJpegByteReader reader, void* stream, QsaJpegAllocProc allocProc,
                      QsaJpegReleaseProc releaseProc, void* allocUserData, QsaMessageProc messageProc,
                      void* messageUserData);
// Reads the markers up to the first scan: the size, the profile and the
// APP13 block, without decoding any of the picture.  20208 on a codec
// error, 21002 for a picture larger than a pixmap may be (whatever its
// coding); any failure finishes.  Repeated calls give the first answer.
QsaStatus QsaJpegReadHeader(QsaJpegSource* source);
// Before the first row: the library's smallest scale (n/8) whose output
// still covers width x height, so that a reduced reading decodes no more
// than it needs.  The header gives the scaled size afterwards.
QsaStatus QsaJpegReduceTo(QsaJpegSource* source, uint32_t width, uint32_t height);
// The first call reads the header when that was not done and starts the
// decoder; each decodes one scan line.  20208 on a codec error, 21002 for
// a picture too big, 20509 once the bytes end after the header but before
// the image does (a file cut off; also a codec error that follows), 21002
// without memory for the row; any failure finishes.
QsaStatus QsaJpegNextRow(QsaJpegSource* source);
// The next decoded byte, or -1 once nothing is left (the decoder is then finished).
int QsaJpegReadByte(QsaJpegSource* source);
void QsaJpegFinish(QsaJpegSource* source);
void QsaJpegClose(QsaJpegSource* source);
// Skips the codec library's finish step (a reading cancelled half way).
void QsaJpegCancel(QsaJpegSource* source);
// The failure that ended the rows before the last one (also after the
// reading finished); 0 while none did.
QsaStatus QsaJpegFailure(const QsaJpegSource* source);

struct QsaJpegHeader {
  uint32_t width;
  uint32_t height;
  int32_t components;
  int32_t libraryColorSpace;
  int32_t densityUnit;  // JFIF: 0 none, 1 per inch, 2 per centimetre
  uint16_t xDensity;
  uint16_t yDensity;
};
// Valid once the header was read.
QsaJpegHeader QsaJpegGetHeader(const QsaJpegSource* source);
// The profile collected from the APP2 chunks and the last APP13 block; the
// state's until QsaJpegFinish.  The chunks make a profile when they are
// numbered 1 to their common count, each number once, in any order in the
// file; joined by their numbers they fill the size the profile gives.
const uint8_t* QsaJpegProfile(const QsaJpegSource* source, uint32_t* size);
// The file carries chunks of an ICC profile that do not make it whole (one
// missing or given twice, a number beyond the count, fewer bytes than its
// size): a profile cut off, of which QsaJpegProfile gives nothing.
bool QsaJpegProfileIncomplete(const QsaJpegSource* source);
const uint8_t* QsaJpegApp13(const QsaJpegSource* source, uint32_t* size);

// Encoding.  21002 when the state or the row buffer cannot be allocated,
// 21401 for a colour space that JPEG files do not carry.
QsaStatus QsaJpegSinkOpen(QsaJpegSink** out, QsaJpegByteWriter writer, void* stream, QsaJpegAllocProc allocProc,
                          QsaJpegReleaseProc releaseProc, void* userData, QsaMessageProc messageProc,
                          void* messageUserData, uint32_t width, uint32_t height, icColorSpaceSignature colorSpace);
// An ICC profile written in APP2 chunks after the start of the image; the
// caller's block, used on the first row.
void QsaJpegSinkSetProfile(QsaJpegSink* sink, const uint8_t* profile, uint32_t size);
// 20221 on a codec error.
QsaStatus QsaJpegPutByte(QsaJpegSink* sink, uint8_t byte);
QsaStatus QsaJpegWriteRow(QsaJpegSink* sink);
void QsaJpegSinkFree(QsaJpegSink* sink);
