#pragma once
// Small profiles made by hand for the step-model and world tests: tag data
// is written in host order, as the profile record keeps it in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cmm/world/color_world.h"
#include "colorlib/icc/profile.h"
#include "colorlib/icc/tag_values.h"
#include "colorlib/numeric/numeric_kernel.h"

struct TagBytes {
  std::vector<uint8_t> bytes;
  TagBytes& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  TagBytes& U16(uint16_t v) { return Raw(&v, 2); }
  TagBytes& U32(uint32_t v) { return Raw(&v, 4); }
  TagBytes& Sig(const char (&t)[5]) { return U32(QsaFourCC(t)).U32(0); }
  TagBytes& Fixed(double v) { return U32(QsaDoubleToFixed16(v)); }
  TagBytes& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
  TagBytes& Align() {
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
  uint32_t Size() const { return uint32_t(bytes.size()); }
  // A 'curv' element of the given entries (one entry: a u8Fixed8 gamma).
  TagBytes& Curve(std::vector<uint16_t> entries) {
    Sig("curv").U32(uint32_t(entries.size()));
    for (uint16_t e : entries) U16(e);
    return Align();
  }
  TagBytes& Para(uint16_t type, std::vector<double> parameters) {
    Sig("para").U16(type).U16(0);
    for (double p : parameters) Fixed(p);
    return *this;
  }
};

struct HandProfile {
  QsaProfileRec* p = nullptr;
  HandProfile(const char (&deviceClass)[5], const char (&space)[5], const char (&pcs)[5], uint32_t version = 0x02100000) {
    EXPECT_EQ(QsaICCNewProfile(&p, nullptr), 0);
    p->header.deviceClass = QsaFourCC(deviceClass);
    p->header.colorSpace = QsaFourCC(space);
    p->header.pcs = QsaFourCC(pcs);
    p->header.version = version;
    p->header.renderingIntent = 0;
    EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC("wtpt"), 96.42, 100, 82.49), 0);
  }
  ~HandProfile() { QsaICCFreeProfile(p); }
  HandProfile& Tag(const char (&signature)[5], const TagBytes& t) {
    EXPECT_EQ(QsaICCSetTagData(p, QsaFourCC(signature), t.Size(), t.bytes.data()), 0);
    return *this;
  }
  HandProfile& XYZ(const char (&signature)[5], double x, double y, double z) {
    EXPECT_EQ(QsaICCSetXYZTag(p, QsaFourCC(signature), x, y, z), 0);
    return *this;
  }
};

// An RGB display profile with matrix and tone curves (every curve the
// same element).
inline void AddMatrixTags(HandProfile& h, const TagBytes& curve) {
  h.XYZ("rXYZ", 43.61, 22.25, 1.39).XYZ("gXYZ", 38.51, 71.69, 9.71).XYZ("bXYZ", 14.31, 6.06, 71.41);
  h.Tag("rTRC", curve).Tag("gTRC", curve).Tag("bTRC", curve);
}

// World of the profiles; null (and a test failure) when it does not build.
struct World {
  QsaColorWorld* w = QsaICCNewColorWorld();
  QsaStatus status = 0;
  World(uint32_t in, uint32_t out, std::vector<QsaProfileRec*> profiles, const int16_t* intents = nullptr) {
    status = QsaICCInitColorWorld(w, in, out, int16_t(profiles.size()), profiles.data(), intents);
  }
  ~World() { QsaICCDisposeColorWorld(w); }
  // Ten doubles in the input space's units through the world.
  std::vector<double> Convert(std::vector<double> in) const {
    in.resize(10);
    std::vector<double> out(10);
    EXPECT_EQ(QsaICCWorldConvertColor(w, in.data(), out.data()), 0);
    return out;
  }
};
