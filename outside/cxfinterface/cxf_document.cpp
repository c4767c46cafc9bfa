/*
 * Turns the text of a colour exchange document into spectra on the library's bands, and those into
 * a measurement data set. CxfParse loops over the tags: Scanner moves a cursor through the text
 * and cuts out tags, while Reader keeps the level reached in the document and decides whether a
 * tag may stand there. A spectrum is converted when its closing tag arrives, from the raw text
 * between its two tags, so the caller's text must stay in place during the parse. The first error
 * ends the parse, and samples appended before it stay in the output vector.
 */
#include "outside/cxfinterface/cxf_document.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr double kCxfMaxMagnitude = 1e9;  // larger values are no measurements

// One XML tag: its name, attributes and kind.
struct Tag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  bool closing = false;
  bool empty = false;  // "<name/>"
};

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':';
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Reads the text with the five predefined entities replaced; false for
// any other "&".
bool Unescape(const char* from, const char* to, std::string* out) {
  static const struct {
    const char* entity;
    char c;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  out->clear();
  // Replaced characters are not looked at again, so "&amp;lt;" gives "&lt;" and not "<".
  while (from < to) {
    if (*from != '&') {
      out->push_back(*from++);
      continue;
    }
    bool known = false;
    for (const auto& e : kEntities) {
      const size_t n = std::strlen(e.entity);
      // The remaining length is compared first, so that a text ending in "&am" is not read past
      // its end.
      if (size_t(to - from) >= n && std::memcmp(from, e.entity, n) == 0) {
        out->push_back(e.c);
        from += n;
        known = true;
        break;
      }
    }
    // Numeric references such as "&#65;" end here too.
    if (!known) return false;
  }
  return true;
}

// A cursor over borrowed text that needs no terminating null: reads are bounded by end_.
class Scanner {
 public:
  Scanner(const char* text, size_t size) : at_(text), end_(text + size) {}

  bool AtEnd() const { return at_ >= end_; }
  // The character data up to the next "<" (may be empty).
  const char* TextStart() const { return at_; }
  void SkipText() {
    while (at_ < end_ && *at_ != '<') ++at_;
  }
  // Skips a declaration, processing instruction or comment at "<"; true
  // when there was one (ok tells whether it was closed).
  bool SkipSpecial(bool* ok) {
    // The order matters: "<!--" has to be tried before "<!", or the comment "<!-- a > b -->" would
    // end at its first ">".
    static const struct {
      const char* open;
      const char* close;
    } kSpecial[] = {{"<?", "?>"}, {"<!--", "-->"}, {"<!", ">"}};
    for (const auto& s : kSpecial) {
      const size_t n = std::strlen(s.open);
      if (size_t(end_ - at_) < n || std::memcmp(at_, s.open, n) != 0) continue;
      // The search starts behind the opening, so "<!-->" does not close itself with its own
      // dashes.
      const char* close = Find(at_ + n, s.close);
      *ok = close != nullptr;
      at_ = close ? close + std::strlen(s.close) : end_;
      return true;
    }
    return false;
  }
  // Reads the tag at "<"; false when it is malformed.
  bool ReadTag(Tag* tag) {
    *tag = Tag();
    // The cursor must stand on "<" here; CxfParse makes sure of it with SkipText and AtEnd.
    ++at_;  // '<'
    if (at_ < end_ && *at_ == '/') {
      tag->closing = true;
      ++at_;
    }
    if (!ReadName(&tag->name)) return false;
    for (;;) {
      // Remembers whether blanks came before the next item, because an attribute needs them:
      // Name="a"Id="b" is malformed.
      const bool blank = SkipBlanks();
      if (at_ >= end_) return false;
      if (*at_ == '>') {
        ++at_;
        return true;
      }
      if (*at_ == '/' && !tag->closing && at_ + 1 < end_ && at_[1] == '>') {
        tag->empty = true;
        at_ += 2;
        return true;
      }
      // A closing tag may have blanks before its ">" but no attributes.
      if (!blank || tag->closing || !ReadAttribute(tag)) return false;
    }
  }

 private:
  const char* Find(const char* from, const char* needle) const {
    const size_t n = std::strlen(needle);
    for (const char* p = from; p + n <= end_; ++p)
      if (std::memcmp(p, needle, n) == 0) return p;
    return nullptr;
  }
  bool SkipBlanks() {
    const char* start = at_;
    while (at_ < end_ && IsBlank(*at_)) ++at_;
    return at_ != start;
  }
  bool ReadName(std::string* name) {
    const char* start = at_;
    while (at_ < end_ && IsNameChar(*at_)) ++at_;
    name->assign(start, at_);
    return !name->empty();
  }
  // Reads name, "=" and a value in either kind of quote, with blanks allowed around the "=". A "<"
  // inside the value stops the scan, so a forgotten closing quote fails at the next tag.
  bool ReadAttribute(Tag* tag) {
    std::string name, value;
    if (!ReadName(&name)) return false;
    SkipBlanks();
    if (at_ >= end_ || *at_ != '=') return false;
    ++at_;
    SkipBlanks();
    if (at_ >= end_ || (*at_ != '"' && *at_ != '\'')) return false;
    const char quote = *at_++;
    const char* start = at_;
    while (at_ < end_ && *at_ != quote && *at_ != '<') ++at_;
    if (at_ >= end_ || *at_ != quote || !Unescape(start, at_, &value)) return false;
    ++at_;
    tag->attributes.emplace_back(std::move(name), std::move(value));
    return true;
  }

  const char* at_;
  const char* end_;
};

// The first attribute of that name wins when it is repeated. The result points into the tag and is
// valid as long as the tag is unchanged.
const std::string* Attribute(const Tag& tag, const char* name) {
  for (const auto& attribute : tag.attributes)
    if (attribute.first == name) return &attribute.second;
  return nullptr;
}

// A number that fills the whole text and is finite.
bool ParseNumber(const std::string& text, double* out) {
  if (text.empty() || text.size() > 64) return false;
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  // strtod accepts "nan" and turns "1e999" into infinity, so the finite check is needed besides
  // the check that the whole text was used up.
  return end == text.c_str() + text.size() && std::isfinite(*out);
}

bool ParseValues(const std::string& text, std::vector<double>* values) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    // Reached when only blanks were left, as behind the last value.
    if (start == at) break;
    double value = 0;
    // The count is tested before the value is added, so the list never grows beyond kCxfMaxValues.
    if (values->size() >= kCxfMaxValues || !ParseNumber(text.substr(start, at - start), &value) ||
        std::fabs(value) > kCxfMaxMagnitude)
      return false;
    values->push_back(value);
  }
  return !values->empty();
}

