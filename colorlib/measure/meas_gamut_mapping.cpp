/*
 * Maps the patches of a measurement set between a black and a white point. Both points are first
 * brought into the set's space, from given values or from its corner patches, and the
 * transformation is built from them. Each patch is then read, softened if the set asks for it,
 * transformed and written back before the next one is touched.
 */
#include "colorlib/measure/meas_gamut_mapping.h"

#include <memory>

#include "colorlib/measure/meas_settings.h"
#include "colorlib/numeric/numeric_kernel.h"

namespace {

// Softens the chroma of a colour of any space: in 'Lab ' and back.
QsaStatus SoftenChroma(QsaColorRec* colour) {
  // ConvertTo changes the record's space, so the original is noted for the way back.
  const icColorSpaceSignature space = colour->space;
  QsaStatus status = colour->ConvertTo(kQsaSigLab);
  if (status != kQsaOk) return status;
  QsaSoftenChroma(colour, colour);
  return colour->ConvertTo(space);
}

// The point given in space, converted into the set's space, or else the
// set's corner patch.
QsaStatus MappingPoint(QsaMeasData* ds, icColorSpaceSignature space, const double* given, int corner,
                       double out[kQsaColorValues]) {
  if (!given) return QsaMeasDataGetCornerPatch(ds, corner, out);
  QsaColorRec converted = {};
  QsaStatus status = QsaColorConvert(space, given, ds->colorSpace, &converted);
  if (status == kQsaOk) QsaVectorCopy(kQsaColorValues, converted.value, out);
  return status;
}

}  // namespace

QsaStatus QsaMeasDataApplyTransformation(QsaMeasData* ds, gamutTransformation* transformation) {
  if (!ds) return kQsaOk;
  if (!transformation) return kQsaBadArgument;
  for (int i = 0; i < ds->count; ++i) {
    QsaColorRec colour = {};
    QsaStatus status = QsaMeasDataGetPatchColor(ds, i, &colour);
    if (status == kQsaOk && ds->info.softenChroma != 0) status = SoftenChroma(&colour);
    if (status != kQsaOk) return status;
    transformation->Transform(colour, &colour);
    // Patches are stored one by one, so a later failure leaves the earlier ones already mapped.
    status = QsaMeasDataSetPatch(ds, i, colour.value);
    // The range is asked for right after this patch's Transform, before the next patch can change
    // the answer.
    if (status == kQsaOk && transformation->ReportsOutOfRange())
      status = QsaMeasDataSetPatchFlag(ds, i, transformation->IsOutOfRange() ? -1 : 0);
    if (status != kQsaOk) return status;
  }
  return kQsaOk;
}

QsaStatus QsaMeasDataApplyGamutMapping(QsaMeasData* ds, int type, icColorSpaceSignature space, const double* first,
                                       const double* second, bool iccV4) {
  if (!ds || ds->count == 0) return kQsaOk;
  if (space == 0) space = ds->colorSpace;
  double black[kQsaColorValues] = {}, white[kQsaColorValues] = {};
  // Both points are settled before any patch changes; the corner patches would otherwise be read
  // from mapped values.
  QsaStatus status = MappingPoint(ds, space, first, kQsaCornerBlack, black);
  if (status == kQsaOk) status = MappingPoint(ds, space, second, kQsaCornerWhite, white);
  if (status != kQsaOk) return status;
  // A null result needs no test here, as the call below turns it into kQsaBadArgument.
  std::unique_ptr<gamutTransformation> transformation(
      QsaCreateGamutTransformation(type, ds->colorSpace, black, white, iccV4));
  return QsaMeasDataApplyTransformation(ds, transformation.get());
}
