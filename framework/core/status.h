#pragma once
// The 16-bit status returned by the colour library and the framework:
// 0 is success, positive values name a failure family, negative values
// are Windows error codes.  This is the one table of status values: every
// value has one name here, and no other header adds one.
#include <cstdint>

using QsaStatus = int16_t;

enum : QsaStatus {
  kQsaOk = 0,
  kQsaNoMoreEntries = -18,     // the negated system code for "no more files"
  kQsaLinkBuildFailed = 1,       // a device-link table could not be built after its setup
  kQsaLinkUnsupportedPair = 3,   // no device-link table for this pair of profile classes and spaces
  kQsaLinkWorldFailed = 4,       // a colour world of a device-link build could not be made
  kQsaLinkConversionFailed = 5,  // a colour conversion inside a device-link solve or build failed
  kQsaLinkSingularJacobian = 6,  // the destination's Jacobian cannot be inverted (the stored one stays)
  kQsaLinkGridMemory = 7,        // no memory for a device-link grid of device values
  kQsaLinkChromaMemory = 8,      // no memory for the chroma factors of a device-link build
  kQsaLinkTooManyChannels = 9,   // black generation asked for more than four output channels
  kQsaLinkBlackCurveMemory = 10,     // no memory for the black-to-colorant curves of black generation
  kQsaLinkColorantCurveMemory = 11,  // no memory for the colorant-to-black curves of black generation
  kQsaLinkNeutralTableMemory = 12,   // no memory for the neutral table of black generation
  kQsaLinkBlackLimitMemory = 13,     // no memory for the black limit curve of black generation
  kQsaLinkWeightsMemory = 14,        // no memory for the smoothing weights of a device-link build
  kQsaLinkChannelMismatch = 15,      // the caller's grid has other channel counts than the profiles
  kQsaNullRecord = 2001,       // null record or pointer, empty object list, shared buffer to reallocate
  kQsaUnsupportedOperation = 2002,  // an operation a gamut-mapping method does not offer
  kQsaNullPath = 3001,
  kQsaSeekFailed = 3002,
  kQsaShortRead = 3003,
  kQsaShortWrite = 3004,
  kQsaSizeFailed = 3005,       // size or temporary-path failure
  // ICC profiles
  kQsaLocationNotOpened = 5001,
  kQsaTagTypeMismatch = 5002,     // a tag of another type than the one asked for
  kQsaTagMissing = 5005,
  kQsaGreyPcsUnknown = 5007,       // a grey profile whose PCS is neither Lab nor XYZ
  kQsaUnknownProfileClass = 5008,
  kQsaProfileTooShort = 5010,
  kQsaHeaderTooShort = 5011,
  kQsaSizeBeyondFile = 5012,
  kQsaNoProfileMagic = 5013,
  kQsaRangeOutsideTag = 5015,
  kQsaNotDisplayProfile = 5021,  // a profile of another class than display where one is needed
  // colour matching: profile class checks of a step (PCS, colour space, tags)
  kQsaScannerPcs = 5030,
  kQsaDisplayPcs = 5031,
  kQsaPrinterPcs = 5032,
  kQsaColorSpacePcs = 5033,
  kQsaAbstractPcs = 5034,
  kQsaScannerSpace = 5040,
  kQsaDisplaySpace = 5041,
  kQsaAbstractSpace = 5044,
  kQsaScannerTagMissing = 5050,
  kQsaDisplayTagMissing = 5051,
  kQsaPrinterTagMissing = 5052,
  kQsaColorSpaceTagMissing = 5053,
  kQsaAbstractTagMissing = 5054,
  kQsaLinkTagMissing = 5055,
  kQsaNoProfileCalculated = 5062,  // the engine has calculated no profile
  kQsaNotPreparedForWriting = 5067,
  kQsaTableTooShort = 5069,        // a curve or table too short to edit, or a side curve of no curve type
  // colour matching: chains and their evaluation
  kQsaUnknownStepKind = 6001,
  kQsaSpaceMismatch = 6003,        // a profile's device space or direction does not fit the chain
  kQsaTooManySteps = 6010,         // an eleventh step, or a step kind the step init does not know
  kQsaMatrixChannelMismatch = 6021,  // the matrix of a lookup tag does not see three channels
  kQsaCurveChannelMismatch = 6022,   // a matrix or curves after a grid see the wrong channel count
  kQsaUnknownIntent = 8001,
  // general
  kQsaAnsweredNo = 20001,
  kQsaCancelled = 20002,       // cancelled by the user; never shown as an error
  kQsaBadArgument = 20003,
  kQsaStringMissing = 20004,
  kQsaNotImplemented = 20005,  // not implemented or unknown key
  // numerics and measurement
  kQsaInvalidSplineRange = 20101,  // a spline input range not above 0
  kQsaTridiagonalPivot = 20102,    // a pivot of a tridiagonal system vanished
  kQsaBadSize = 20103,             // bad size, too large, or bad knots
  kQsaSingularMatrix = 20104,
  kQsaWhiteNotFinite = 20199,     // a white point with a component that is not a finite number
  kQsaIterationLimit = 20105,      // search stopped at its limit; result usable
  kQsaTooManyChannels = 20107,     // per-patch colour access above ten channels
  kQsaListFull = 20108,            // an item added to a list at its capacity
  kQsaSensorSaturated = 20109,     // the instrument's sensor was saturated by the measured light
  kQsaCompareSizesDiffer = 20111,  // two data sets compared patch by patch differ in size
  // files and property trees
  kQsaNoOpenFile = 20201,
  kQsaPropertyMissing = 20202,
  kQsaUnreadableText = 20203,      // a file that does not read (image or measurement text)
  kQsaOpenFailed = 20204,
  kQsaNotFound = 20206,
  kQsaEndOfData = 20207,           // end of data: nothing (more) to read
  kQsaDecodeFailed = 20208,        // data that do not decode (JPEG data, hexadecimal text, image plates)
  kQsaWriteFailed = 20209,         // a file that could not be written
  kQsaMemFileWrongWay = 20211,     // memory file opened the other way
  kQsaEqualsMissing = 20214,       // "=" missing in a property text
  kQsaLongerThanBuffer = 20215,    // a line or token longer than its buffer
  kQsaBitmapNot24Bit = 20217,      // a BMP file of another depth than 24 bits per pixel
  kQsaShortcutUnresolved = 20218,
  kQsaJpegEncodeFailed = 20221,    // the JPEG codec library reported an error while encoding
  kQsaTextCutOff = 20222,          // a measurement text that ends inside its data (cut off)
  kQsaReplaceRefused = 20223,      // a folder that takes new files but lets none be replaced or removed
  // measuring devices
  kQsaNoDevice = 20304,              // no instrument answers after selecting one
  kQsaKindNotSupported = 20306,      // a measuring kind or mode the device cannot do
  kQsaNoTable = 20307,               // the scanning table does not answer
  kQsaDeviceCallFailed = 20309,      // a device option, reading, sample count or table call failed
  kQsaCalibrationFailed = 20310,     // calibration failed for another reason than those below
  kQsaCalibrationTileDirty = 20311,  // calibration failed: the white reference is dirty
  kQsaCalibrationNotPlaced = 20312,  // calibration failed: the instrument is not placed properly
  // TIFF files (image files and rescan images)
  kQsaNotATiff = 20501,            // byte order or 42 wrong, or a required tag missing
  kQsaTiffNoDirectory = 20502,     // no image directory, a required tag missing, no strip rows
  kQsaTiffBadStrip = 20503,        // a strip beyond the stored count, its bytes or the file
  kQsaTiffCompressed = 20504,      // compression other than none (or than those read)
  kQsaTiffBadPhotometric = 20505,  // a colour model, sample layout or rational the reader or writer cannot take
  kQsaTiffEmptyImage = 20506,      // zero width or height
  kQsaTiffUnsupportedSpace = 20508,  // a photometric interpretation without colour space
  kQsaImageCutOff = 20509,           // an image file that ends before its image does
  kQsaEmbeddedProfileCutOff = 20510,  // an image file whose embedded profile is cut off (parts of it missing)
  kQsaTiffNotRead = 20511,  // a TIFF file whose samples or their layout the reader does not read (BigTIFF, tiles...)
  // colour engine and profiles
  kQsaGamutTransformFailed = 20701,  // degenerate white points, or a white component above 500
  kQsaMissingData = 20703,           // missing spectrum, index or data (also a null record where named)
  kQsaNoConversion = 20704,          // no conversion path between two colour-space codes
  kQsaNoTagIntent = 20705,           // a lookup tag whose name carries no rendering intent
  kQsaNoEmbeddedProfile = 20706,     // an image without profile, or one that cannot be read
  kQsaUnknownCurveKind = 20707,
  kQsaChartNotRecognised = 20710,   // a chart the calculation cannot use, or a media white too dark to serve
  kQsaTextNotMade = 20714,           // the text of a data set could not be made
  kQsaPatchCountsDiffer = 20719,     // a device set and its measurements differ in patch count
  kQsaWhiteFarFromNeutral = 20799,   // a white whose X/Y, Z/Y, Y/X or Y/Z exceeds 200
  kQsaNoColorWorkingSet = 20803,     // the table sets of a calculation without its colour working set
  kQsaNoCalculationData = 20808,     // no colour data or no device data for a calculation
  // system
  kQsaSystemError = 21001,     // a system failure without a usable code
  kQsaOutOfMemory = 21002,
  kQsaTooFewSplineCoefficients = 21004,
  kQsaInternetFailed = 21005,  // an HTTP request failed, was refused or its answer came short
  kQsaOleFailed = 21201,
  kQsaUnsupportedColorSpace = 21401,  // a colour space that the file format cannot carry
  kQsaScrollBase = 21303,      // the base answer of OnScroll
  kQsaHandled = 21305,         // an event handler took the event
  kQsaSizeMismatch = 21502,    // two images of different size
  kQsaNoFilterForKind = 21506,
  kQsaNotADataSet = 21515,
  kQsaNoCxfComponent = 21524,
};

// An integer answer as a status: its low 16 bits, unchanged.
inline QsaStatus QsaToStatus(int32_t value) { return static_cast<QsaStatus>(value); }
