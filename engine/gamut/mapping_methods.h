#pragma once
// The concrete gamut-mapping methods, each a TQsaGamutMapping with its
// method version.  Their mapping bodies are built method by method; a
// method whose preparation is not built yet answers Prepare with 2002 and
// maps nothing, so that callers can already create it by name and ask its
// version.
#include "engine/gamut/gamut_mapping.h"

// A method that names its version and does not yet prepare.
class TsmVersionedMapping : public TQsaGamutMapping {
 public:
  explicit TsmVersionedMapping(double version) : version_(version) {}
  QsaStatus Prepare() override { return kQsaUnsupportedOperation; }
  double GetMethodVersion() const override { return version_; }

 private:
  double version_;
};

class TMinDeltaEMapping : public TsmVersionedMapping {
 public:
  TMinDeltaEMapping() : TsmVersionedMapping(2.0) {}
};

class TDefaultGamutMapping : public TsmVersionedMapping {
 public:
  TDefaultGamutMapping() : TsmVersionedMapping(3.0) {}
};

class TDefaultGamutMappingInCIECAM : public TsmVersionedMapping {
 public:
  TDefaultGamutMappingInCIECAM() : TsmVersionedMapping(3.5) {}
};

class TChromaPlusGamutMapping : public TsmVersionedMapping {
 public:
  TChromaPlusGamutMapping() : TsmVersionedMapping(4.0) {}
};

class TCIECAMGamutMapping : public TsmVersionedMapping {
 public:
  TCIECAMGamutMapping() : TsmVersionedMapping(5.0) {}
};

class TChromaPlusGamutMapping2 : public TsmVersionedMapping {
 public:
  TChromaPlusGamutMapping2() : TsmVersionedMapping(6.0) {}
};
