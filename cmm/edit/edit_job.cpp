/*
 * Runs an edit job over a profile: lookup tables are first enlarged, the profile's own grey curves
 * are read if needed, and each listed tag is then sent by its signature to the edits that apply to
 * it. The job's direction decides which side gets an edit and which its inverse, so the A2B and
 * B2A functions mirror each other. Every step reads what the step before it left in the profile,
 * so the order of edits matters. The first failure stops the run, and tags already rewritten stay
 * rewritten. The job is shared by all steps and is changed for a while by the grey curve steps.
 */
#include "cmm/edit/edit_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cmm/edit/grid_edit.h"
#include "cmm/edit/profile_edit.h"
#include "cmm/edit/tone_edit_procs.h"
#include "cmm/world/tone_curve_base.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"
#include "colorlib/spaces/color_convert.h"
#include "colorlib/spaces/pixel_encodings.h"
#include "framework/core/memory.h"

namespace {

constexpr uint32_t kB2A[3] = {QsaFourCC("B2A0"), QsaFourCC("B2A1"), QsaFourCC("B2A2")};
constexpr uint32_t kA2B[3] = {QsaFourCC("A2B0"), QsaFourCC("A2B1"), QsaFourCC("A2B2")};
constexpr uint32_t kTRCs[3] = {QsaFourCC("rTRC"), QsaFourCC("gTRC"), QsaFourCC("bTRC")};
constexpr uint32_t kKTRC = QsaFourCC("kTRC");
constexpr uint32_t kWhitePoint = QsaFourCC("wtpt");

// Channel shift: distance scale, and the ramp that fades it out.
constexpr double kShiftScale = 0.231049;
// The ramp is entered at kShiftRampTo - f, so f = 0 arrives at kShiftRampTo and f = 8.656 (the
// difference of the two) at kShiftRampFrom.
constexpr double kShiftRampFrom = 4.328086250102793;
constexpr double kShiftRampTo = 12.984258750308378;

// Records made for one edit, freed with it.
struct EditBlock {
  QsaSelectiveEdit* records = nullptr;
  ~EditBlock() { QsaFreeMemory(records); }
  // Meant for one call per block, since a second would lose the first allocation. A count of zero
  // or less succeeds and leaves records null, which ApplySelective never reads because its loop
  // does not run.
  QsaStatus Copy(const QsaSelectiveEdit* source, int32_t count, bool reversed) {
    if (count <= 0) return kQsaOk;
    records = static_cast<QsaSelectiveEdit*>(QsaAllocMemory(sizeof(QsaSelectiveEdit) * size_t(count)));
    if (!records) return kQsaOutOfMemory;
    // The reverse copy fills the same buffer, so its failure still leaves the memory to the
    // destructor.
    if (reversed) return QsaSelectiveEditsReverseCopy(source, records, count);
    std::memcpy(records, source, sizeof(QsaSelectiveEdit) * size_t(count));
    return kQsaOk;
  }
};

// Each record in turn as a one-record grid edit, on the connection side
// (input of B2A, output of A2B) for device-independent records.
QsaStatus ApplySelective(QsaProfileRec* profile, uint32_t signature, QsaSelectiveEdit* records, int32_t count,
                         bool invert, bool pcsIsInput) {
  // A record works on the grid the one before it has already rewritten, so the order of the
  // records counts. A failure at record i leaves the edits of the earlier records in the tag.
  for (int32_t i = 0; i < count; ++i) {
    QsaSelectiveEditList list{&records[i], 1, 0, invert ? 1 : 0};
    // For B2A (pcsIsInput true) a CIE record edits the input side and a device record the output
    // side. For A2B the same test gives the opposite: CIE records go to the output, device records
    // to the input.
    const bool input = QsaColorSpaceIsCIE(records[i].deviceSpace) == pcsIsInput;
    QsaStatus status = input ? QsaEditLutGrid(profile, signature, QsaSelectiveEditNodeProc, &list, nullptr, nullptr, nullptr)
                             : QsaEditLutGrid(profile, signature, nullptr, nullptr, QsaSelectiveEditNodeProc, &list, nullptr);
    if (status) return status;
  }
  return kQsaOk;
}

// In the printer direction the records are reversed and applied inverted, because A2B then has to
// undo what B2A does; in the proof direction they are copied as they stand.
QsaStatus EditA2BSelective(QsaProfileRec* profile, uint32_t signature, const QsaEditJob* job) {
  const bool printer = job->proofDirection == 0;
  EditBlock block;
  QsaStatus status = block.Copy(job->selectiveEdits, job->selectiveCount, printer);
  return status ? status : ApplySelective(profile, signature, block.records, job->selectiveCount, printer, false);
}

QsaStatus EditB2ASelective(QsaProfileRec* profile, uint32_t signature, const QsaEditJob* job) {
  const bool printer = job->proofDirection == 0;
  // Two blocks, as source may point into own while block takes the working copy; both must last
  // until the grid edits are done.
  EditBlock own, block;
  const QsaSelectiveEdit* source = job->selectiveEdits;
  int32_t count = job->selectiveCount;
  if (job->ownEditOn) {
    // The own edit can be on without the selective ones. With 3 selective records, count ends as 4
    // when both are on and as 1 when only the own edit is.
    count = job->selectiveOn ? job->selectiveCount : 0;
    if (QsaStatus status = QsaSelectiveEditsFromJob(&own.records, job, count)) return status;
    source = own.records;
    ++count;
  }
  // The caller's records stay as they are: the alternates go into a copy.
  QsaStatus status = block.Copy(source, count, !printer);
  if (status) return status;
  // The alternates are used in the printer direction alone; in the proof direction the records
  // were reversed by the copy instead.
  if (printer) QsaSelectiveEditsUseAlternates(block.records, count);
  return ApplySelective(profile, signature, block.records, count, !printer, true);
}

QsaStatus EditGreyA2B(QsaProfileRec* profile, uint32_t signature, const QsaEditJob* job) {
  const bool proof = job->proofDirection != 0;
  // In the printer direction the inverse runs with the job's curves and the forward step with the
  // profile's base; the proof direction swaps the two sets. EditGreyB2A pairs them the other way
  // round, on the output side.
  QsaEditNodePair pair{QsaGreyCurveInverseNodeProc, QsaGreyCurveNodeProc, proof ? job->greyBase : job->greyCurves,
                       proof ? job->greyCurves : job->greyBase};
  return QsaEditLutGrid(profile, signature, QsaEditNodePairProc, &pair, nullptr, nullptr, nullptr);
}

QsaStatus EditGreyB2A(QsaProfileRec* profile, uint32_t signature, const QsaEditJob* job) {
  const bool proof = job->proofDirection != 0;
  int32_t mask[kQsaToneCurveChannels] = {};
  const int channels = std::min<int>(QsaColorSpaceChannels(job->greyCurves->space), kQsaToneCurveChannels);
  // A channel whose curve equals the base gets 0, which lets the grid edit put its old entries
  // back instead of values that went through the curves and were rounded again.
  for (int i = 0; i < channels; ++i) mask[i] = job->greyCurves->Equals(*job->greyBase, i) ? 0 : 1;
  QsaEditNodePair pair{QsaGreyCurveInverseNodeProc, QsaGreyCurveNodeProc, proof ? job->greyCurves : job->greyBase,
                       proof ? job->greyBase : job->greyCurves};
  return QsaEditLutGrid(profile, signature, nullptr, nullptr, QsaEditNodePairProc, &pair, mask);
}

QsaStatus EditA2B(QsaProfileRec* profile, uint32_t signature, QsaEditJob* job) {
  const bool proof = job->proofDirection != 0;
  QsaStatus status = kQsaOk;
  // greyBase is set only while QsaEditProfile runs, so a direct call of QsaEditTag with a cleared
  // job leaves the grey curves out.
  if (job->greyCurvesOn && job->greyBase && (status = EditGreyA2B(profile, signature, job))) return status;
  if (job->toneCurvesOn &&
      (status = QsaEditLutTables(profile, signature, proof ? QsaToneCurveTableProc : QsaToneCurveInverseTableProc,
                                 job->toneCurves, nullptr, nullptr)))
    return status;
  if (job->labAdjustOn) {
    // The negated copy must live until the table edit returns, since its address is handed over as
    // the callback's user data. A2B takes it in the printer direction, B2A in the proof direction.
    QsaLabAdjust negated = QsaLabAdjustNegated(*job->labAdjust);
    status = QsaEditLutTables(profile, signature, nullptr, nullptr, QsaLabAdjustTableProc,
                              proof ? job->labAdjust : &negated);
    if (status) return status;
  }
  return job->selectiveOn ? EditA2BSelective(profile, signature, job) : QsaStatus{kQsaOk};
}

QsaStatus EditB2A(QsaProfileRec* profile, uint32_t signature, QsaEditJob* job) {
  const bool proof = job->proofDirection != 0;
  QsaStatus status = kQsaOk;
  if (job->greyCurvesOn && job->greyBase && (status = EditGreyB2A(profile, signature, job))) return status;
  if (job->toneCurvesOn &&
      (status = QsaEditLutTables(profile, signature, nullptr, nullptr,
                                 proof ? QsaToneCurveInverseTableProc : QsaToneCurveTableProc, job->toneCurves)))
    return status;
  if (job->labAdjustOn) {
    QsaLabAdjust negated = QsaLabAdjustNegated(*job->labAdjust);
    status = QsaEditLutTables(profile, signature, QsaLabAdjustTableProc, proof ? &negated : job->labAdjust, nullptr,
                              nullptr);
    if (status) return status;
  }
  if ((job->selectiveOn || job->ownEditOn) && (status = EditB2ASelective(profile, signature, job))) return status;
  // The shift comes last, so its centres are compared with channel values that already carry the
  // tone, grey and selective edits.
  if (job->channelShiftOn)
    return QsaEditLutTables(profile, signature, nullptr, nullptr, QsaChannelShiftTableProc, job);
  return kQsaOk;
}

QsaStatus EditTRC(QsaProfileRec* profile, uint32_t signature, int32_t channel, const QsaEditJob* job) {
  uint32_t type = 0;
  QsaStatus status = QsaICCGetTagType(profile, signature, &type);
  if (status == kQsaTagMissing) return kQsaOk;  // the editor lists every curve tag for every profile
  if (status) return status;
  // A curve tag of some other type is left alone and counts as success, like a missing one.
  if (type != QsaFourCC("curv") && type != QsaFourCC("para")) return kQsaOk;
  QsaToneCurveChannel user{channel, job->toneCurves};
  return QsaEditCurveTag(profile, signature, job->proofDirection ? QsaToneCurveCurveProc : QsaToneCurveInverseCurveProc,
                         &user);
}

QsaStatus EditWhitePoint(QsaProfileRec* profile, const QsaEditJob* job) {
  const double* d = job->whitePointDelta;
  // Without a shift the tag is not even read, so a profile that lacks it does not fail here.
  if (d[0] == 0 && d[1] == 0 && d[2] == 0) return kQsaOk;
  double x = 0, y = 0, z = 0;
  QsaStatus status = QsaICCGetXYZTag(profile, kWhitePoint, &x, &y, &z);
  return status ? status : QsaICCSetXYZTag(profile, kWhitePoint, x + d[0], y + d[1], z + d[2]);
}

// The listed tags of a group whose data differ from those of the listed
// tags before them: tags sharing one block of data are edited once.
QsaStatus EditGroup(QsaProfileRec* profile, QsaEditJob* job, const uint32_t (&group)[3]) {
  // All data pointers are taken before the first edit, because an edit can replace a tag's data
  // and the comparison would then no longer show what was shared. If B2A0 and B2A1 share a block,
  // the second is found at index 0 and skipped. Unlisted tags stay null and are skipped too.
  const void* data[3] = {};
  for (int i = 0; i < 3; ++i)
    if (QsaEditJobHasTag(job, group[i])) data[i] = QsaICCGetTagData(profile, group[i]);
  for (int i = 0; i < 3; ++i) {
    if (!data[i] || std::find(data, data + i, data[i]) != data + i) continue;
    if (QsaStatus status = QsaEditTag(group[i], profile, job)) return status;
  }
  return kQsaOk;
}

// The grey curve is edited with the set's first channel mirrored about
// (50, 50); the caller's set is restored whatever the outcome.
QsaStatus EditGreyTRC(QsaProfileRec* profile, QsaEditJob* job) {
  toneCurveSet* set = job->toneCurves;
  const toneCurveSet saved = *set;
  const int32_t n = set->pointCount[0];
  // Points are taken from the far end so that x still ascends after the mirroring: (0, 0), (30,
  // 40), (100, 100) becomes (0, 0), (70, 60), (100, 100). Reading from the saved set keeps points
  // already overwritten out of it.
  for (int32_t k = 0; k < n; ++k) {
    set->pointX[0][k] = 100 - saved.pointX[0][n - 1 - k];
    set->pointY[0][k] = 100 - saved.pointY[0][n - 1 - k];
  }
  set->Prepare(-1);
  const QsaStatus status = QsaEditTag(kKTRC, profile, job);
  *set = saved;
  return status;
}

// The white point is changed last, so all other tags are edited while the profile still holds the
// old one.
QsaStatus EditListedTags(QsaProfileRec* profile, QsaEditJob* job) {
  QsaStatus status = EditGroup(profile, job, kB2A);
  if (status || (status = EditGroup(profile, job, kA2B))) return status;
  for (int i = 0; job->toneCurvesOn && i < 3; ++i)
    if (QsaEditJobHasTag(job, kTRCs[i]) && (status = QsaEditTag(kTRCs[i], profile, job))) return status;
  if (job->toneCurvesOn && QsaEditJobHasTag(job, kKTRC) && (status = EditGreyTRC(profile, job))) return status;
  if (job->whitePointOn && QsaEditJobHasTag(job, kWhitePoint)) return QsaEditTag(kWhitePoint, profile, job);
  return kQsaOk;
}

// The hue brought into 0..360 by one turn at most.
double OneTurn(double h) { return h < 0 ? h + 360 : h >= 360 ? h - 360 : h; }

// The output is copied even when the conversion fails, so callers must test the status before
// using lch.
QsaStatus LabToLCh(const double* lab, double* lch) {
  QsaColorRec out{};
  QsaStatus status = QsaColorConvert(kQsaSigLab, lab, kQsaSigLCh, &out);
  std::copy(out.value, out.value + 3, lch);
  return status;
}

QsaStatus OwnEdit(const QsaEditJob* job, QsaSelectiveEdit* e) {
  std::memset(e, 0, sizeof *e);
  e->space = kQsaSigLCh;
  e->replaceLCh[0] = 50, e->replaceLCh[1] = 80, e->replaceLCh[2] = 2;
  double centre[3], target[3];
  QsaStatus status = LabToLCh(job->ownCentreLab, centre);
  if (status || (status = LabToLCh(job->ownTargetLab, target)) ||
      (status = QsaSelectiveEditSetCentre(e, centre[0], centre[1], centre[2], true)) ||
      (status = QsaSelectiveEditSetTarget(e, target[0], target[1], target[2], true)))
    return status;
  // Read back from the record, so that the ranges follow the centre as the setter stored it.
  const double L = e->centre[0], C = e->centre[1], h = e->centre[2];
  // Lightness and chroma reach from 0 to 2.5 above the centre, capped at 128 and 100: L = 60 gives
  // 62.5, L = 126 gives 128. Both hue bounds land opposite the centre: h = 30 gives 210 for each,
  // as -150 is brought up by one turn.
  const double lower[3] = {0, 0, OneTurn(h - 180)}, upper[3] = {std::min(L + 2.5, 128.0), std::min(C + 2.5, 100.0),
                                                                 OneTurn(h + 180)};
  std::copy(lower, lower + 3, e->lowerA), std::copy(lower, lower + 3, e->lowerB);
  std::copy(upper, upper + 3, e->upperA), std::copy(upper, upper + 3, e->upperB);
  e->deviceSpace = job->ownDeviceSpace;
  for (int i = 0; i < 10; ++i) {
    e->fromColour[i] = job->ownFrom[i];
    // The target is absolute, while the job holds a difference: from 40 with a delta of 5 gives
    // 45.
    e->toColour[i] = job->ownFrom[i] + job->ownDelta[i];
  }
  return kQsaOk;
}

}  // namespace

