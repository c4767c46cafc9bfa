#include "engine/api/profile_assembly.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "colorlib/icc/tag_text.h"
#include "colorlib/icc/tag_writer.h"
#include "colorlib/measure/meas_text_writer.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "engine/api/multicolor_hooks.h"
#include "engine/api/option_store.h"
#include "engine/api/tsm_handle.h"
#include "engine/builders/device_builders.h"
#include "framework/core/memory.h"
#include "framework/core/property_tree.h"

namespace {

constexpr const char* kDefaultCopyright = "Copyright (c) Kesa Colour Systems. All rights reserved.";

// Exact matches only: 0x04200000 or 0x02400000 gives false, so such a profile is dated in local
// time.
bool UsesUtcDate(uint32_t version) { return version == 0x04000000u || version == 0x04100000u; }

void StampDate(QsaICCHeader* header) {
  std::time_t now = std::time(nullptr);
  // A null t stands both for a UTC version and for a failed localtime, so one gmtime call covers
  // both; if that fails too, the header's date stays as it was.
  const std::tm* t = UsesUtcDate(header->version) ? nullptr : std::localtime(&now);
  if (!t) t = std::gmtime(&now);
  if (!t) return;
  // std::tm counts years from 1900 and months from 0, so 106 and 4 become 2006 and 5.
  const int fields[6] = {t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
  for (int i = 0; i < 6; ++i) header->date[i] = static_cast<uint16_t>(fields[i]);
}

// Frees the previous profile, so a pointer handed out earlier by TSMGetProfileRef is no longer
// valid afterwards.
QsaStatus NewProfile(TsmSession* session) {
  if (session->profile) QsaICCFreeProfile(session->profile);
  session->profile = nullptr;
  QsaStatus status = QsaICCNewProfile(&session->profile, nullptr);
  if (status != kQsaOk) return status;
  const TsmHandle* handle = session->handle;
  QsaICCHeader& h = session->profile->header;
  h.cmm = session->preferredCmm;
  // A handle version of 0 selects the initial one. This must be set before StampDate and
  // WriteTexts, which both read it from the header.
  h.version = handle->version ? handle->version : kTsmInitialVersion;
  h.deviceClass = handle->deviceClass;
  h.colorSpace = session->deviceColorSpace;
  h.pcs = session->pcs;
  h.platform = QsaFourCC("MSFT");
  h.manufacturer = handle->manufacturer;
  h.model = handle->model;
  h.attributes[0] = handle->attributes1;
  h.attributes[1] = handle->attributes2;
  h.renderingIntent = static_cast<uint32_t>(session->renderingIntent);
  StampDate(&h);
  return kQsaOk;
}

QsaStatus WriteTexts(TsmSession* session) {
  QsaProfileRec* profile = session->profile;
  const char* copyright = TsmGetOptionText(session, "Copyright", kDefaultCopyright);
  // Version 0x02400000 gets a plain text tag, 0x04000000 and above a multi-localised one.
  QsaStatus status = profile->header.version < 0x04000000u ? QsaICCSetTextTag(profile, QsaFourCC("cprt"), copyright)
                                                           : QsaICCSetMlucText(profile, QsaFourCC("cprt"), copyright);
  if (status == kQsaOk) status = QsaICCSetDescription(profile, session->handle->description);
  return status;
}

// The text is owned here and freed whatever the tag's status; a null set gives kQsaMissingData, a
// failed conversion kQsaTextNotMade.
QsaStatus WriteDataTag(QsaProfileRec* profile, uint32_t signature, const QsaMeasData* set) {
  char* text = set ? QsaMeasDataToText(set, nullptr) : nullptr;
  if (!text) return set ? kQsaTextNotMade : kQsaMissingData;
  QsaStatus status = QsaICCSetTextTag(profile, signature, text);
  QsaFreeMemory(text);
  return status;
}

QsaStatus FillParameterTree(const TsmSession* session, QsaPropertyTree* tree) {
  const TsmHandle* handle = session->handle;
  QsaStatus status = QsaSetStringProperty(tree, "Version", handle->creator);
  if (status == kQsaOk) status = QsaSetIntegerProperty(tree, "ProfilerType", handle->deviceType);
  if (status == kQsaOk) status = QsaSetBoolProperty(tree, "GopMode", handle->gopMode != 0);
  if (status == kQsaOk) status = QsaSetIntegerProperty(tree, "ProfileSize", handle->profileSize);
  if (status == kQsaOk) status = QsaSetIntegerProperty(tree, "UseLinearization", session->useLinearization);
  if (status == kQsaOk) status = QsaSetIntegerProperty(tree, "Perceptual", handle->perceptualMode);
  if (status == kQsaOk && handle->viewingName[0]) {
    status = QsaSetStringProperty(tree, "ViewingConditionName", handle->viewingName);
    if (status == kQsaOk)
      status = QsaWriteDoubleArrayProperty(tree, "ViewingCondition", handle->viewingSpectrum.value,
                                           kTsmSpectrumBands, false);
  }
  // options is also null when an earlier step failed; only a null with a good status becomes out
  // of memory, so the earlier status survives.
  QsaPropertyTree* options = status == kQsaOk ? QsaGetOrAddSubTree(tree, "Options") : nullptr;
  if (status == kQsaOk && !options) status = kQsaOutOfMemory;
  if (status == kQsaOk) status = QsaMergePropertyTree(session->options, options, true);
  return status;
}

QsaStatus WriteParameterTag(const TsmSession* session) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return kQsaOutOfMemory;
  QsaStatus status = FillParameterTree(session, tree);
  if (status == kQsaOk) status = QsaICCSetTextTagFromSettings(tree, session->profile, QsaFourCC("Pmtr"));
  QsaDisposePropertyTree(tree, true);
  return status;
}

// 'DevD' and 'CIED' decide the status; 'Pmtr' is written on a best-effort basis.
QsaStatus WritePrivateTags(TsmSession* session) {
  const TsmHandle* handle = session->handle;
  const QsaMeasData* device = handle->multicolorDevice ? handle->multicolorDevice : handle->deviceView;
  // The first set present wins: saved spectral, then spectral view, then colour view. If all are
  // null, WriteDataTag reports kQsaMissingData and the assembly stops.
  const QsaMeasData* colour = handle->savedSpectral ? handle->savedSpectral
                              : handle->spectralView ? handle->spectralView
                                                     : handle->colorView;
  QsaStatus status = WriteDataTag(session->profile, QsaFourCC("DevD"), device);
  if (status == kQsaOk) status = WriteDataTag(session->profile, QsaFourCC("CIED"), colour);
  WriteParameterTag(session);
  return status;
}

}  // namespace

