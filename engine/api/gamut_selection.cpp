/*
 * Picks the perceptual gamut transformation for a session and stores it there. The rendering kind
 * is reduced to 0..2, the version of the named mapping separates the TS4 from the TS5 types, and
 * the grey and black point switches choose the variant. The black and white points are worked out
 * first and passed to the factory along with the type. The session owns the result, and a new one
 * replaces the old.
 */
#include "engine/api/gamut_selection.h"

#include <cstring>
#include <exception>

#include "colorlib/icc/icc_signature.h"
#include "framework/core/status.h"
#include "engine/api/gamut_registry.h"
#include "engine/api/option_store.h"

namespace {

// The method version of the printer's mapping (3 when none is registered
// under the name) and whether the new grey handling applies.
void MethodOf(const TsmSession* session, int* version, bool* newGrey) {
  *version = 3;
  *newGrey = false;
  // Other devices keep version 3 and the old grey handling, which leads to the TS4Log types.
  if (session->deviceType != kTsmPrinter) return;
  // The mapping is made just to ask for its version and is released at once.
  TGamutMapping* mapping =
      TsmCreateGamutMapping(TsmGetOptionText(session, "GamutMappingMethod", "DefaultGamutMapping"));
  if (mapping) {
    *version = static_cast<int>(mapping->GetMethodVersion());
    mapping->Release();
  }
  *newGrey = std::strcmp(TsmGetOptionText(session, ".UseOldGreyCurve", "0"), "1") != 0;
}

bool BlackPointCompensation(const TsmSession* session, int32_t kind) {
  // 2, also the value without the option, lets kind and device decide; 0 switches compensation off
  // and other numbers switch it on. The number is cut to an integer, so "0.5" counts as 0.
  int choice = static_cast<int>(TsmGetOptionDouble(session, ".UseOldBlackPointCompensation", 2.0));
  if (choice != 2) return choice != 0;
  return kind == 1 || session->deviceColorSpace == kQsaSigCMYK;
}

// The given colour converted into space, or the set's corner patch.
QsaStatus PointOf(const QsaColorRec* given, QsaMeasData* colors, int corner, icColorSpaceSignature space,
                  double* values) {
  if (!given) return QsaMeasDataGetCornerPatch(colors, corner, values);
  QsaColorRec converted{};
  QsaStatus status = given->ConvertInto(space, &converted);
  // Copied even when the conversion failed: the caller goes on with these values and reports the
  // status at the end.
  std::memcpy(values, converted.value, sizeof(converted.value));
  return status;
}

}  // namespace

QsaStatus TsmChoosePerceptualType(const TsmSession* session, int32_t renderingKind, int* type) {
  // Kind 3 is not folded and is refused below, with type left unwritten.
  int32_t kind = renderingKind == 4 ? 1 : renderingKind == 5 ? 2 : renderingKind;
  if (kind < 0 || kind > 2) return kQsaBadArgument;
  int version = 3;
  bool newGrey = false;
  MethodOf(session, &version, &newGrey);
  bool compensate = BlackPointCompensation(session, kind);
  // Example: kind 4 becomes 1, so version 5 without a black point switch gives
  // kQsaGamutPaperGreyTS5MediaBlack; kind 2 on an RGB device gives kQsaGamutNeutralGreyTS5. Below
  // version 5 compensate has no effect.
  if (version < 5) {
    if (kind == 2)
      *type = newGrey ? kQsaGamutNeutralGreyTS4 : kQsaGamutNeutralGreyTS4Log;
    else
      *type = newGrey ? kQsaGamutPaperGreyTS4 : kQsaGamutPaperGreyTS4Log;
  } else if (kind == 2) {
    *type = compensate ? kQsaGamutNeutralGreyTS5MediaBlack : kQsaGamutNeutralGreyTS5;
  } else {
    *type = compensate ? kQsaGamutPaperGreyTS5MediaBlack : kQsaGamutPaperGreyTS5;
  }
  return kQsaOk;
}

QsaStatus TsmSelectPerceptualTransformation(TsmSession* session, QsaMeasData* colors, int32_t renderingKind,
                                            icColorSpaceSignature space, const QsaColorRec* black,
                                            const QsaColorRec* white) {
  try {
    if (!space) space = QsaMeasDataGetColorSpace(colors);
    double blackValues[kQsaColorValues] = {}, whiteValues[kQsaColorValues] = {};
    QsaStatus pointStatus = PointOf(black, colors, kQsaCornerBlack, space, blackValues);
    QsaStatus whiteStatus = PointOf(white, colors, kQsaCornerWhite, space, whiteValues);
    // The first failing point is remembered, but the transformation is still made and stored.
    if (pointStatus == kQsaOk) pointStatus = whiteStatus;
    int type = kQsaGamutIdentity;
    QsaStatus status = TsmChoosePerceptualType(session, renderingKind, &type);
    // The major version sits in the top byte: 0x04200000 passes, 0x02400000 does not.
    bool iccV4 = session->handle && session->handle->version >= 0x04000000u;
    gamutTransformation* made = status == kQsaOk
                                    ? QsaCreateGamutTransformation(type, space, blackValues, whiteValues, iccV4)
                                    : nullptr;
    if (!made) {
      status = kQsaBadArgument;
      made = QsaCreateGamutTransformation(kQsaGamutIdentity, space, blackValues, whiteValues, iccV4);
    }
    // Deleted only after the new one exists, so an exception from the factory leaves the session
    // with its earlier transformation.
    delete session->perceptualTransformation;
    session->perceptualTransformation = made;
    return status != kQsaOk ? status : pointStatus;
  } catch (const std::exception&) {
    return kQsaGamutTransformFailed;
  }
}