// Zero bytes mean every switch off, null pointers and the printer direction. What the pointers
// referred to is not freed.
void QsaEditJobClear(QsaEditJob* job) { std::memset(job, 0, sizeof *job); }

// Unused slots hold 0, so asking for signature 0 finds them.
bool QsaEditJobHasTag(const QsaEditJob* job, uint32_t signature) {
  return std::find(job->tags, job->tags + kQsaEditJobTags, signature) != job->tags + kQsaEditJobTags;
}

QsaStatus QsaEditProfile(QsaProfileRec* profile, QsaEditJob* job) {
  if (!profile) return kQsaOk;
  job->greyBase = nullptr;
  QsaStatus status = QsaProfileLutsEnsureEntries(profile, 0);
  // The job points at this local set during the run, which is why greyBase is cleared again before
  // returning, on failure as well.
  toneCurveSet base;
  if (!status && job->greyCurvesOn && !(status = QsaToneCurveBaseFromProfile(profile, &base, -1)))
    job->greyBase = &base;
  if (!status) status = EditListedTags(profile, job);
  job->greyBase = nullptr;
  return status;
}

// The job's tag list is not consulted here; EditGroup and EditListedTags do that before they call.
QsaStatus QsaEditTag(uint32_t signature, QsaProfileRec* profile, QsaEditJob* job) {
  if (!profile) return kQsaBadArgument;
  if (std::find(kA2B, kA2B + 3, signature) != kA2B + 3) return EditA2B(profile, signature, job);
  if (std::find(kB2A, kB2A + 3, signature) != kB2A + 3) return EditB2A(profile, signature, job);
  for (int32_t i = 0; i < 3; ++i)
    if (signature == kTRCs[i]) return job->toneCurvesOn ? EditTRC(profile, signature, i, job) : QsaStatus{kQsaOk};
  if (signature == kKTRC && job->toneCurvesOn)
    return EditTRC(profile, signature, job->toneCurves->space == kQsaSigCMYK ? 3 : 0, job);
  if (signature == kWhitePoint && job->whitePointOn) return EditWhitePoint(profile, job);
  return kQsaOk;
}