// Resamples the measured values onto the 36 bands, linearly between
// neighbours, the end values held beyond the measured range.
void Resample(const std::vector<double>& values, double start, double step, double* bands) {
  // Needs at least one value, since size() - 1 would wrap around on an empty list; ParseValues
  // refuses such a text.
  const double last = double(values.size() - 1);
  for (int band = 0; band < kCxfBands; ++band) {
    // The band's wavelength as a fractional index into the values. With start 400 and step 20, 410
    // nm gives 0.5, halfway between the first two values, and 380 nm gives -1, which is raised to
    // 0.
    double position = (380.0 + 10.0 * band - start) / step;
    if (position <= 0) position = 0;
    if (position >= last) position = last;
    const size_t below = size_t(position);
    const double t = position - double(below);
    // At the last value there is no upper neighbour to read, so it is taken as it is.
    bands[band] = below + 1 < values.size() ? values[below] * (1 - t) + values[below + 1] * t : values[below];
  }
}

bool ReadSpectrum(const Tag& tag, const std::string& text, CxfSample* sample) {
  const std::string* startText = Attribute(tag, "StartWL");
  const std::string* stepText = Attribute(tag, "Increment");
  // These hold for a spectrum without the attributes: its values then fall directly on the bands.
  double start = 380, step = 10;
  if (startText && !ParseNumber(*startText, &start)) return false;
  if (stepText && !ParseNumber(*stepText, &step)) return false;
  // Besides refusing odd ranges, this keeps Resample from dividing by a zero step.
  if (start < 200 || start > 1000 || step < 1 || step > 100) return false;
  std::vector<double> values;
  if (!ParseValues(text, &values)) return false;
  Resample(values, start, step, sample->spectrum);
  return true;
}

// Where the reader stands in the document.
enum class Level { kOutside, kRoot, kObject, kSpectrum, kDone };

// The state machine behind CxfParse. While an object is open, its sample is the last element of
// out. Elements with unknown names inside the root or an object are passed over by counting depth,
// whatever they contain.
struct Reader {
  explicit Reader(std::vector<CxfSample>* samples) : out(samples) {}

  std::vector<CxfSample>* out;
  Level level = Level::kOutside;
  int unknownDepth = 0;  // elements the reader passes over
  bool objectHasSpectrum = false;
  Tag spectrumTag;
  const char* spectrumText = nullptr;

