// The exports that configure the multicolour engine's two ink sets.
// Setters change both sets alike; getters read the replacement set.
#include <cstdio>

#include "colorlib/measure/meas_data.h"
#include "engine/api/data_input.h"
#include "engine/api/handle_engine.h"
#include "engine/api/tsmcore.h"

namespace {

// The position is the public code minus one, so the order is part of the interface: code 1 is "C*R
// ", code 5 is "C*RB". The blanks fill each text to the four characters of a signature.
const char* const kInkSetCodes[] = {"C*R ", "C*G ", "C*B ", "C*RG", "C*RB", "C*GB", "C*R*"};

// Codes outside 1..7 are not refused but give "Hexa"; TSMInitMulticolor uses code 0 for its reset.
icColorSpaceSignature InkSetSignature(int16_t code) {
  return QsaStringToSignature(code >= 1 && code <= 7 ? kInkSetCodes[code - 1] : "Hexa");
}

// Both ink sets of the handle's engine (made when needed) through f;
// 20003 without handle, 21002 when the engine cannot be made.
template <typename Change>
QsaStatus ChangeBoth(TsmHandle* handle, Change change) {
  // The characterised set is changed first, and the replacement set is left alone if that fails.
  // The engine is made before change runs, so a call refused by change's own checks can still
  // leave a new engine in the handle.
  if (!handle) return kQsaBadArgument;
  GopEngine* engine = TsmEngineOf(handle, true);
  if (!engine) return kQsaOutOfMemory;
  QsaStatus status = change(engine->characterisedInks);
  if (status == kQsaOk) status = change(engine->replacementInks);
  return status;
}

// The replacement set of an existing engine; null without one.
const TColorantList* ReadSet(TsmHandle* handle) {
  // Reading does not make an engine: the getters answer 20003 until a setter, TSMInitMulticolor or
  // an installation has provided one.
  const GopEngine* engine = TsmEngineOf(handle, false);
  return engine ? &engine->replacementInks : nullptr;
}

// A set in another space, such as Lab, makes TSMInitMulticolor read the file again for its device
// values.
bool CanCarryInks(icColorSpaceSignature space) {
  return QsaColorSpaceIsNColor(space) || space == kQsaSigCMY || space == kQsaSigCMYK || space == kQsaSigRGB;
}

bool InkIndexIn(const TColorantList& list, int16_t index) { return index >= 0 && index < list.GetInkCount(); }

}  // namespace

QsaStatus TSMInitMulticolor(TsmHandle* handle, const char* path) {
  if (!handle) return kQsaBadArgument;
  GopEngine* engine = TsmEngineOf(handle, true);
  if (!engine) return kQsaOutOfMemory;
  QsaMeasData* set = nullptr;
  QsaStatus status = TsmLoadDataFile(path, &set);
  // A load that succeeds without giving a set leaves both ink sets as they are and counts as
  // success.
  if (status == kQsaOk && !set) return kQsaOk;
  // A chart file loads as its colours; its ink set goes with its device values.
  if (status == kQsaOk && !CanCarryInks(QsaMeasDataGetColorSpace(set))) {
    QsaMeasDataFree(set);
    status = TsmLoadDeviceDataFile(path, &set);
  }
  // The file is read into a separate list, so a half-read ink set does not reach the engine.
  TColorantList read;
  if (status == kQsaOk) status = read.SetFromMeasData(set);
  QsaMeasDataFree(set);
  if (status != kQsaOk) {
    // A failed read does not keep the earlier inks: both sets go back to "Hexa" and take the
    // handle's separation again, while the caller still gets the read error.
    engine->characterisedInks.SetColorSpace(InkSetSignature(0));
    engine->replacementInks.SetColorSpace(InkSetSignature(0));
    TsmShareSeparation(handle);
    return status;
  }
  // Here the separation goes the other way than in TsmShareSeparation, from the ink set just read
  // to the handle, and only when the handle has a place for it.
  if (handle->separation) read.GetSeparation(handle->separation);
  engine->characterisedInks.AssignFrom(engine->replacementInks.AssignFrom(read));
  return kQsaOk;
}