QsaStatus TsmAssembleProfile(TsmSession* session) {
  QsaStatus status = NewProfile(session);
  if (status == kQsaOk) status = WriteTexts(session);
  // On by default; switching the option off leaves out the multicolour parameters as well as the
  // data and settings tags.
  if (status == kQsaOk && TsmGetOptionBool(session, "SaveData2Profile", 1)) {
    status = WritePrivateTags(session);
    if (status == kQsaOk) status = TsmMulticolorWriteParameters(session);
  }
  if (status == kQsaOk) status = TsmWriteSf32Tag(session->profile, QsaFourCC("chad"), 9, session->adaptationMatrix);
  if (status == kQsaOk) status = TsmBuildDeviceTags(session);
  if (status == kQsaOk) status = TsmMulticolorWriteColorantTable(session);
  return status;
}

QsaStatus TsmWriteSf32Tag(QsaProfileRec* profile, uint32_t signature, int count, const double* values) {
  if (!profile) return kQsaMissingData;
  if (count < 0 || !values) return kQsaBadArgument;
  // Eight bytes of type and reserved word precede the values: 9 values take 8 + 36 = 44 bytes, and
  // values[2] sits at offset 16.
  QsaStatus status = QsaICCNewTag(profile, signature, QsaFourCC("sf32"), 8 + 4 * static_cast<uint32_t>(count));
  QsaICCTagWriter writer(profile, signature);
  writer.U32(4, 0);
  for (int i = 0; i < count; ++i) writer.U32(8 + 4 * i, QsaDoubleToFixed16(values[i]));
  return status != kQsaOk ? status : writer.status();
}

QsaStatus TsmLinkTag(QsaProfileRec* profile, uint32_t existing, uint32_t linked) {
  if (!profile) return kQsaNullRecord;
  int found = 0;
  if (QsaICCFindTag(profile, existing, &found) < 0) return kQsaTagMissing;
  if (linked != existing) QsaICCRemoveTag(profile, linked);
  // Looked up again because removing the linked entry may have shifted the table.
  const int source = QsaICCFindTag(profile, existing, &found);
  QsaStatus status = QsaICCLoadTagAt(profile, source);
  if (status != kQsaOk) return status;
  if (profile->tagCount >= static_cast<uint32_t>(kQsaMaxTags)) return kQsaOutOfMemory;
  const uint32_t n = profile->tagCount++;
  profile->tags[n] = {linked, profile->tags[source].offset, profile->tags[source].size};
  // Both entries now hold the same data pointer, offset and size, so code that frees or replaces
  // one must allow for the other.
  profile->data[n] = profile->data[source];
  profile->flags |= kQsaProfileModified;
  return kQsaOk;
}

QsaStatus QsaWriteDoubleArrayProperty(QsaPropertyTree* tree, const char* key, const double* values, int count,
                                      bool shortForm) {
  // The limit of 36 matches the buffer below, which allots 32 characters a value; a finite
  // long-form value needs at most 24 with its separator.
  if (!tree || !key || !values || count < 1 || count > 36) return kQsaBadArgument;
  char text[36 * 32 + 4] = "[";
  size_t used = 1;
  for (int i = 0; i < count; ++i)
    used += std::snprintf(text + used, sizeof text - used, shortForm ? "%.4f," : "%.15lg, ", values[i]);
  // count is at least 1, so there is a separator to drop: for 1 and 2.5 the long form "[1, 2.5, "
  // goes from 9 characters back to 7 and ends as "[1, 2.5];".
  used -= shortForm ? 1 : 2;  // the last separator
  std::snprintf(text + used, sizeof text - used, "];");
  return QsaSetStringProperty(tree, key, text);
}
