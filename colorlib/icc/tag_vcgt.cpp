#include "colorlib/icc/tag_vcgt.h"

#include <cstring>
#include <vector>

#include "colorlib/icc/tag_writer.h"
#include "framework/platform/video_lut.h"

namespace {

constexpr uint32_t kVcgtTrailer = 30;  // zero bytes after the tables

}  // namespace

QsaStatus QsaICCSetVcgtTag(QsaProfileRec* p, uint32_t length, const void* body) {
  if (!p) return kQsaOk;
  if (!body) return kQsaBadArgument;
  const uint32_t vcgt = QsaFourCC("vcgt");
  QsaStatus status = QsaICCNewCheckedTag(p, vcgt, vcgt, length + 8ull);
  if (status) return status;
  return QsaICCTagWriter(p, vcgt).U32(4, 0).Bytes(8, length, body).status();
}

QsaStatus QsaICCSetVcgtFromDisplay(QsaProfileRec* p, int screen) {
  QsaVideoLut* ramp = QsaNewVideoLut();
  if (!ramp) return kQsaOutOfMemory;
  QsaStatus status = QsaGetVideoLut(ramp, screen);
  if (!status) {
    const uint32_t entries = uint32_t(ramp->count);
    std::vector<uint8_t> body(10 + 6 * entries + kVcgtTrailer, 0);
    QsaStoreBE32(&body[0], 0);  // table form
    QsaStoreBE16(&body[4], 3);  // channels
    QsaStoreBE16(&body[6], uint16_t(entries));
    QsaStoreBE16(&body[8], 2);  // bytes per entry
    const uint16_t* channels[] = {ramp->red, ramp->green, ramp->blue};
    for (uint32_t c = 0; c < 3; ++c)
      for (uint32_t i = 0; i < entries; ++i)
        QsaStoreBE16(&body[10 + 2 * (c * entries + i)], channels[c][i]);
    status = QsaICCSetVcgtTag(p, uint32_t(body.size()), body.data());
  }
  QsaDisposeMemory(ramp);
  return status;
}
