/*
 * Evaluates the product, fourth-input and signed-square terms of the device models and lines them
 * up with the colour library's saturating terms in two tables. A caller builds one design column
 * per table entry, so an entry's position also fixes which coefficient belongs to it, and
 * reordering a table changes the meaning of stored coefficients.
 */
#include "engine/numerics/basis_functions.h"

#include <cmath>

// Reads p[3], as does every term with W in its name, so the point must hold four values.
double QsaBasisW(const double* p) { return p[3]; }
// Unlike a plain square this keeps the sign and stays increasing: -0.5 gives -0.25.
double QsaBasisSignedSquareX(const double* p) { return p[0] * std::fabs(p[0]); }
double QsaBasisSignedSquareY(const double* p) { return p[1] * std::fabs(p[1]); }
double QsaBasisSignedSquareZ(const double* p) { return p[2] * std::fabs(p[2]); }
double QsaBasisXY(const double* p) { return p[0] * p[1]; }
double QsaBasisXZ(const double* p) { return p[0] * p[2]; }
double QsaBasisYZ(const double* p) { return p[1] * p[2]; }
double QsaBasisXW(const double* p) { return p[0] * p[3]; }
double QsaBasisYW(const double* p) { return p[1] * p[3]; }
double QsaBasisZW(const double* p) { return p[2] * p[3]; }
double QsaBasisXYZ(const double* p) { return p[0] * p[1] * p[2]; }
double QsaBasisXYW(const double* p) { return p[0] * p[1] * p[3]; }
double QsaBasisXZW(const double* p) { return p[0] * p[2] * p[3]; }
double QsaBasisYZW(const double* p) { return p[1] * p[2] * p[3]; }
double QsaBasisXYZW(const double* p) { return p[0] * p[1] * p[2] * p[3]; }

// An alias, not a copy. Its last entry, x y z, is left out of the saturating entries below because
// QsaBasisXYZ already supplies that term.
const QsaBasisFunction* const QsaBasisTable3 = QsaTermsSaturating;

// The colour library's table is constant-initialised, so reading it here
// during dynamic initialisation is safe.
const QsaBasisFunction QsaBasisTable4[kQsaBasisTable4Count] = {
    QsaTermsSaturating[0], QsaTermsSaturating[1], QsaTermsSaturating[2], QsaTermsSaturating[3],
    QsaBasisW,             QsaBasisXY,            QsaBasisXZ,            QsaBasisXW,
    QsaBasisYZ,            QsaBasisYW,            QsaBasisZW,            QsaBasisXYZ,
    QsaBasisXYW,           QsaBasisXZW,           QsaBasisYZW,           QsaBasisXYZW,
    QsaTermsSaturating[4], QsaTermsSaturating[5], QsaTermsSaturating[6], QsaTermsSaturating[7],
    QsaTermsSaturating[8], QsaTermsSaturating[9], QsaTermsSaturating[10], QsaTermsSaturating[11],
    QsaTermsSaturating[12], QsaTermsSaturating[13], QsaTermsSaturating[14], QsaTermsSaturating[15],
    QsaTermsSaturating[16], QsaTermsSaturating[17]};
