/*
 * Reads a text of named RGB colours into triples and says in words why a file cannot be used.
 * ReadReferenceColours checks the path, has the whole file loaded and parsed, and rethrows a parse
 * fault with the path added. The parser's rules move one shared position through the text in a
 * fixed order: header, format, data, end. Each channel read goes into a Result, which gathers
 * three of them into a triple.
 */
#include "validator/reference_file.h"

#include <filesystem>
#include <fstream>

#include "colorlib/measure/meas_numbers.h"
#include "metrics/utilities/exceptions.h"

using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::FileSystem::File;

namespace {

// A cursor over the whole text; every rule returns whether it matched and
// moves only when it did.
class ReferenceParser {
 public:
  explicit ReferenceParser(const std::string& text) : text_(text) {}

  // Reads the whole text; a text that does not read raises
  // InvalidReferenceFile with the first line that does not.
  void ParseAll(Result& result) {
    if (text_.find_first_not_of(" \t\r\n") == std::string::npos)
      throw InvalidReferenceFile(text_.empty() ? "is empty (0 bytes)" : "holds only blank lines");
    SkipHeader();
    if (!KeywordLine("BEGIN_DATA_FORMAT")) {
      // SkipHeader stops before the line that holds the keyword, so a keyword with other text
      // before it is reported by its line, and one that occurs nowhere as missing.
      if (text_.find("BEGIN_DATA_FORMAT") == std::string::npos)
        throw InvalidReferenceFile("holds no line BEGIN_DATA_FORMAT");
      Unread("BEGIN_DATA_FORMAT");
    }
    if (!FormatLine()) Unread("the data format (Sample_Name or Sample_ID, RGB_R, RGB_G, RGB_B)");
    if (!KeywordLine("END_DATA_FORMAT")) Unread("END_DATA_FORMAT");
    if (!KeywordLine("BEGIN_DATA")) Unread("BEGIN_DATA");
    DataLines(result);
    if (EndData()) return;
    if (AtEnd()) throw InvalidReferenceFile("holds no line END_DATA");
    Unread("a colour (a name, then red, green and blue) or END_DATA");
  }

