// What of a TIFF file the reader does not read, named, and the status it
// refuses the file with: nothing that changes the pixels is read any other
// way than its tags say.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/memory.h"
#include "imaging/formats/read_stream.h"
#include "imaging/formats/tiff_file.h"

namespace {

// PlanarConfiguration 2 stores each sample in a plane of its own instead of pixel by pixel.
constexpr uint32_t kPlanar = 2;
constexpr uint32_t kSignedSamples = 2, kFloatSamples = 3;
// InkSet 1 and NumberOfInks 4 are also what TIFF assumes when those tags are missing, so a file
// without them passes the ink test.
constexpr uint32_t kCmykInks = 1, kCmykInkCount = 4;

// Pairs the number of a message with the value shown in it. Callers take text 0 as nothing unread,
// so a reason must have a text other than 0.
QsaTiffUnread Unread(int32_t text, std::string value = "") { return QsaTiffUnread{text, std::move(value)}; }

// The tag's values as numbers; none when the file has no such tag.
std::vector<uint32_t> Numbers(const QsaTiffImage* image, uint16_t tag) {
  // The reader hands over an allocated array; it is copied into a vector and freed here, so
  // callers own nothing raw. A failure of another kind than a missing tag gives an empty list as
  // well.
  uint32_t* numbers = nullptr;
  uint32_t count = 0;
  if (QsaTiffGetTagNumbers(image, tag, &numbers, &count) != kQsaOk) return {};
  std::vector<uint32_t> values(numbers, numbers + count);
  QsaFreeMemory(numbers);
  return values;
}

// False for an empty list, so a missing tag matches no value.
bool Has(const std::vector<uint32_t>& values, uint32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The names of the compressions TIFF numbers that the reader leaves.
const char* CompressionName(uint32_t compression) {
  // Null for a number not listed, which makes the caller report the number itself. Two numbers may
  // share a name: 6 and 7 are the older and newer JPEG schemes, 8 and 32946 both Deflate.
  switch (compression) {
    case 2: return "CCITT modified Huffman";
    case 3: return "CCITT Group 3";
    case 4: return "CCITT Group 4";
    case 6:
    case 7: return "JPEG";
    case 8:
    case 32946: return "Deflate (ZIP)";
    case 34661: return "JBIG";
    case 34712: return "JPEG 2000";
    case 34925: return "LZMA";
    case 50000: return "Zstandard";
    case 50001: return "WebP";
    default: return nullptr;
  }
}

// The names of the colour models TIFF numbers that the reader leaves.
const char* ColourModelName(uint32_t photometric) {
  // Palette images, number 3, are not in this list because ColourUnread reports them before it
  // asks for a name.
  switch (photometric) {
    case 4: return "transparency mask";
    case 6: return "YCbCr";
    case 10: return "ITU L*a*b*";
    case 32803: return "colour filter array (CFA)";
    case 32844: return "LogL";
    case 32845: return "LogLuv";
    case 34892: return "linear raw";
    default: return nullptr;
  }
}

// Tiles, samples other than unsigned ones of 8 or 16 bits, and planes.
QsaTiffUnread LayoutUnread(const QsaTiffImage* image) {
  // The first reason found is returned, so the order of the tests decides what the user is told
  // about a file with several.
  const QsaTiffDirectory* d = image->directory;
  uint32_t value = 0;
  // Either tag is enough to call the file tiled. The null outputs ask only whether the tag is
  // there.
  if (QsaTiffFindTag(d, kTiffTagTileWidth, nullptr, nullptr, nullptr) == kQsaOk ||
      QsaTiffFindTag(d, kTiffTagTileOffsets, nullptr, nullptr, nullptr) == kQsaOk)
    return Unread(kQsaTextTiffTiles);
  // The tag has a value per sample, and one float or signed sample is enough to refuse the image.
  // Without the tag the list is empty and the samples count as unsigned, TIFF's default.
  const std::vector<uint32_t> formats = Numbers(image, kTiffTagSampleFormat);
  if (Has(formats, kFloatSamples)) return Unread(kQsaTextTiffFloatSamples);
  if (Has(formats, kSignedSamples)) return Unread(kQsaTextTiffSignedSamples);
  const std::vector<uint32_t> bits = Numbers(image, kTiffTagBitsPerSample);
  // With an empty list the lambda is not run, so front() is not called on an empty vector.
  if (std::any_of(bits.begin(), bits.end(), [&bits](uint32_t b) { return b != bits.front(); })) {
    std::string list;
    // Depths of 5, 6 and 5 bits are listed as "5, 6, 5".
    for (uint32_t b : bits) list += (list.empty() ? "" : ", ") + std::to_string(b);
    return Unread(kQsaTextTiffMixedSampleBits, list);
  }
  if (image->bitsPerSample != 8 && image->bitsPerSample != 16)
    return Unread(kQsaTextTiffSampleBits, std::to_string(image->bitsPerSample));
  // The value is looked at only after a successful read. A single sample per pixel lies the same
  // way in both configurations, so planar is refused from two samples up.
  const bool planar = QsaTiffGetTagValue(d, kTiffTagPlanarConfiguration, &value) == kQsaOk && value == kPlanar;
  if (planar && image->samplesPerPixel > 1) return Unread(kQsaTextTiffPlanes);
  return {};
}

// A compression other than none, LZW and PackBits, or a predictor other
// than none and horizontal differencing.
QsaTiffUnread CompressionUnread(const QsaTiffImage* image) {
  const QsaTiffDirectory* d = image->directory;
  uint32_t compression = kTiffNoCompression, predictor = 1;
  // Set again after a failed read, so that a missing tag counts as uncompressed whatever the call
  // left in the variable.
  if (QsaTiffGetTagValue(d, kTiffTagCompression, &compression) != kQsaOk) compression = kTiffNoCompression;
  if (compression != kTiffNoCompression && compression != kTiffLzw && compression != kTiffPackBits) {
    const char* name = CompressionName(compression);
    return name ? Unread(kQsaTextTiffCompression, name)
                : Unread(kQsaTextTiffCompressionNumber, std::to_string(compression));
  }
  const bool predicted = QsaTiffGetTagValue(d, kTiffTagPredictor, &predictor) == kQsaOk;
  // The predictor matters here only together with LZW: LZW with predictor 3 is refused with the
  // value "3", while the same tag beside PackBits or no compression is ignored.
  if (compression == kTiffLzw && predicted && predictor != 1 && predictor != 2)
    return Unread(kQsaTextTiffPredictor, std::to_string(predictor));
  return {};
}

// A colour model other than grey, RGB, CMYK and CIELab, too few samples
// for it, or inks other than CMYK's.
QsaTiffUnread ColourUnread(const QsaTiffImage* image) {
  const QsaTiffDirectory* d = image->directory;
  uint32_t photometric = 0, value = 0;
  // The colour model has no default to fall back on, so its absence is a reason of its own.
  if (QsaTiffGetTagValue(d, kTiffTagPhotometric, &photometric) != kQsaOk) return Unread(kQsaTextTiffNoColourModel);
  if (photometric == 3) return Unread(kQsaTextTiffPalette);
  // A colour space of 0 means that the image got none for its model; the name, or else the bare
  // number, goes into the message.
  if (image->colorSpace == 0) {
    const char* name = ColourModelName(photometric);
    return name ? Unread(kQsaTextTiffColourModel, name)
                : Unread(kQsaTextTiffColourModelNumber, std::to_string(photometric));
  }
  // An RGB image with 2 samples per pixel is refused with "2". Surplus samples pass this test; for
  // CMYK they are checked below.
  if (image->samplesPerPixel < QsaColorSpaceChannels(image->colorSpace))
    return Unread(kQsaTextTiffFewSamples, std::to_string(image->samplesPerPixel));
  if (image->colorSpace == kQsaSigCMYK) {
    const size_t extras = Numbers(image, kTiffTagExtraSamples).size();
    // Both tags are optional, and a missing one does not count against the file.
    const bool otherInks = (QsaTiffGetTagValue(d, kTiffTagInkSet, &value) == kQsaOk && value != kCmykInks) ||
                           (QsaTiffGetTagValue(d, kTiffTagNumberOfInks, &value) == kQsaOk && value != kCmykInkCount);
    // Samples beyond the four inks must be declared as extra samples: 6 samples with 2
    // ExtraSamples values pass, 5 samples with none are refused as an unknown ink.
    if (otherInks || size_t(image->samplesPerPixel) != kCmykInkCount + extras) return Unread(kQsaTextTiffInks);
  }
  return {};
}

}  // namespace

QsaTiffUnread QsaTiffFindUnread(const QsaTiffImage* image) {
  // Layout comes before compression and colour, and the first reason ends the search. A tiled JPEG
  // file is therefore reported as tiled, and QsaTiffCheckReadable gives it kQsaTiffNotRead, not
  // kQsaTiffCompressed.
  for (QsaTiffUnread (*find)(const QsaTiffImage*) : {LayoutUnread, CompressionUnread, ColourUnread}) {
    QsaTiffUnread unread = find(image);
    if (unread.text) return unread;
  }
  return {};
}

QsaTiffUnread QsaTiffFindUnreadInFile(const char* path) {
  // An empty result does not prove that the file can be read: it is also returned when the file
  // cannot be opened, is refused by QsaTiffOpen for another reason, or yields no image.
  QsaReadStream stream(path);
  QsaTiffFile* file = nullptr;
  if (stream.status() != kQsaOk) return {};
  const QsaStatus opened = QsaTiffOpen(stream.get(), 1, &file);
  // This status from opening is reported as BigTIFF; there is no image yet on which the other
  // tests could run.
  if (opened == kQsaTiffNotRead) return Unread(kQsaTextBigTiff);
  if (opened != kQsaOk) return {};
  QsaTiffImage* image = QsaTiffOpenImage(file, nullptr);
  // The result holds its own string, so it stays valid after the image and the file are released
  // below, the image first.
  const QsaTiffUnread unread = image ? QsaTiffFindUnread(image) : QsaTiffUnread{};
  QsaTiffFreeImage(image);
  QsaTiffClose(file);
  return unread;
}

// Reduces the reason to a status and drops its value.
QsaStatus QsaTiffCheckReadable(const QsaTiffImage* image) {
  const int32_t text = QsaTiffFindUnread(image).text;
  switch (text) {
    case 0: return kQsaOk;
    case kQsaTextTiffCompression:
    case kQsaTextTiffCompressionNumber:
    case kQsaTextTiffPredictor: return kQsaTiffCompressed;
    case kQsaTextTiffPalette:
    case kQsaTextTiffColourModel:
    case kQsaTextTiffColourModelNumber:
    case kQsaTextTiffNoColourModel:
    case kQsaTextTiffFewSamples:
    case kQsaTextTiffInks: return kQsaTiffUnsupportedSpace;
    // The layout reasons end here: tiles, float or signed samples, mixed or odd depths, and
    // planes. A new text also gets this status until it has a case above.
    default: return kQsaTiffNotRead;
  }
}
