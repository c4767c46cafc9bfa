// Set-up rows of cmm_transform_bench: the time from profile bytes to a
// transform ready for pixels (both profiles read, the transform built,
// everything freed again), ours beside lcms2 with its default flags, the
// profiles read from memory and from their files, on one thread.
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "cmm/transform/bench/bench_cases.h"
#include "cmm/transform/color_transform.h"
#include "cmm/transform/tests/lcms_pair.h"
#include "colorlib/icc/profile_file.h"

namespace {

std::vector<uint8_t> FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two profiles of a case, read once into memory (none for CIELAB).
struct Sources {
  const char* paths[2];
  std::vector<uint8_t> bytes[2];
  explicit Sources(const QsaBenchCase& c) : paths{c.from, c.to} {
    for (int k = 0; k < 2; ++k)
      if (paths[k]) bytes[k] = FileBytes(paths[k]);
  }
  bool Ok() const {
    for (int k = 0; k < 2; ++k)
      if (paths[k] && bytes[k].empty()) return false;
    return true;
  }
};

QsaStatus OpenOurs(const Sources& s, int k, bool memory, QsaProfileRec** out) {
  QsaProfileLocation location{};
  if (memory) {
    auto* block = const_cast<uint8_t*>(s.bytes[k].data());
    if (QsaStatus status = QsaInitMemoryLocation(block, uint32_t(s.bytes[k].size()), &location)) return status;
  } else {
    location.kind = QsaLocationKind::kPath;
    std::snprintf(location.path, sizeof location.path, "%s", s.paths[k]);
  }
  return QsaICCOpenProfile(out, &location);
}

bool SetUpOurs(const Sources& s, int bytes, int16_t intent, bool memory) {
  QsaProfileRec* profiles[2] = {};
  int16_t count = 0;
  bool ok = true;
  for (int k = 0; k < 2 && ok; ++k)
    if (s.paths[k]) ok = OpenOurs(s, k, memory, &profiles[count++]) == kQsaOk;
  QsaTransform* t = nullptr;
  const int16_t intents[2] = {intent, intent};
  if (ok)
    ok = QsaICCCreateTransform(s.paths[0] ? 0u : uint32_t(kQsaSigLab), s.paths[1] ? 0u : uint32_t(kQsaSigLab), count,
                               profiles, intents,
                               bytes == 2 ? kQsaFormatSixteenBit : 0, &t) == kQsaOk;
  QsaICCDisposeTransform(t);
  for (QsaProfileRec* p : profiles)
    if (p) QsaICCFreeProfile(p);
  return ok;
}

cmsHPROFILE OpenTheirs(const Sources& s, int k, bool memory) {
  if (!s.paths[k]) return cmsCreateLab4Profile(nullptr);
  if (!memory) return cmsOpenProfileFromFile(s.paths[k], "r");
  return cmsOpenProfileFromMem(s.bytes[k].data(), cmsUInt32Number(s.bytes[k].size()));
}

cmsUInt32Number TheirFormat(cmsHPROFILE p, int bytes) {
  const cmsColorSpaceSignature space = cmsGetColorSpace(p);
  return QsaLcmsFormat(space == cmsSigCmykData ? kQsaSigCMYK : space == cmsSigLabData ? kQsaSigLab : kQsaSigRGB,
                       bytes == 2);
}

bool SetUpTheirs(const Sources& s, int bytes, int16_t intent, bool memory) {
  cmsHPROFILE p[2] = {OpenTheirs(s, 0, memory), OpenTheirs(s, 1, memory)};
  cmsHTRANSFORM t = nullptr;
  if (p[0] && p[1])
    t = cmsCreateTransform(p[0], TheirFormat(p[0], bytes), p[1], TheirFormat(p[1], bytes), cmsUInt32Number(intent), 0);
  const bool ok = t != nullptr;
  if (t) cmsDeleteTransform(t);
  for (cmsHPROFILE q : p)
    if (q) cmsCloseProfile(q);
  return ok;
}

// The best of runs set-ups, in milliseconds; negative when one failed.
template <typename SetUp>
double BestMilliseconds(int runs, SetUp setUp) {
  double best = 1e30;
  for (int k = 0; k < runs; ++k) {
    const double start = QsaThreadSeconds();
    if (!setUp()) return -1;
    best = std::min(best, QsaThreadSeconds() - start);
  }
  return best * 1e3;
}

void SetUpRow(const QsaBenchCase& c, int16_t intent, int runs) {
  const Sources s(c);
  if (!s.Ok()) {
    std::printf("%-32s skipped: profiles missing\n", c.name);
    return;
  }
  double figures[4];  // ours and theirs from memory, then from files
  for (int memory = 1, at = 0; memory >= 0; --memory, at += 2) {
    figures[at] = BestMilliseconds(runs, [&] { return SetUpOurs(s, c.bytes, intent, memory); });
    figures[at + 1] = BestMilliseconds(runs, [&] { return SetUpTheirs(s, c.bytes, intent, memory); });
  }
  std::printf("%-32s %-5s %9.3f %9.3f %6.2fx   %9.3f %9.3f %6.2fx\n", c.name, intent == 0 ? "perc" : "rel",
              figures[0], figures[1], figures[1] / figures[0], figures[2], figures[3], figures[3] / figures[2]);
  std::fflush(stdout);
}

}  // namespace

void QsaPrintSetUpRows(const QsaBenchOptions& o) {
  std::printf("\nSet-up: both profiles read and the transform built, then freed; milliseconds of one thread's\n"
              "processor time, best of %d; perceptual (perc) and relative colorimetric (rel) intent; ratios\n"
              "lcms2/ours (above 1: ours is faster).\n\n",
              o.runs);
  std::printf("%-32s %-5s %9s %9s %7s   %9s %9s %7s\n", "case", "", "ours mem", "lcms2 mem", "ratio", "ours file",
              "lcms2 file", "ratio");
  for (const QsaBenchCase& c : kQsaBenchCases)
    if (QsaBenchSelected(o, c))
      for (int16_t intent : {0, 1}) SetUpRow(c, intent, o.runs);
}
