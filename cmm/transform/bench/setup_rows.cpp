// Set-up rows of cmm_transform_bench: the time from profile files to a
// transform ready for pixels (the profiles read, the transform built,
// everything freed again), ours beside lcms2 with its default flags, for
// every kind of profile (grey and RGB tone curves of a gamma, a sampled
// table or a parametric function, lookup tables) towards and from Lab and
// between the devices of the pixel rows, at 8 and 16 bits.
//
// As a user meets it: each sample runs in a process of its own (this
// program started again with --setup-sample), whose first transform it is,
// on a heap that has never held a transform; beside it the same set-up
// repeated in this process from profiles in memory (warm).  Both are the
// best of N by the thread's processor time.
#include <lcms2.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmm/transform/bench/bench_cases.h"
#include "cmm/transform/color_transform.h"
#include "cmm/transform/tests/lcms_pair.h"
#include "colorlib/icc/profile_file.h"

extern char** environ;

namespace {

// Profiles with parametric tone curves, which Debian's colour folders do
// not hold: written by lcms2 into a folder of their own.
struct ParametricProfiles {
  std::string folder, rgb, grey;
  ParametricProfiles() {
    char pattern[] = "/tmp/cmm_setup_XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder = pattern;
    rgb = folder + "/parametric_rgb.icc";
    grey = folder + "/parametric_grey.icc";
    // sRGB's curve, ICC function type 3.
    const double srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsSaveProfileToFile(p, rgb.c_str());
    cmsCloseProfile(p);
    p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsSaveProfileToFile(p, grey.c_str());
    cmsCloseProfile(p);
    cmsFreeToneCurve(curve);
  }
  ~ParametricProfiles() {
    for (const std::string& f : {rgb, grey})
      if (!f.empty()) std::remove(f.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
  }
};

struct SetUpCase {
  std::string name;
  std::string from, to;  // empty: the CIELAB space
  int bytes;
  bool absolute = false;  // also at absolute colorimetric intent
};

// Every kind of profile to and from Lab, then the pixel rows' device pairs.
std::vector<SetUpCase> SetUpCases(const ParametricProfiles& parametric) {
  const struct {
    const char* kind;
    std::string path;
  } kinds[] = {
      {"grey gamma 1", kLinearGrey},        {"grey gamma 1.8", kGrey},
      {"grey to Lab PCS", kLabGrey},        {"grey parametric", parametric.grey},
      {"RGB gamma 1", kParametricRgb},      {"RGB gamma 2.2", kAdobe},
      {"RGB sampled", kSrgb},               {"RGB sampled linear", kLinearRgb},
      {"RGB parametric", parametric.rgb},   {"CMYK tables", kCmyk},
  };
  std::vector<SetUpCase> cases;
  for (const auto& k : kinds)
    for (int bytes : {1, 2}) {
      const std::string depth = bytes == 2 ? " 16-bit" : " 8-bit";
      // The media white of the grey to Lab PCS is D50 up to its stored step.
      const bool absolute = k.path == kLabGrey && bytes == 2;
      cases.push_back({std::string(k.kind) + "->Lab" + depth, k.path, "", bytes, absolute});
      cases.push_back({std::string("Lab->") + k.kind + depth, "", k.path, bytes, absolute});
    }
  for (const QsaBenchCase& c : kQsaBenchCases)
    if (c.from && c.to) cases.push_back({c.name, c.from, c.to, c.bytes});
  return cases;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two profiles of a case (none for CIELAB), by path and read into
// memory for the warm figures.
struct Sources {
  std::string paths[2];
  std::vector<uint8_t> bytes[2];
  Sources(const std::string& from, const std::string& to) : paths{from, to} {}
  void Read() {
    for (int k = 0; k < 2; ++k)
      if (!paths[k].empty()) bytes[k] = FileBytes(paths[k]);
  }
  bool Ok() const {
    for (int k = 0; k < 2; ++k)
      if (!paths[k].empty() && bytes[k].empty()) return false;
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
    std::snprintf(location.path, sizeof location.path, "%s", s.paths[k].c_str());
  }
  return QsaICCOpenProfile(out, &location);
}

bool SetUpOurs(const Sources& s, int bytes, int16_t intent, bool memory) {
  QsaProfileRec* profiles[2] = {};
  int16_t count = 0;
  bool ok = true;
  for (int k = 0; k < 2 && ok; ++k)
    if (!s.paths[k].empty()) ok = OpenOurs(s, k, memory, &profiles[count++]) == kQsaOk;
  QsaTransform* t = nullptr;
  const int16_t intents[2] = {intent, intent};
  if (ok)
    ok = QsaICCCreateTransform(s.paths[0].empty() ? uint32_t(kQsaSigLab) : 0u,
                               s.paths[1].empty() ? uint32_t(kQsaSigLab) : 0u, count, profiles, intents,
                               bytes == 2 ? kQsaFormatSixteenBit : 0, &t) == kQsaOk;
  QsaICCDisposeTransform(t);
  for (QsaProfileRec* p : profiles)
    if (p) QsaICCFreeProfile(p);
  return ok;
}

cmsHPROFILE OpenTheirs(const Sources& s, int k, bool memory) {
  if (s.paths[k].empty()) return cmsCreateLab4Profile(nullptr);
  if (!memory) return cmsOpenProfileFromFile(s.paths[k].c_str(), "r");
  return cmsOpenProfileFromMem(s.bytes[k].data(), cmsUInt32Number(s.bytes[k].size()));
}

cmsUInt32Number TheirFormat(cmsHPROFILE p, int bytes) {
  return cmsFormatterForColorspaceOfProfile(p, cmsUInt32Number(bytes), 0);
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

bool SetUp(bool ours, const Sources& s, int bytes, int16_t intent, bool memory) {
  return ours ? SetUpOurs(s, bytes, intent, memory) : SetUpTheirs(s, bytes, intent, memory);
}

// The set-up of one sample, in milliseconds; negative when it failed.
double Milliseconds(bool ours, const Sources& s, int bytes, int16_t intent, bool memory) {
  const double start = QsaThreadSeconds();
  if (!SetUp(ours, s, bytes, intent, memory)) return -1;
  return (QsaThreadSeconds() - start) * 1e3;
}

// Arguments of a sample's process: engine, from, to, bytes, intent ("-"
// for CIELAB).
std::string Arg(const std::string& path) { return path.empty() ? "-" : path; }
std::string Path(const char* arg) { return std::strcmp(arg, "-") == 0 ? "" : arg; }

// One sample in a process of its own: its milliseconds, negative when it
// failed.
double FreshSample(bool ours, const SetUpCase& c, int16_t intent) {
  const std::string args[] = {"--setup-sample", ours ? "ours" : "lcms2", Arg(c.from), Arg(c.to),
                              std::to_string(c.bytes), std::to_string(intent)};
  std::vector<char*> argv = {const_cast<char*>("/proc/self/exe")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[64];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::atof(text.c_str());
}

// The best of runs figures; negative when one failed.
template <typename Sample>
double Best(int runs, Sample sample) {
  double best = 1e30;
  for (int k = 0; k < runs; ++k) {
    const double ms = sample();
    if (ms < 0) return -1;
    best = std::min(best, ms);
  }
  return best;
}

const char* IntentLabel(int16_t intent) {
  return intent == kQsaIntentPerceptual ? "perc" : intent == kQsaIntentAbsolute ? "abs" : "rel";
}

void SetUpRow(const SetUpCase& c, int16_t intent, int runs) {
  Sources s(c.from, c.to);
  s.Read();
  if (!s.Ok()) {
    std::printf("%-36s skipped: profiles missing\n", c.name.c_str());
    return;
  }
  double figures[4];  // ours and theirs fresh from the files, then warm from memory
  for (int ours = 1; ours >= 0; --ours) {
    figures[1 - ours] = Best(runs, [&] { return FreshSample(ours, c, intent); });
    figures[3 - ours] = Best(runs, [&] { return Milliseconds(ours, s, c.bytes, intent, true); });
  }
  std::printf("%-36s %-5s %9.3f %9.3f %6.2fx   %9.3f %9.3f %6.2fx\n", c.name.c_str(), IntentLabel(intent),
              figures[0], figures[1], figures[1] / figures[0], figures[2], figures[3], figures[3] / figures[2]);
  std::fflush(stdout);
}

bool Selected(const QsaBenchOptions& o, const SetUpCase& c) {
  return o.only.empty() || c.name.find(o.only) != std::string::npos;
}

}  // namespace

int QsaSetUpSample(int argc, char** argv) {
  if (argc < 7) return 2;
  const bool ours = std::strcmp(argv[2], "ours") == 0;
  const Sources s(Path(argv[3]), Path(argv[4]));
  const double ms = Milliseconds(ours, s, std::atoi(argv[5]), int16_t(std::atoi(argv[6])), false);
  if (ms < 0) return 1;
  std::printf("%.6f\n", ms);
  return 0;
}

void QsaPrintSetUpRows(const QsaBenchOptions& o) {
  const ParametricProfiles parametric;
  std::printf("\nSet-up: the profiles read and the transform built, then freed; milliseconds of one thread's\n"
              "processor time, best of %d: fresh (from the files, each sample the first transform of a\n"
              "process of its own) and warm (from memory, repeated in this process); ratios lcms2/ours\n"
              "(above 1: ours is faster); relative colorimetric (rel), perceptual (perc) between devices, and\n"
              "absolute colorimetric (abs) for the grey to Lab PCS at 16 bits.\n\n",
              o.runs);
  std::printf("%-36s %-5s %9s %9s %7s   %9s %9s %7s\n", "case", "", "ours", "lcms2", "fresh", "ours", "lcms2",
              "warm");
  for (const SetUpCase& c : SetUpCases(parametric)) {
    if (!Selected(o, c)) continue;
    const bool devices = !c.from.empty() && !c.to.empty();
    if (devices) SetUpRow(c, kQsaIntentPerceptual, o.runs);
    SetUpRow(c, kQsaIntentRelative, o.runs);
    if (c.absolute) SetUpRow(c, kQsaIntentAbsolute, o.runs);
  }
}
