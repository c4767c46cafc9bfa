#pragma once
// Tables behind curve and table edits: resampling, reading a tone curve as
// a table, and enlarging or sampling the curve elements of lookup tags.
#include <cstdint>
#include <vector>

#include "cmm/tags/icc_curve_tags.h"
#include "colorlib/icc/profile.h"

// The old table (entries / 65535) looked up at the edited word r:
// r / 65535 in table order, rounded to a word.  A word that came from an
// entry's own position gives that entry back exactly, so an edit that
// returns its input leaves the table as it was.
uint16_t QsaTableLookupWord(uint16_t r, int32_t n, const double* table);
// Entries as doubles on 0..1.
std::vector<double> QsaTableFromWords(const uint16_t* words, int32_t n);
// destination[i] = source looked up at i / (m - 1), rounded and clamped.
void QsaTableResample(const uint16_t* source, int32_t sourceCount, uint16_t* destination, int32_t destinationCount);
// A 'curv' or 'para' tone curve as a table: k >= 2 entries as stored, else
// 512 entries (identity for 0 entries, x^gamma for 1); a 'para' sampled at
// 512 points.  5015 for a tag shorter than it says, 20005 another type.
QsaStatus QsaReadCurveTable(QsaProfileRec* profile, uint32_t signature, std::vector<uint16_t>* table);
// A curve of fewer than m entries (2 or more) doubles its count until it
// has m or more; one of 0 or 1 entries becomes m entries of x^gamma.
QsaStatus QsaCurveResample(ICCCurveTag* curve, int32_t m);
// The parametric curve sampled into m entries of curve.
QsaStatus QsaCurveFromParametric(const ICCParametricCurveTag& para, ICCCurveTag* curve, int32_t m);
