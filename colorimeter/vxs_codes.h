#pragma once
// Result codes of the colorimeter driver's exports: 0 is success, every
// failure is negative.  -200 and -601 come with a usable result.

enum VxsCode : int {
  kVxsOk = 0,
  kVxsFailed = -1,               // connection kind, open failure, kernel dimensions, Sigma read size
  kVxsReplyBodyFailed = -67,     // serial: the reply body could not be read
  kVxsBadPort = -69,             // serial port number outside 1..8
  kVxsBufferSetupFailed = -111,  // serial port buffers could not be set up
  kVxsNoReply = -112,            // empty version text, no or short serial reply, clearing failed
  kVxsNoRefresh = -200,          // no display refresh seen
  kVxsMatrixFailed = -500,
  kVxsChromaticityUndefined = -501,
  kVxsNoIntegrationTime = -502,
  kVxsWrongFamily = -503,      // instrument not of the family this open accepts
  kVxsUnsupportedType = -504,  // operation not supported by the calibrator type
  kVxsNoSignal = -505,         // a count the value is divided by was 0: no signal was timed
  kVxsEepromBlank = -506,      // EEPROM not programmed
  kVxsFactorsMissing = -507,   // calibration factors missing in the EEPROM
  kVxsAlreadyOpen = -508,
  kVxsNotOpen = -509,
  kVxsUsbFailed = -510,      // USB transfer failed (block closed) or serial port needed
  kVxsWrongEcho = -511,      // the instrument kept answering another command
  kVxsReplyTooShort = -513,  // reply too short for its value
  kVxsNoPortHandle = -514,
  kVxsTimeoutsUnreadable = -515,
  kVxsReplyTooLong = -516,  // the instrument sent more than the destination holds
  kVxsOutOfRange = -517,
  kVxsOutOfMemory = -518,
  kVxsEepromNotWritable = -519,
  kVxsDarkTooHigh = -600,
  kVxsChannelTimeout = -601,
  kVxsNoSecondCalibration = -1000,
  kVxsFormatCannotStore = -1001,
  kVxsZeroCalibrationValue = -1002,
  kVxsModelLetterMissing = -1003,
};
