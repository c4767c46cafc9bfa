#include "colorlib/icc/tag_types.h"

#include "colorlib/icc/icc_signature.h"
#include "colorlib/icc/profile.h"

namespace {

// a * b, or the largest 64-bit value when the product does not fit: a
// length made of counts from the tag then never wraps to a small one.
uint64_t Times(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Walks a tag's fields.  Each accessor converts one field (unless this is
// the checking pass) and hands back its host-order value; it answers false
// when the field does not lie wholly inside the tag, which refuses the tag.
class TagConverter {
 public:
  TagConverter(uint8_t* data, uint32_t size, bool toStored, bool apply)
      : data_(data), size_(size), toStored_(toStored), apply_(apply) {}

  uint32_t size() const { return size_; }
  bool Fits(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  uint8_t Byte(uint64_t offset) const { return data_[offset]; }

  bool U32(uint64_t offset, uint32_t* value = nullptr) {
    return Field<uint32_t, QsaLoadBE32, QsaStoreBE32, QsaLoadHost32, QsaStoreHost32>(offset, value);
  }
  bool U16(uint64_t offset, uint16_t* value = nullptr) {
    return Field<uint16_t, QsaLoadBE16, QsaStoreBE16, QsaLoadHost16, QsaStoreHost16>(offset, value);
  }

  bool U32Run(uint64_t offset, uint64_t count) {
    if (!Fits(offset, Times(count, 4))) return false;
    for (uint64_t i = 0; i < count; ++i) U32(offset + 4 * i);
    return true;
  }

  bool U16Run(uint64_t offset, uint64_t count) {
    if (!Fits(offset, Times(count, 2))) return false;
    for (uint64_t i = 0; i < count; ++i) U16(offset + 2 * i);
    return true;
  }

  // The host-order type signature of an embedded element, converted.
  bool Type(uint64_t offset, uint32_t* type) { return U32(offset, type); }

 private:
  template <typename T, T (*LoadStored)(const uint8_t*), void (*StoreStored)(uint8_t*, T),
            T (*LoadHost)(const uint8_t*), void (*StoreHost)(uint8_t*, T)>
  bool Field(uint64_t offset, T* value) {
    if (!Fits(offset, sizeof(T))) return false;
    uint8_t* p = data_ + offset;
    T v;
    if (toStored_) {
      v = LoadHost(p);
      if (apply_) StoreStored(p, v);
    } else {
      v = LoadStored(p);
      if (apply_) StoreHost(p, v);
    }
    if (value) *value = v;
    return true;
  }

  uint8_t* data_;
  uint32_t size_;
  bool toStored_;
  bool apply_;
};

constexpr uint32_t kParaCounts[5] = {1, 3, 4, 5, 7};

// grid^channels, or a value above limit when it exceeds limit.
uint64_t GridEntries(uint64_t grid, unsigned channels, uint64_t limit) {
  uint64_t n = 1;
  for (unsigned i = 0; i < channels; ++i) {
    n *= grid;
    if (n > limit) return limit + 1;
  }
  return n;
}

// 'curv' at base (type already converted); the bytes it occupies, 0 on failure.
uint64_t Curve(TagConverter& c, uint64_t base) {
  uint32_t count;
  if (!c.U32(base + 8, &count) || !c.U16Run(base + 12, count)) return 0;
  return 12 + 2ull * count;
}

uint64_t Parametric(TagConverter& c, uint64_t base) {
  uint16_t function;
  if (!c.U16(base + 8, &function) || function > 4) return 0;
  if (!c.U32Run(base + 12, kParaCounts[function])) return 0;
  return 12 + 4ull * kParaCounts[function];
}

// 'desc' at base.  The ASCII part must fit; the fields after it are
// converted where they lie inside the tag and left alone where not.
uint64_t Description(TagConverter& c, uint64_t base) {
  uint32_t ascii;
  if (!c.U32(base + 8, &ascii) || !c.Fits(base + 12, ascii)) return 0;
  uint64_t p = base + 12 + ascii;
  c.U32(p);
  uint32_t unicode = 0;
  c.U32(p + 4, &unicode);
  c.U16(p + 8 + 2ull * unicode);
  return 90ull + ascii + 2ull * unicode;
}

// 'mluc' at base whose element ends at end: the records, then every
// 16-bit unit from the end of the records up to end.
bool MultiLocalized(TagConverter& c, uint64_t base, uint64_t end) {
  uint32_t records, recordSize;
  if (!c.U32(base + 8, &records) || !c.U32(base + 12, &recordSize)) return false;
  if (records && recordSize < 12) return false;
  if (!c.Fits(base + 16, Times(records, recordSize))) return false;
  uint64_t text = base + 16 + uint64_t(records) * recordSize;
  if (text > end) return false;
  for (uint64_t i = 0; i < records; ++i) {
    uint64_t r = base + 16 + i * recordSize;
    c.U16(r);
    c.U16(r + 2);
    c.U32(r + 4);
    c.U32(r + 8);
  }
  for (uint64_t p = text; p + 2 <= end; p += 2) c.U16(p);
  return true;
}

// The end of an embedded 'mluc' (host order needed, so read the stored or
// host value as the direction dictates): its records and the furthest text.
uint64_t MultiLocalizedEnd(TagConverter& c, uint64_t base, bool toStored, const uint8_t* data) {
  auto load32 = [&](uint64_t off) -> uint32_t {
    if (!c.Fits(off, 4)) return 0;
    return toStored ? QsaLoadHost32(data + off) : QsaLoadBE32(data + off);
  };
  uint32_t records = load32(base + 8), recordSize = load32(base + 12);
  if (!c.Fits(base + 16, Times(records, recordSize)) || (records && recordSize < 12)) return 0;
  uint64_t end = base + 16 + uint64_t(records) * recordSize;
  for (uint64_t i = 0; i < records; ++i) {
    uint64_t r = base + 16 + i * recordSize;
    uint64_t stop = base + uint64_t(load32(r + 8)) + load32(r + 4);
    if (stop > end) end = stop;
  }
  return end <= c.size() ? end : 0;
}

// count curves from offset on, each starting on a multiple of 4 bytes;
// *end receives the end of the last one's fields.
bool CurveSet(TagConverter& c, uint64_t offset, unsigned count, uint64_t* end) {
  *end = offset;
  for (unsigned i = 0; i < count; ++i) {
    uint32_t type;
    if (!c.Type(offset, &type)) return false;
    uint64_t used = c.Fits(offset, 8) ? 8 : 0;
    if (type == QsaFourCC("curv")) used = Curve(c, offset);
    else if (type == QsaFourCC("para")) used = Parametric(c, offset);
    if (used == 0) return false;
    *end = offset + used;
    offset += (used + 3) & ~uint64_t(3);
  }
  return true;
}

bool Clut(TagConverter& c, uint64_t offset, unsigned in, unsigned out, uint64_t* end) {
  if (in > 16 || !c.Fits(offset, 20)) return false;
  uint64_t entries = out;
  for (unsigned i = 0; i < in; ++i) {
    entries *= c.Byte(offset + i);
    if (entries > c.size()) return false;
  }
  uint8_t precision = c.Byte(offset + 16);
  *end = offset + 20 + entries * precision;
  if (precision == 2) return c.U16Run(offset + 20, entries);
  return precision == 1 && c.Fits(offset + 20, entries);
}

// The bytes [begin, end) of one element of an 'mAB '/'mBA ' tag.
struct Span {
  uint64_t begin, end;
  bool Meets(const Span& other) const { return begin < other.end && other.begin < end; }
};

// Elements sharing bytes with each other or with the offset table would
// have those bytes converted twice, so such a tag is refused.
bool Disjoint(const Span* spans, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < i; ++j)
      if (spans[i].Meets(spans[j])) return false;
  return true;
}

bool LutAtoB(TagConverter& c, bool aToB) {
  unsigned in = c.Fits(8, 2) ? c.Byte(8) : 0, out = c.Fits(8, 2) ? c.Byte(9) : 0;
  uint32_t b, matrix, m, clut, a;
  if (!c.U32(12, &b) || !c.U32(16, &matrix) || !c.U32(20, &m) || !c.U32(24, &clut) ||
      !c.U32(28, &a))
    return false;
  unsigned pcsSide = aToB ? out : in, deviceSide = aToB ? in : out;
  Span spans[6] = {{0, 32}, {b, b}, {matrix, matrix}, {m, m}, {clut, clut}, {a, a}};
  if (b && !CurveSet(c, b, pcsSide, &spans[1].end)) return false;
  if (matrix && !c.U32Run(matrix, 12)) return false;
  if (matrix) spans[2].end = matrix + 48ull;
  if (m && !CurveSet(c, m, pcsSide, &spans[3].end)) return false;
  if (clut && !Clut(c, clut, in, out, &spans[4].end)) return false;
  if (a && !CurveSet(c, a, deviceSide, &spans[5].end)) return false;
  return Disjoint(spans, 6);
}

bool Lut8(TagConverter& c) {
  if (!c.Fits(0, 48)) return false;
  unsigned in = c.Byte(8), out = c.Byte(9);
  uint64_t clut = GridEntries(c.Byte(10), in, c.size()) * out;
  if (!c.Fits(48, 256ull * in + clut + 256ull * out)) return false;
  return c.U32Run(12, 9);
}

bool Lut16(TagConverter& c) {
  if (!c.Fits(0, 52)) return false;
  unsigned in = c.Byte(8), out = c.Byte(9);
  uint16_t e = 0, f = 0;
  c.U16(48, &e);
  c.U16(50, &f);
  uint64_t entries = uint64_t(in) * e + GridEntries(c.Byte(10), in, c.size()) * out +
                     uint64_t(out) * f;
  return c.U32Run(12, 9) && c.U16Run(52, entries);
}

bool Sequence(TagConverter& c, bool toStored, const uint8_t* data) {
  uint32_t count;
  if (!c.U32(8, &count)) return false;
  uint64_t p = 12;
  for (uint32_t i = 0; i < count; ++i) {
    if (!c.U32Run(p, 5)) return false;
    p += 20;
    for (int text = 0; text < 2; ++text) {
      uint32_t type;
      if (!c.Type(p, &type)) return false;
      if (type == QsaFourCC("desc")) {
        uint64_t used = Description(c, p);
        if (used == 0) return false;
        p += used;
      } else if (type == QsaFourCC("mluc")) {
        uint64_t end = MultiLocalizedEnd(c, p, toStored, data);
        if (end == 0 || !MultiLocalized(c, p, end)) return false;
        p = end;
      } else {
        return false;
      }
    }
  }
  return true;
}

bool ConvertBody(TagConverter& c, uint32_t type, bool toStored, const uint8_t* data) {
  const uint32_t size = c.size();
  switch (type) {
    case QsaFourCC("XYZ "):
      return size < 8 || c.U32Run(8, (size - 8) / 12 * 3);
    case QsaFourCC("sf32"):
      return size < 8 || c.U32Run(8, (size - 8) / 4);
    case QsaFourCC("curv"):
      return Curve(c, 0) != 0;
    case QsaFourCC("para"):
      return Parametric(c, 0) != 0;
    case QsaFourCC("sig "):
    case QsaFourCC("data"):
    case QsaFourCC("clro"):
      return c.U32(8);
    case QsaFourCC("text"):
      // Only the reserved word must fit; the text stays as stored and need
      // not be terminated (scrambled measurement text is not).
      return c.Fits(8, 0);
    case QsaFourCC("dtim"):
      return c.U16Run(8, 6);
    case QsaFourCC("desc"):
      return Description(c, 0) != 0;
    case QsaFourCC("mluc"):
      return MultiLocalized(c, 0, size);
    case QsaFourCC("chrm"): {
      uint16_t channels;
      return c.U16(8, &channels) && c.U16(10) && c.U32Run(12, 2ull * channels);
    }
    case QsaFourCC("clrt"): {
      uint32_t count;
      if (!c.U32(8, &count)) return false;
      uint64_t n = size >= 12 ? (size - 12) / 38 : 0;
      if (count < n) n = count;
      for (uint64_t i = 0; i < n; ++i) c.U16Run(12 + 38 * i + 32, 3);
      return true;
    }
    case QsaFourCC("meas"):
    case QsaFourCC("view"):
      return c.U32Run(8, 7);
    case QsaFourCC("scrn"): {
      uint32_t channels;
      return c.U32(8) && c.U32(12, &channels) && c.U32Run(16, 3ull * channels);
    }
    case QsaFourCC("bfd "): {
      uint32_t ucr, bg;
      if (!c.U32(8, &ucr) || !c.U16Run(12, ucr)) return false;
      uint64_t p = 12 + 2ull * ucr;
      return c.U32(p, &bg) && c.U16Run(p + 4, bg);
    }
    case QsaFourCC("ncol"):
      return c.U32Run(8, 2);
    case QsaFourCC("ncl2"): {
      uint32_t count, device;
      if (!c.U32(8) || !c.U32(12, &count) || !c.U32(16, &device)) return false;
      uint64_t stride = 38 + 2ull * device;
      if (!c.Fits(84, Times(stride, count))) return false;
      for (uint64_t i = 0; i < count; ++i) c.U16Run(84 + i * stride + 32, 3ull + device);
      return true;
    }
    case QsaFourCC("pseq"):
      return Sequence(c, toStored, data);
    case QsaFourCC("mft1"):
      return Lut8(c);
    case QsaFourCC("mft2"):
      return Lut16(c);
    case QsaFourCC("mAB "):
      return LutAtoB(c, true);
    case QsaFourCC("mBA "):
      return LutAtoB(c, false);
    default:
      return true;  // private and unknown types: the signature only
  }
}

bool Convert(uint8_t* data, uint32_t size, bool toStored, bool apply) {
  TagConverter c(data, size, toStored, apply);
  uint32_t type;
  c.Type(0, &type);
  return ConvertBody(c, type, toStored, data);
}

}  // namespace

QsaStatus QsaICCConvertTagData(void* data, uint32_t size, bool toStored) {
  if (!data || size < 4) return kQsaOk;
  uint8_t* bytes = static_cast<uint8_t*>(data);
  // A checking pass first, so that a refused tag keeps all its bytes.
  if (!Convert(bytes, size, toStored, false)) return kQsaRangeOutsideTag;
  Convert(bytes, size, toStored, true);
  return kQsaOk;
}
