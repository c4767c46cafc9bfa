#pragma once
// The concrete gamut-mapping methods.  The default method and its two
// CIECAM02-space variants bring colours into the gamut with the gamut
// compressor; ChromaPlus maps in LCh with hue-dependent corrections
// against the convex hull of the device colours.
#include "engine/gamut/gamut_compressor.h"
#include "engine/gamut/gamut_mapping.h"

class TDefaultGamutMapping : public TQsaGamutMapping {
 public:
  TDefaultGamutMapping();
  ~TDefaultGamutMapping() override;
  QsaStatus Prepare() override;
  QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) override;
  double GetMethodVersion() const override { return 3.0; }
  bool CanMapColors() const override { return true; }

 protected:
  // Sets the compressor up over the colorimetric data in a working space.
  QsaStatus PrepareCompressor(icColorSpaceSignature working, double hueCorrection);
  QsaGamutCompressor* compressor_ = nullptr;
};

class TDefaultGamutMappingInCIECAM : public TDefaultGamutMapping {
 public:
  QsaStatus Prepare() override;
  double GetMethodVersion() const override { return 3.5; }
};

class TMinDeltaEMapping : public TDefaultGamutMappingInCIECAM {
 public:
  QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) override;
  double GetMethodVersion() const override { return 2.0; }
};

class TChromaPlusGamutMapping : public TDefaultGamutMapping {
 public:
  TChromaPlusGamutMapping();
  ~TChromaPlusGamutMapping() override;
  QsaStatus Prepare() override;
  QsaStatus MapColor(const QsaColorRec& in, QsaColorRec* out, QsaColorRec* inputCopy) override;
  double GetMethodVersion() const override { return 4.0; }

  virtual double LightnessWeight(double x) { return x; }
  virtual double MapLightness(const double* lch);
  virtual double HueCorrection(double h, double b);
  virtual double HueFactor1(double h);
  virtual double HueFactor2(double h);
  virtual double HueFactor3(double h);
  virtual double HueFactor4(double h);
  virtual double HueFactor5(double h);
  virtual QsaStatus CompressChroma(const double* lab, double x, double* out);
  virtual QsaStatus NearestGamutPoint(const double* lab, double* nearest, double* squaredDistance);
  virtual QsaStatus InterpolateByHue(double hue, double* out, const QsaMeasData* set);
  virtual QsaStatus InterpolateOnHull(double hue, double* out);

  double LightnessStrictness() const { return lightnessStrictness_; }
  double MappingTolerance() const { return mappingTolerance_; }

 protected:
  // A copy of the colorimetric data in 'space' (left in *set even when the
  // conversion fails) and its black and white corners.
  QsaStatus CopyColorimetricData(icColorSpaceSignature space, QsaMeasData** set, QsaColorRec* black,
                                 QsaColorRec* white);
  QsaStatus BuildHull();
  QsaStatus BuildHueSet();
  void FreeHull();
  QsaStatus MapOutOfGamut(double* lab);

  double lightnessStrictness_ = 1.0;
  double hueCorrection_ = 1.0;
  double mappingTolerance_ = 1.0;
  QsaColorRec hullWhite_;
  QsaColorRec hullBlack_;
  uint8_t handleConcaveGamuts_ = 1;
  QsaMeasData* hullSet_ = nullptr;
  TsmGamutSearch* hull_ = nullptr;
  QsaMeasData* hueSet_ = nullptr;
  bool marked_ = false;
};
