/*
 * Converts between callers' numbers and the bytes of XYZ and curve tags. XYZ values are divided by
 * 100 on the way in and multiplied by 100 on the way out, so 96.42 is held as the fixed-point form
 * of 0.9642. Both setters make the tag at its full size first, then fill it through the writer.
 */
#include "colorlib/icc/tag_values.h"

#include "colorlib/icc/tag_writer.h"
#include "colorlib/numeric/numeric_kernel.h"

QsaStatus QsaICCGetXYZTag(QsaProfileRec* p, uint32_t signature, double* x, double* y,
                          double* z) {
  if (!p || !x || !y || !z) return kQsaBadArgument;
  uint32_t values[3];
  const uint32_t length = sizeof values;
  // Byte 8 is past the type signature and the reserved word; the type itself is not compared.
  QsaStatus status = QsaICCReadTagBytes(p, signature, 8, &length, values);
  if (status) return status;
  *x = QsaFixed16ToDouble(values[0]) * 100;
  *y = QsaFixed16ToDouble(values[1]) * 100;
  *z = QsaFixed16ToDouble(values[2]) * 100;
  return kQsaOk;
}

QsaStatus QsaICCSetXYZTag(QsaProfileRec* p, uint32_t signature, double x, double y, double z) {
  if (!p) return kQsaMissingData;
  QsaStatus status = QsaICCNewTag(p, signature, QsaFourCC("XYZ "), 20);
  if (status) return status;
  return QsaICCTagWriter(p, signature)
      .U32(8, QsaDoubleToFixed16(x / 100))
      .U32(12, QsaDoubleToFixed16(y / 100))
      .U32(16, QsaDoubleToFixed16(z / 100))
      .status();
}

QsaStatus QsaICCSetCurveTag(QsaProfileRec* p, uint32_t signature, int32_t count,
                            const uint16_t* values) {
  if (!p) return kQsaMissingData;
  const uint32_t n = count > 0 && values ? uint32_t(count) : 0;
  // Added up in 64 bits: 2147483647 entries are refused here instead of wrapping to a small tag.
  QsaStatus status = QsaICCNewCheckedTag(p, signature, QsaFourCC("curv"), 12 + 2ull * n);
  if (status) return status;
  return QsaICCTagWriter(p, signature).U32(8, n).Bytes(12, 2 * n, values).status();
}
