#pragma once
// The scanner and digital-camera builder: PCS and grid sizes, the media
// white and black (for cameras the white the chart model gives), the
// device linearisation curves and the tags of the input profile: matrix
// and tone curves for RGB, the grey and CMYK profiles, and for RGB with
// tables one of four table methods (polynomial, mixed, fixed model,
// inverse model).
#include <cstdint>
#include <vector>

#include "engine/api/tsm_session.h"
#include "engine/builders/input_tables.h"
#include "engine/models/polynomial_model.h"

// The builder's choices, read once per build from the option store.
struct TsmInputOptions {
  bool camera;
  bool oldVersion;
  bool smoothTrc;
  bool neutralGrey;
  bool calculateWhitePoint;
  bool mixedLut;
  bool exact;
  bool multiMatrix;
  bool restrictGamut;
  bool betterBlack;
  bool activateLut;
  bool fixedEdit;
  bool highKeyContrast;
  int16_t neutraliseTints;  // -1 off
  int16_t push;
  int16_t contrast;
  int16_t enhanceDark;  // 1 high, -1 low, 0 off
  int16_t enhanceDarkStrength;
  int16_t saturateSaturated;
  int16_t saturatePastel;
};

enum : int32_t { kTsmInputInverseModel = 0, kTsmInputPolynomial = 1, kTsmInputMixed = 2, kTsmInputFixedModel = 3 };

TsmInputOptions TsmReadInputOptions(const TsmSession* session);
// The camera tone adjustments of a table pass.
TsmToneAdjustments TsmInputToneAdjustments(const TsmInputOptions& options, bool perceptual);
// The table method ".Method" selects once the options have set it for cameras.
int32_t TsmInputMethod(TsmSession* session, const TsmInputOptions& options);

QsaStatus TsmInputPrepare(TsmSession* session);
QsaStatus TsmInputPreStep(TsmSession* session);
QsaStatus TsmInputLinearize(TsmSession* session);
QsaStatus TsmBuildInputProfile(TsmSession* session);

// Shared by the table methods: the handle's progress entry as a model
// progress callback (user: the handle), the k of the inverse model, the
// table tags and "CopyPerceptualToColRI".
QsaStatus TsmInputModelProgress(void* handle, int progress);
int TsmInputNeighbours(const TsmSession* session);
bool TsmCopyPerceptualToColorimetric(const TsmSession* session);
// A table buffer for the largest A2B grid; 21002 when out of memory.
QsaStatus TsmAllocateInputTable(const TsmSession* session, std::vector<uint16_t>* table);
// The polynomial model of a table pass, with the curve options of the session.
QsaStatus TsmFitInputPolynomial(TsmSession* session, QsaMeasData* device, QsaMeasData* colours, bool camera,
                                QsaPolynomialModel** model);
// Fills a table of the session's PCS and curves with the model (flags and
// tone as QsaFillInputTable3 takes them); the node of a stated white the
// camera clipped, which no model is held at, is the PCS white.
QsaStatus TsmFillInputTable(TsmSession* session, uint16_t* table, int grid, int flags, TsmDeviceModel model,
                            void* context, const TsmTableProgress& progress, const TsmToneAdjustments* tone);
QsaStatus TsmWriteInputTable(TsmSession* session, uint32_t signature, int grid, const uint16_t* table, bool byVersion);
