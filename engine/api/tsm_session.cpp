/*
 * Creates and destroys the calculation session. TsmNewSession takes one zeroed block from the
 * memory layer and sets the defaults that are not zero. TsmFreeSession releases the owned parts
 * before the record itself and relies on parts never set being null.
 */
#include "engine/api/tsm_session.h"

#include <cstring>
#include <initializer_list>

#include "colorlib/icc/icc_signature.h"
#include "framework/core/memory.h"

namespace {

QsaColorRec LabColor(double l) {
  QsaColorRec colour{};
  colour.value[0] = l;
  colour.space = kQsaSigLab;
  return colour;
}

void ResetCurves(TsmSession* s) {
  for (QsaChannelCurveRec* curves : {&s->curvesA, &s->curvesB, &s->curvesC, &s->curvesD, &s->curvesF,
                                     &s->curvesG, &s->curvesH})
    QsaChannelCurveSet(curves, kQsaCurveIdentity, 0, nullptr);
  // curvesE alone starts as a threshold curve, with 0.06 for each of three channels; the other
  // seven start as identities.
  const double threshold[3] = {0.06, 0.06, 0.06};
  QsaChannelCurveSet(&s->curvesE, kQsaCurveThreshold, 3, threshold);
}

}  // namespace

TsmSession* TsmNewSession(int32_t deviceType) {
  auto* session = static_cast<TsmSession*>(QsaAllocMemory(sizeof(TsmSession)));
  if (!session) return nullptr;
  // No constructor runs on this block, so the zeros also supply the member defaults of
  // TsmWhiteClip.
  std::memset(static_cast<void*>(session), 0, sizeof(TsmSession));
  session->options = QsaNewPropertyTree();
  if (!session->options) {
    QsaFreeMemory(session);
    return nullptr;
  }
  session->deviceType = deviceType;
  session->mediaBlack = LabColor(0);
  session->mediaWhite = LabColor(100);
  session->preferredCmm = QsaFourCC("APPL");
  session->pcs = kQsaSigLab;
  session->workingColorSpace = kQsaSigLab;
  session->curveResolution = 511;
  ResetCurves(session);
  return session;
}

void TsmFreeSession(TsmSession* session) {
  if (!session) return;
  QsaMeasDataFree(session->colorimetricSet);
  QsaMeasDataFree(session->perceptualSet);
  QsaMeasDataFree(session->colorWorkingSet);
  QsaMeasDataFree(session->deviceWorkingSet);
  if (session->profile) QsaICCFreeProfile(session->profile);
  // These two are C++ objects and need delete, not QsaFreeMemory. The handle, mapping and
  // profileWorld pointers are not freed here.
  delete session->perceptualTransformation;
  delete session->colorimetricTransformation;
  QsaFreeMemory(session->reducedChartTable);
  QsaDisposePropertyTree(session->options, false);
  QsaFreeMemory(session);
}
