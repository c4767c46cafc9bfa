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

// "Invalid reference file" unless 0 <= value <= 255.
void CheckReferenceValue(double value);

std::string ReadWholeFile(const Norvane::Utilities::FileSystem::File& file);
std::vector<RGBTriple> ParseReference(const std::string& text);
std::vector<RGBTriple> ReadReferenceFile(const Norvane::Utilities::FileSystem::File& file);

// A reference file that is read and parsed but holds no colour: a run
// would measure nothing to validate.
class EmptyReferenceFile : public Norvane::Utilities::Exceptions::RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};
// The colours of a reference file for a run, at least one (else
// EmptyReferenceFile).
std::vector<RGBTriple> ReadReferenceColours(const Norvane::Utilities::FileSystem::File& file);