QsaStatus QsaSelectiveEditsFromJob(QsaSelectiveEdit** array, const QsaEditJob* job, int32_t n) {
  if (!job || !array || n < 0) return kQsaBadArgument;
  // *array must be null or come from QsaAllocMemory. n must not exceed the records in
  // selectiveEdits. If OwnEdit fails, the new array stays with the caller, who still has to free
  // it.
  QsaFreeMemory(*array);
  *array = static_cast<QsaSelectiveEdit*>(QsaAllocMemory(sizeof(QsaSelectiveEdit) * size_t(n + 1)));
  if (!*array) return kQsaOutOfMemory;
  if (n > 0) std::memcpy(*array + 1, job->selectiveEdits, sizeof(QsaSelectiveEdit) * size_t(n));
  return OwnEdit(job, *array);
}

QsaStatus QsaChannelShiftTableProc(uint32_t space, uint16_t channels, const uint16_t* values, uint16_t* result,
                                   void* user) {
  const auto* job = static_cast<const QsaEditJob*>(user);
  double v[kQsaColorValues] = {};
  QsaStatus status = QsaColorFromICCWords(space, values, v);
  if (status) return status;
  for (int i = 0; i < channels && i < kQsaColorValues; ++i) {
    const double lo = QsaColorSpaceChannelMin(space, i), range = QsaColorSpaceChannelMax(space, i) - lo;
    // Value and centre are both taken as percentages of the channel's range, so one distance scale
    // serves spaces with different ranges.
    const double t = 100 * (v[i] - lo) / range, tc = 100 * (job->channelShiftCentre[i] - lo) / range;
    const double f = (t - tc) * kShiftScale;
    const double fade = QsaMembership(kQsaMembershipLinear, kShiftRampFrom, kShiftRampTo, kShiftRampTo - f);
    // The shift is full at the centre and falls off as a bell curve. With an amount of 10 and a
    // value 5 percent of the range above the centre, f is 1.155 and exp(-f * f) about 0.263,
    // leaving roughly 2.6 before the fade.
    v[i] += fade * std::exp(-f * f) * job->channelShiftAmount[i];
  }
  // A shift can push a channel past its range, so the colour is clipped before it becomes words.
  QsaColorClip(space, v);
  return QsaColorToICCWords(space, v, result);
}
