/*
 * Writes display profiles with lcms2, computes colours through them with the same library, and
 * edits finished profile files byte by byte. A file on disk is all that the functions share: one
 * of the two writers makes it, the stamping, padding and damaging functions change it in place,
 * and the two colour functions open it by its path. The edits rely on the ICC layout of big-endian
 * numbers: a header of 128 bytes, the tag count at 128, then from 132 on twelve bytes per tag for
 * signature, offset and size.
 */
#include "validator/tests/test_profiles.h"

#include <lcms2_plugin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

void WriteDisplayProfile(const std::string& path, double version, double black) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.640, 0.330, 1.0}, {0.300, 0.600, 1.0}, {0.150, 0.060, 1.0}};
  // (a x + b)^2.2 with b^2.2 = black and a + b = 1 (lcms2's parametric type 2).
  const double offset = std::pow(black, 1 / 2.2), parameters[3] = {2.2, 1 - offset, offset};
  // A black of 0 leaves the plain power 2.2. A black of 0.01 gives an offset of about 0.123, so
  // the curve starts at 0.01 and still ends at 1.
  cmsToneCurve* gamma = cmsBuildParametricToneCurve(nullptr, 2, parameters);
  // One curve serves all three channels, so it is freed once below, and the file stores it once
  // for the three tags.
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  // Set before saving, since lcms2 chooses the stored form of the curves by the version when it
  // writes them.
  cmsSetProfileVersion(profile, version);
  cmsSaveProfileToFile(profile, path.c_str());
  cmsCloseProfile(profile);
  cmsFreeToneCurve(gamma);
}

namespace {

// Keeps only the ratios: XYZ (0.95, 1, 1.09) gives x = 0.3125 and y = 0.329. The sum must not be
// 0.
cmsCIExyY Chromaticity(const cmsVEC3& xyz) {
  const double sum = xyz.n[0] + xyz.n[1] + xyz.n[2];
  return cmsCIExyY{xyz.n[0] / sum, xyz.n[1] / sum, 1.0};
}

}  // namespace

// With D_c = P_c - K and offsets b = D^-1 K, colorants C_c = D_c (1 + b_c)
// and curves a_c + (1 - a_c) v^gamma, a_c = b_c / (1 + b_c), sum to the
// same light: sum C_c a_c = sum D_c b_c = K.
void WriteAdditiveDisplayProfile(const std::string& path, const std::array<std::array<double, 3>, 4>& light,
                                 double gamma) {
  cmsMAT3 d;
  cmsVEC3 black, offsets, colorant[3], white;
  _cmsVEC3init(&black, light[0][0], light[0][1], light[0][2]);
  // Rows are X, Y and Z, columns the channels, so the matrix times the channel levels gives the
  // light above black.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 3; ++k) d.v[k].n[c] = light[c + 1][k] - light[0][k];
  // Finds how much of each channel adds up to the black. This needs three channel lights that are
  // linearly independent; a black of 0 gives offsets of 0 and plain power curves.
  _cmsMAT3solve(&offsets, &d, &black);
  _cmsVEC3init(&white, light[0][0], light[0][1], light[0][2]);
  cmsToneCurve* curves[3];
  for (int c = 0; c < 3; ++c) {
    // For b = 0.01, a is about 0.0099: the colorant is 1.01 D, of which the curve leaves 0.01 D at
    // level 0.
    const double b = offsets.n[c], a = b / (1 + b);
    _cmsVEC3init(&colorant[c], d.v[0].n[c] * (1 + b), d.v[1].n[c] * (1 + b), d.v[2].n[c] * (1 + b));
    for (int k = 0; k < 3; ++k) white.n[k] += d.v[k].n[c];
    // (a x)^gamma + e from x = 0 on, with e = a_c (lcms2's type 3 answers 0 at x = 0).
    const double parameters[7] = {gamma, std::pow(1 - a, 1 / gamma), 0, 0, 0, a, a};
    curves[c] = cmsBuildParametricToneCurve(nullptr, 5, parameters);
  }
  const cmsCIExyY whitePoint = Chromaticity(white);
  const cmsCIExyYTRIPLE primaries = {Chromaticity(colorant[0]), Chromaticity(colorant[1]), Chromaticity(colorant[2])};
  cmsHPROFILE profile = cmsCreateRGBProfile(&whitePoint, &primaries, curves);
  cmsSetProfileVersion(profile, 4.3);
  cmsSaveProfileToFile(profile, path.c_str());
  cmsCloseProfile(profile);
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
}

std::array<double, 3> ReferenceLab(const std::string& profilePath, int r, int g, int b) {
  cmsHPROFILE rgb = cmsOpenProfileFromFile(profilePath.c_str(), "r");
  cmsHPROFILE lab = cmsCreateLab4Profile(cmsD50_xyY());
  cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  // The double format takes channels from 0 to 1, so 128 goes in as about 0.502.
  const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
  cmsCIELab out;
  cmsDoTransform(t, in, &out, 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(lab);
  cmsCloseProfile(rgb);
  return {out.L, out.a, out.b};
}

namespace {

// Opening for both reading and writing keeps the rest of the file, where writing alone would empty
// it. The file must exist, and the signature must supply four bytes, padded with spaces if its
// name is shorter.
void StampSignature(const std::string& path, long at, const char* signature) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(at);
  file.write(signature, 4);
}

}  // namespace

void StampSuiteCreator(const std::string& path) { StampSignature(path, 80, "KESA"); }

void StampDeviceClass(const std::string& path, const char* deviceClass) { StampSignature(path, 12, deviceClass); }

