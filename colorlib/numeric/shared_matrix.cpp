/*
 * Gives each thread its own matrix-constructor status, which starts as kQsaOk.
 */
#include "colorlib/numeric/shared_matrix.h"

thread_local int qsaMatrixLastStatus = kQsaOk;
