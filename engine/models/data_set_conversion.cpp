/*
 * Converts a data set in place, one patch at a time, and changes its space label only once every
 * patch has succeeded.
 */
#include "engine/models/data_set_conversion.h"

QsaStatus QsaConvertDataSetThroughWorld(QsaMeasData* set, const QsaColorWorld* world) {
  if (!set || !world) return kQsaBadArgument;
  // Patch values go to the world as they are, so the spaces must already agree.
  if (QsaMeasDataGetColorSpace(set) != QsaICCGetWorldInputSpace(world)) return kQsaNoConversion;
  for (int i = 0; i < QsaMeasDataGetCount(set); ++i) {
    double in[kQsaColorValues] = {}, out[kQsaColorValues] = {};
    QsaStatus status = QsaMeasDataGetPatch(set, i, in);
    if (status == kQsaOk) status = QsaICCWorldConvertColor(world, in, out);
    if (status == kQsaOk) status = QsaMeasDataSetPatch(set, i, out);
    if (status != kQsaOk) return status;
  }
  return QsaMeasDataSetColorSpace(set, QsaICCGetWorldOutputSpace(world));
}