void StampColorSpace(const std::string& path, const char* colorSpace) { StampSignature(path, 16, colorSpace); }

namespace {

void StampBigEndian(const std::string& path, long at, std::uint32_t value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(at);
  file.write(bytes, 4);
}

std::uint32_t Get32(const std::string& bytes, size_t at) {
  std::uint32_t value = 0;
  // The cast to an unsigned byte stops one of 0x80 or more from being sign-extended over the bytes
  // already read.
  for (size_t i = 0; i < 4; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
  return value;
}

// Overwrites four bytes that must already be in the string; it does not grow it.
void Put32(std::string& bytes, size_t at, std::uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
}

// Where the tag's data starts, from the profile's tag table.
std::uint32_t TagOffset(const std::string& path, const char* signature) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Gives 0 when the tag is absent, which is no tag's offset because the header lies there.
  for (std::uint32_t i = 0; i < Get32(bytes, 128); ++i)
    if (bytes.compare(132 + 12 * i, 4, signature) == 0) return Get32(bytes, 136 + 12 * i);
  return 0;
}

}  // namespace

void DamageProfile(const std::string& path, ProfileDamage damage) {
  const auto size = std::uint32_t(std::filesystem::file_size(path));
  switch (damage) {
    case ProfileDamage::CutOff:
      // Leaves the header, the tag count and the start of the tag table, while the size field
      // still names the old length.
      std::filesystem::resize_file(path, 200);
      return;
    case ProfileDamage::SizeBeyondFile:
      StampBigEndian(path, 0, size + 4096);
      return;
    case ProfileDamage::SizeShortOfFile:
      StampBigEndian(path, 0, 200);
      return;
    case ProfileDamage::NoSize:
      StampBigEndian(path, 0, 0);
      return;
    case ProfileDamage::TagBeyondFile:
      StampBigEndian(path, 128 + 4 + 4, size + 4096);  // the first entry's offset
      return;
    case ProfileDamage::CurveOfNoType:
      // A tag's data begins with its type signature, so only the type changes and the curve's
      // values stay.
      StampBigEndian(path, long(TagOffset(path, "rTRC")), Get32("zzzz", 0));
      return;
  }
}

// The tag table grows by one entry, which moves the tags' data by twelve
// bytes; the new tag ('data' type, binary) follows them, aligned to four.
void PadProfile(const std::string& path, long long size) {
  std::string bytes;
  {
    // The block closes the input before the same path is opened for writing.
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::uint32_t count = Get32(bytes, 128);
  const size_t table = 132 + 12 * size_t(count);
  std::string padded = bytes.substr(0, 132) + std::string(12 * (count + 1), '\0');
  Put32(padded, 128, count + 1);
  for (size_t i = 0; i < count; ++i) {
    padded.replace(132 + 12 * i, 4, bytes, 132 + 12 * i, 4);
    // With 9 tags the data started at 240 and now starts at 252. Tags that share data still do, as
    // their offsets move alike.
    Put32(padded, 136 + 12 * i, Get32(bytes, 136 + 12 * i) + 12);
    Put32(padded, 140 + 12 * i, Get32(bytes, 140 + 12 * i));
  }
  padded += bytes.substr(table);
  padded.resize((padded.size() + 3) / 4 * 4, '\0');
  const size_t entry = 132 + 12 * size_t(count), tag = padded.size();
  padded.replace(entry, 4, "zpad");
  Put32(padded, entry + 4, std::uint32_t(tag));
  // The tag reaches to the end of the file: for a size of 10000 and a start at 1004 it is 8996
  // bytes long. The size must leave room for the twelve bytes written next and fit in 32 bits.
  Put32(padded, entry + 8, std::uint32_t(size - (long long)tag));
  // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
  padded += std::string("data\0\0\0\0\0\0\0\1", 12);
  Put32(padded, 0, std::uint32_t(size));
  padded.replace(84, 16, std::string(16, '\0'));  // no profile ID: it would no longer match
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(padded.data(), std::streamsize(padded.size()));
  // Comes after the stream has closed; the bytes added up to the size read as zeros.
  std::filesystem::resize_file(path, std::uintmax_t(size));
}

std::array<double, 3> DisplayedXYZ(const std::string& profilePath, int r, int g, int b, double luminance) {
  cmsHPROFILE rgb = cmsOpenProfileFromFile(profilePath.c_str(), "r");
  cmsHPROFILE xyz = cmsCreateXYZProfile();
  cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  const double in[3] = {r / 255.0, g / 255.0, b / 255.0};
  cmsCIEXYZ pcs;
  cmsDoTransform(t, in, &pcs, 1);
  cmsMAT3 adaptation, back;
  // The matrix belongs to the open profile, so it is copied before the profile is closed. The
  // profile must carry this tag.
  std::memcpy(&adaptation, cmsReadTag(rgb, cmsSigChromaticAdaptationTag), sizeof adaptation);
  cmsDeleteTransform(t);
  cmsCloseProfile(xyz);
  cmsCloseProfile(rgb);
  cmsVEC3 v, out;
  _cmsVEC3init(&v, pcs.X, pcs.Y, pcs.Z);
  // The tag's matrix takes the display's white to D50, so its inverse leads back. White then has Y
  // = 1, and a luminance of 120 makes that 120.
  _cmsMAT3inverse(&adaptation, &back);
  _cmsMAT3eval(&out, &back, &v);
  return {luminance * out.n[0], luminance * out.n[1], luminance * out.n[2]};
}