QsaStatus TSMMcSetColorSpace(TsmHandle* handle, int16_t code) {
  const QsaStatus status = ChangeBoth(handle, [code](TColorantList& list) {
    list.SetColorSpace(InkSetSignature(code));
    return QsaStatus(kQsaOk);
  });
  // The handle's separation is copied in again once both sets have their new colour space.
  if (status == kQsaOk) TsmShareSeparation(handle);
  return status;
}

QsaStatus TSMMcGetColorSpace(TsmHandle* handle, int16_t* code) {
  const TColorantList* list = ReadSet(handle);
  if (!list || !code) return kQsaBadArgument;
  *code = 0;
  // The signature is turned back into its code by trying all seven. "Hexa" and other signatures
  // match none and are reported as 0.
  for (int16_t c = 1; c <= 7; ++c)
    if (list->GetColorSpace() == InkSetSignature(c)) *code = c;
  return kQsaOk;
}

QsaStatus TSMMcGetInkCount(TsmHandle* handle, int16_t* count) {
  const TColorantList* list = ReadSet(handle);
  if (!list || !count) return kQsaBadArgument;
  *count = list->GetInkCount();
  return kQsaOk;
}

QsaStatus TSMMcSetTotalInkLimit(TsmHandle* handle, double limit) {
  // The limit is handed on without a range check here.
  return ChangeBoth(handle, [limit](TColorantList& list) {
    list.SetTotalInkLimitValue(limit);
    return QsaStatus(kQsaOk);
  });
}

QsaStatus TSMMcGetTotalInkLimit(TsmHandle* handle, double* limit) {
  const TColorantList* list = ReadSet(handle);
  if (!list || !limit) return kQsaBadArgument;
  *limit = list->GetTotalInkLimit();
  return kQsaOk;
}

QsaStatus TSMMcSetInkSequence(TsmHandle* handle, int16_t count, const int16_t* order) {
  return ChangeBoth(handle, [count, order](TColorantList& list) {
    // Checked inside the change, because the ink count belongs to the set being changed. The order
    // must cover all inks: a set of six accepts a count of 6 only.
    if (!order || count != list.GetInkCount()) return QsaStatus(kQsaBadArgument);
    list.SetInkSequence(order);
    return QsaStatus(kQsaOk);
  });
}

QsaStatus TSMMcGetInkSequence(TsmHandle* handle, int16_t count, int16_t* order) {
  const TColorantList* list = ReadSet(handle);
  // The count must match exactly, since GetInkSequence is not told how much room order has.
  if (!list || !order || count != list->GetInkCount()) return kQsaBadArgument;
  list->GetInkSequence(order);
  return kQsaOk;
}

QsaStatus TSMMcSetIndividualInkLimit(TsmHandle* handle, int16_t index, double limit) {
  return ChangeBoth(handle, [index, limit](TColorantList& list) {
    // Indexes start at 0, so a set of six inks accepts 0 to 5.
    if (!InkIndexIn(list, index)) return QsaStatus(kQsaBadArgument);
    list.SetIndividualInkLimit(index, limit);
    return QsaStatus(kQsaOk);
  });
}

QsaStatus TSMMcGetIndividualInkLimit(TsmHandle* handle, int16_t index, double* limit) {
  const TColorantList* list = ReadSet(handle);
  if (!list || !limit || !InkIndexIn(*list, index)) return kQsaBadArgument;
  *limit = list->GetIndividualInkLimit(index);
  return kQsaOk;
}

QsaStatus TSMMcSetChannelName(TsmHandle* handle, int16_t index, const char* name) {
  return ChangeBoth(handle, [index, name](TColorantList& list) {
    if (!name || !InkIndexIn(list, index)) return QsaStatus(kQsaBadArgument);
    list.SetChannelName(index, name);
    return QsaStatus(kQsaOk);
  });
}

QsaStatus TSMMcGetChannelName(TsmHandle* handle, int16_t index, char* buffer, int32_t size) {
  const TColorantList* list = ReadSet(handle);
  // A size below 1 is refused before the conversion to size_t, where a negative value would become
  // a huge buffer length.
  if (!list || !buffer || size < 1 || !InkIndexIn(*list, index)) return kQsaBadArgument;
  list->GetChannelName(index, buffer, size_t(size));
  return kQsaOk;
}