 private:
  // The line (from 1) that holds the position.
  std::size_t LineAt(std::size_t at) const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at && i < text_.size(); ++i)
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) ++line;
    return line;
  }
  [[noreturn]] void Unread(const std::string& expected) const {
    throw InvalidReferenceFile("does not read on line " + std::to_string(LineAt(pos_)) + ", where " + expected +
                               " belongs");
  }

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
    // The pair is tried first; taking the CR alone would leave the LF as an empty line, which the
    // next rule does not accept.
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
      // Fails at the keyword and on a last line without a line end. Going back to the line's start
      // then leaves the whole line to KeywordLine.
      if (!BlanksAndLineEnd()) {
        pos_ = start;
        return;
      }
    }
  }

  // When the keyword matches but other text follows it, the position stays behind the keyword.
  // ParseAll throws in that case, so no rule is tried from there.
  bool KeywordLine(const char* keyword) { return Literal(keyword) && BlanksAndLineEnd(); }

  bool FormatLine() {
    return Literal("Sample_") && (Literal("Name") || Literal("ID")) && SomeBlanks() && Literal("RGB_R") &&
           SomeBlanks() && Literal("RGB_G") && SomeBlanks() && Literal("RGB_B") && BlanksAndLineEnd();
  }

  // Letters and digits only: in "Patch_1" the name ends at the underscore, and DataLine fails for
  // want of a blank.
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
      // Digits() has to stand first: the other way round, "1.5" would skip the call because of the
      // 1 and leave the 5 unread. ".5" and "5." both pass, a lone "." does not.
      digits = Digits() || digits;
    }
    if (!digits) {
      pos_ = start;
      return false;
    }
    Exponent();
    // Read with a decimal point whatever the locale Qt set for the program.
    const std::string written = text_.substr(start, pos_ - start);
    if (!QsaMeasParseNumber(written.c_str(), &value)) {
      pos_ = start;
      return false;
    }
    // Thrown here rather than left to SetValue, whose message knows neither the line nor the
    // number as written.
    if (!IsReferenceValue(value))
      throw InvalidReferenceFile("holds the value " + written + " on line " + std::to_string(LineAt(start)) +
                                 ", outside 0 to 255");
    return true;
  }

  void Exponent() {
    if (AtEnd() || (text_[pos_] != 'e' && text_[pos_] != 'E')) return;
    const std::size_t start = pos_++;
    if (!AtEnd() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    // An e without digits is no exponent: "12e" reads as 12, and the e is left for the next rule
    // to refuse.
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
    // Added before the line end is checked. If text follows the third number, the extra triple
    // stays in result, but ParseAll then throws and the result is dropped.
    if (ok) result.AddTriple();
    if (ok && BlanksAndLineEnd()) return true;
    pos_ = start;
    return false;
  }

  void DataLines(Result& result) {
    // Stops at END_DATA without a test for it: "END" reads as a name, the underscore is no blank,
    // and DataLine goes back to the line's start.
    while (DataLine(result)) {
    }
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

// A value that is not a number fails both comparisons and is refused.
bool IsReferenceValue(double value) { return value >= 0.0 && value <= 255.0; }

void CheckReferenceValue(double value) {
  if (!IsReferenceValue(value)) throw InvalidReferenceFile("holds a value outside 0 to 255");
}

void Result::SetValue(RGBIndex index, double value) {
  CheckReferenceValue(value);
  // The fraction is cut off, not rounded: 127.9 is stored as 127. The check must come first, as
  // converting a value beyond the type's range is undefined.
  amRGB[index] = static_cast<std::uint8_t>(value);
}

void Result::AddTriple() {
  triples_.push_back(RGBTriple{amRGB[RedIndex], amRGB[GreenIndex], amRGB[BlueIndex]});
  amRGB[RedIndex] = amRGB[GreenIndex] = amRGB[BlueIndex] = 0;
}

std::vector<RGBTriple> ParseReference(const std::string& text) {
  Result result;
  ReferenceParser(text).ParseAll(result);
  return result.GetTriples();
}

std::string ReadWholeFile(const File& file) {
  if (!file.IsAccessible(false))
    throw RuntimeException("File \"" + file.GetAbsoluteName() + "\" is not Accessable", "");
  // Read into a text of the file's size, so that a large file is held
  // once; a folder reads as nothing.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file.GetAbsoluteName(), error);
  std::string content(error ? 0 : std::size_t(size), '\0');
  std::ifstream in(file.GetAbsoluteName(), std::ios::binary);
  in.read(content.data(), std::streamsize(content.size()));
  // Cuts the text to the bytes that arrived: nothing when the file did not open, fewer when it
  // shrank after its size was taken.
  content.resize(std::size_t(in.gcount()));
  return content;
}

std::vector<RGBTriple> ReadReferenceFile(const File& file) { return ParseReference(ReadWholeFile(file)); }

namespace {

// A link names what it leads to from its own folder, unless absolutely.
std::string LinkTarget(const std::filesystem::path& link) {
  std::error_code error;
  const std::filesystem::path target = std::filesystem::read_symlink(link, error);
  // An absolute target replaces the folder in this join. A relative one is resolved: /a/b/x
  // leading to ../c.txt gives /a/c.txt.
  return (link.parent_path() / target).lexically_normal().string();
}

}  // namespace

std::vector<RGBTriple> ReadReferenceColours(const File& file) {
  const std::string path = file.GetAbsoluteName();
  std::error_code error;
  // is_symlink looks at the link itself and exists at what it leads to, so both together mean a
  // link to nothing.
  if (std::filesystem::is_symlink(path, error) && !std::filesystem::exists(path, error))
    throw UnusableReferenceFile(path, "is a link to " + LinkTarget(path) + ", which does not exist");
  // A folder would otherwise read as an empty text and be reported as an empty file.
  if (std::filesystem::is_directory(path, error)) throw UnusableReferenceFile(path, "is a folder, not a file");
  if (!file.IsAccessible(false)) throw UnusableReferenceFile(path, "cannot be read");
  std::vector<RGBTriple> colours;
  try {
    colours = ReadReferenceFile(file);
  } catch (const InvalidReferenceFile& e) {
    throw UnusableReferenceFile(path, e.Reason());
  }
  // BEGIN_DATA followed directly by END_DATA parses without a fault, so ParseReference can return
  // an empty list; here that is refused.
  if (colours.empty()) throw UnusableReferenceFile(path, "holds no colours");
  return colours;
}