  bool Open(const Tag& tag) {
    if (unknownDepth > 0 || (level != Level::kOutside && level != Level::kRoot && level != Level::kObject)) {
      // No element may open inside a spectrum or after the root has closed.
      if (level == Level::kSpectrum || level == Level::kDone) return false;
      // An empty tag has no closing tag that would lower the count again.
      if (!tag.empty) ++unknownDepth;
      return true;
    }
    if (level == Level::kOutside) {
      if (tag.name != "CXF" || tag.empty) return false;
      level = Level::kRoot;
    } else if (level == Level::kRoot && tag.name == "Object") {
      if (out->size() >= kCxfMaxObjects || tag.empty) return false;
      const std::string* name = Attribute(tag, "Name");
      // The sample is appended when its object opens, with all bands zero until the spectrum
      // closes.
      out->push_back(CxfSample{name ? *name : std::string(), {}});
      objectHasSpectrum = false;
      level = Level::kObject;
    } else if (level == Level::kObject && tag.name == "Spectrum") {
      if (objectHasSpectrum || tag.empty) return false;
      // Kept because the start and step are needed only when Close has the whole text.
      spectrumTag = tag;
      level = Level::kSpectrum;
    } else if (!tag.empty) {
      ++unknownDepth;
    }
    return true;
  }

  bool Close(const Tag& tag, const char* textEnd) {
    if (unknownDepth > 0) {
      --unknownDepth;
      return true;
    }
    if (level == Level::kSpectrum && tag.name == "Spectrum") {
      std::string text;
      // textEnd is the "<" of the closing tag, so the text excludes the tag itself.
      if (!Unescape(spectrumText, textEnd, &text) || !ReadSpectrum(spectrumTag, text, &out->back())) return false;
      objectHasSpectrum = true;
      level = Level::kObject;
      return true;
    }
    if (level == Level::kObject && tag.name == "Object") {
      level = Level::kRoot;
      // An object that closes without a spectrum fails the document.
      return objectHasSpectrum;
    }
    if (level == Level::kRoot && tag.name == "CXF") {
      level = Level::kDone;
      return true;
    }
    return false;
  }
};

}  // namespace

QsaStatus CxfParse(const char* text, size_t size, std::vector<CxfSample>* out) {
  if (!text || !out) return kQsaBadArgument;
  out->clear();
  try {
    Reader reader(out);
    Scanner scanner(text, size);
    for (;;) {
      scanner.SkipText();
      if (scanner.AtEnd()) break;
      // Taken before ReadTag moves the cursor, as the end of a spectrum's text.
      const char* tagStart = scanner.TextStart();
      bool closed = true;
      if (scanner.SkipSpecial(&closed)) {
        // A comment within a spectrum would become part of its raw text, so it is refused there.
        if (!closed || reader.level == Level::kSpectrum) return kQsaUnreadableText;
        continue;
      }
      Tag tag;
      if (!scanner.ReadTag(&tag)) return kQsaUnreadableText;
      if (reader.level == Level::kSpectrum && !tag.closing) return kQsaUnreadableText;
      const bool ok = tag.closing ? reader.Close(tag, tagStart) : reader.Open(tag);
      if (!ok) return kQsaUnreadableText;
      // The cursor now stands just behind the ">" of the opening tag, where the values begin.
      if (!tag.closing && reader.level == Level::kSpectrum) reader.spectrumText = scanner.TextStart();
    }
    if (reader.level != Level::kDone || out->empty()) return kQsaUnreadableText;
  } catch (const std::bad_alloc&) {
    // The strings and vectors above may throw; callers get a status instead of an exception.
    return kQsaOutOfMemory;
  }
  return kQsaOk;
}

QsaStatus CxfToMeasData(const std::vector<CxfSample>& samples, QsaMeasData** out) {
  if (!out) return kQsaBadArgument;
  *out = QsaMeasDataNew(kQsaSigSpectrum, int(samples.size()), 1);
  if (!*out) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (size_t n = 0; n < samples.size() && status == kQsaOk; ++n) {
    status = QsaMeasDataSetRow(*out, int(n), samples[n].spectrum);
    if (status == kQsaOk && !samples[n].name.empty())
      status = QsaMeasDataSetPatchName(*out, int(n), samples[n].name.c_str());
  }
  // A half-filled set is freed, so the caller gets either a complete set or null.
  if (status != kQsaOk) {
    QsaMeasDataFree(*out);
    *out = nullptr;
  }
  return status;
}
