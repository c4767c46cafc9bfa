// The CIE tables of illuminants and observers, compiled in as constant
// single-precision data.  Ranges and steps are given beside each table.
#pragma once

namespace Norvane {
namespace Ochra {
namespace Internals {
namespace CieTables {

extern const float IlluminantA[531];    // 300-830 nm, 1 nm
extern const float IlluminantB[91];     // 320-770 nm, 5 nm
extern const float IlluminantC[97];     // 300-780 nm, 5 nm
extern const float IlluminantD50[107];  // 300-830 nm, 5 nm
extern const float IlluminantD55[107];  // 300-830 nm, 5 nm
extern const float IlluminantD65[531];  // 300-830 nm, 1 nm
extern const float IlluminantD75[107];  // 300-830 nm, 5 nm
extern const float DaylightS0[107];     // 300-830 nm, 5 nm
extern const float DaylightS1[107];
extern const float DaylightS2[107];

// F1 to F12, 380-780 nm, 5 nm.
extern const float FluorescentF1[81];
extern const float FluorescentF2[81];
extern const float FluorescentF3[81];
extern const float FluorescentF4[81];
extern const float FluorescentF5[81];
extern const float FluorescentF6[81];
extern const float FluorescentF7[81];
extern const float FluorescentF8[81];
extern const float FluorescentF9[81];
extern const float FluorescentF10[81];
extern const float FluorescentF11[81];
extern const float FluorescentF12[81];

// Colour-matching functions at 1 nm from 360 nm.
extern const float Observer2X[471];  // to 830 nm
extern const float Observer2Y[471];
extern const float Observer2Z[291];  // to 650 nm
extern const float Observer10X[471];
extern const float Observer10Y[471];
extern const float Observer10Z[201];  // to 560 nm

}  // namespace CieTables
}  // namespace Internals
}  // namespace Ochra
}  // namespace Norvane
