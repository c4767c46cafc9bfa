#include "validator/reference_file.h"

#include <fstream>
#include <sstream>

#include "colorlib/measure/meas_numbers.h"
#include "metrics/utilities/exceptions.h"

using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::FileSystem::File;

namespace {

const char* const kInvalid = "Invalid reference file";

// A cursor over the whole text; every rule returns whether it matched and
// moves only when it did.
class ReferenceParser {
 public:
  explicit ReferenceParser(const std::string& text) : text_(text) {}

  bool ParseAll(Result& result) {
    SkipHeader();
    return KeywordLine("BEGIN_DATA_FORMAT") && FormatLine() && KeywordLine("END_DATA_FORMAT") &&
           KeywordLine("BEGIN_DATA") && DataLines(result) && EndData();
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool IsBlank(std::size_t at) const { return at < text_.size() && (text_[at] == ' ' || text_[at] == '\t'); }
  bool IsLineEnd(std::size_t at) const { return at < text_.size() && (text_[at] == '\r' || text_[at] == '\n'); }
  static bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  }

  bool Literal(const char* word) {
    const std::string w(word);
    if (text_.compare(pos_, w.size(), w) != 0) return false;
    pos_ += w.size();
    return true;
  }
  void Blanks() {
    while (IsBlank(pos_)) ++pos_;
  }
  bool SomeBlanks() {
    if (!IsBlank(pos_)) return false;
    Blanks();
    return true;
  }
  // CR LF, LF or CR.
  bool LineEnd() {
    if (Literal("\r\n")) return true;
    if (!IsLineEnd(pos_)) return false;
    ++pos_;
    return true;
  }
  bool BlanksAndLineEnd() {
    const std::size_t start = pos_;
    Blanks();
    if (LineEnd()) return true;
    pos_ = start;
    return false;
  }

  // Header lines hold no line end and no "BEGIN_DATA_FORMAT" anywhere.
  void SkipHeader() {
    for (;;) {
      const std::size_t start = pos_;
      while (!AtEnd() && !IsLineEnd(pos_) && text_.compare(pos_, 17, "BEGIN_DATA_FORMAT") != 0) ++pos_;
      if (!BlanksAndLineEnd()) {
        pos_ = start;
        return;
      }
    }
  }

  bool KeywordLine(const char* keyword) { return Literal(keyword) && BlanksAndLineEnd(); }

  bool FormatLine() {
    return Literal("Sample_") && (Literal("Name") || Literal("ID")) && SomeBlanks() && Literal("RGB_R") &&
           SomeBlanks() && Literal("RGB_G") && SomeBlanks() && Literal("RGB_B") && BlanksAndLineEnd();
  }

  bool Name() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsNameChar(text_[pos_])) ++pos_;
    return pos_ > start;
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (!AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // Optional sign, digits, optional fraction, optional exponent.
  bool Number(double& value) {
    const std::size_t start = pos_;
    if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    bool digits = Digits();
    if (!AtEnd() && text_[pos_] == '.') {
      ++pos_;
      digits = Digits() || digits;
    }
    if (!digits) {
      pos_ = start;
      return false;
    }
    Exponent();
    // Read with a decimal point whatever the locale Qt set for the program.
    if (QsaMeasParseNumber(text_.substr(start, pos_ - start).c_str(), &value)) return true;
    pos_ = start;
    return false;
  }

  void Exponent() {
    if (AtEnd() || (text_[pos_] != 'e' && text_[pos_] != 'E')) return;
    const std::size_t start = pos_++;
    if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!Digits()) pos_ = start;
  }

  bool DataLine(Result& result) {
    const std::size_t start = pos_;
    double value = 0;
    bool ok = Name();
    for (int channel = RedIndex; ok && channel <= BlueIndex; ++channel) {
      ok = SomeBlanks() && Number(value);
      if (ok) result.SetValue(static_cast<RGBIndex>(channel), value);
    }
    if (ok) result.AddTriple();
    if (ok && BlanksAndLineEnd()) return true;
    pos_ = start;
    return false;
  }

  bool DataLines(Result& result) {
    while (DataLine(result)) {
    }
    return true;
  }

  // "END_DATA", blanks, an optional line end; anything may follow.
  bool EndData() {
    if (!Literal("END_DATA")) return false;
    Blanks();
    LineEnd();
    return true;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
};

}  // namespace

void CheckReferenceValue(double value) {
  if (!(value >= 0.0 && value <= 255.0)) throw RuntimeException(kInvalid, "");
}

void Result::SetValue(RGBIndex index, double value) {
  CheckReferenceValue(value);
  amRGB[index] = static_cast<std::uint8_t>(value);
}

void Result::AddTriple() {
  triples_.push_back(RGBTriple{amRGB[RedIndex], amRGB[GreenIndex], amRGB[BlueIndex]});
  amRGB[RedIndex] = amRGB[GreenIndex] = amRGB[BlueIndex] = 0;
}

std::vector<RGBTriple> ParseReference(const std::string& text) {
  Result result;
  ReferenceParser parser(text);
  if (!parser.ParseAll(result)) throw RuntimeException(kInvalid, "");
  return result.GetTriples();
}

std::string ReadWholeFile(const File& file) {
  if (!file.IsAccessible(false))
    throw RuntimeException("File \"" + file.GetAbsoluteName() + "\" is not Accessable", "");
  std::ifstream in(file.GetAbsoluteName(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<RGBTriple> ReadReferenceFile(const File& file) { return ParseReference(ReadWholeFile(file)); }

std::vector<RGBTriple> ReadReferenceColours(const File& file) {
  std::vector<RGBTriple> colours = ReadReferenceFile(file);
  if (colours.empty())
    throw EmptyReferenceFile("The reference file \"" + file.GetAbsoluteName() + "\" holds no colours", "");
  return colours;
}
