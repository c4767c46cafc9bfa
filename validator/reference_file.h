#pragma once
// Reference files: the colours a validation run shows and measures, in a
// small text format of the measurement-file family (a free header, a data
// format of exactly Sample_Name or Sample_ID, RGB_R, RGB_G and RGB_B, and
// one colour per data line).  Every failure is a RuntimeException.
#include <string>
#include <vector>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/file_system.h"
#include "validator/rgb_triple.h"

// The channels of a triple: 0 red, 1 green, 2 blue.
enum RGBIndex { RedIndex = 0, GreenIndex = 1, BlueIndex = 2 };

// The parser's accumulator: the line being read and the triples so far.
class Result {
 public:
  // Checks the value (0..255) and keeps it, truncated, at the channel.
  void SetValue(RGBIndex index, double value);
  // Appends the line's triple and clears it.
  void AddTriple();
  const std::vector<RGBTriple>& GetTriples() const { return triples_; }

 private:
  std::uint8_t amRGB[3] = {0, 0, 0};
  std::vector<RGBTriple> triples_;
};

// Whether the value is one of a colour's channels: 0 to 255.
bool IsReferenceValue(double value);
// "Invalid reference file" unless 0 <= value <= 255.
void CheckReferenceValue(double value);

// A text that does not read as a reference file: "Invalid reference file",
// and what is wrong with it, said of the file ("is empty (0 bytes)",
// "holds the value 300 on line 7, outside 0 to 255" ...).
class InvalidReferenceFile : public Norvane::Utilities::Exceptions::RuntimeException {
 public:
  explicit InvalidReferenceFile(const std::string& reason)
      : RuntimeException("Invalid reference file", ""), reason_(reason) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

std::string ReadWholeFile(const Norvane::Utilities::FileSystem::File& file);
std::vector<RGBTriple> ParseReference(const std::string& text);
std::vector<RGBTriple> ReadReferenceFile(const Norvane::Utilities::FileSystem::File& file);

// A reference file a run cannot measure, named with what is wrong with
// it: a link to a file that does not exist, a folder, a file that cannot
// be read, one that does not read as a
// reference file (InvalidReferenceFile's reason), or one whose data block
// holds no colour.  Its text: the reference file "<path>" <what>.
class UnusableReferenceFile : public Norvane::Utilities::Exceptions::RuntimeException {
 public:
  UnusableReferenceFile(const std::string& path, const std::string& fault)
      : RuntimeException("The reference file \"" + path + "\" " + fault, ""), path_(path), fault_(fault) {}
  const std::string& Path() const { return path_; }
  const std::string& Fault() const { return fault_; }

 private:
  std::string path_, fault_;
};
// The colours of a reference file for a run, at least one (else
// UnusableReferenceFile).
std::vector<RGBTriple> ReadReferenceColours(const Norvane::Utilities::FileSystem::File& file);
