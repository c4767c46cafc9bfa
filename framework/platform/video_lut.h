#pragma once
// Video card gamma ramps as tables: building them from black and white
// levels and a gamma or from a display model, reading and writing them
// per screen, and the short
// flash that shows which screen is meant.  The ramps are reached through
// the gamma-ramp access of gamma_ramps.h (the video card by default).
#include <cstdint>

#include "framework/core/status.h"

struct DisplayModel;

constexpr int32_t kQsaVideoLutEntries = 256;

// Exactly the argument of the system's gamma-ramp calls after the count.
struct QsaVideoLut {
  int32_t count;  // always 256
  uint16_t red[kQsaVideoLutEntries];
  uint16_t green[kQsaVideoLutEntries];
  uint16_t blue[kQsaVideoLutEntries];
};

// A new table holding the identity ramp (entry i = 256 i); null when
// memory runs out.  Free it with QsaDisposeMemory.
QsaVideoLut* QsaNewVideoLut();
void QsaDisposeMemory(void* block);  // null is ignored

// 0 for a null table, a channel outside 0-2 or an index outside the table.
uint16_t QsaGetVideoLutEntry(const QsaVideoLut* table, int channel, int index);
void QsaSetVideoLutEntry(QsaVideoLut* table, int channel, int index, uint16_t value);

// Per channel: entry i = black + (white - black) (i/255)^gamma on the
// 0-255 scale, turned into 0..65535.  20003 for a null table.
QsaStatus QsaFillVideoLut(QsaVideoLut* table, const double black[3], const double white[3],
                          const double gamma[3]);

// Fills the table's count entries with the ramp that runs, through the
// display model, from the black to the white colour (XYZ in the
// measurements' absolute units) along t = (i / (count - 1))^gamma, scaled
// so that the white's largest linear channel reaches maxLevel.  White
// components are clamped to 5..200 and maxLevel to 0.1..1.  20003 for a
// null argument, a count outside 2..256, a gamma that is not positive, a
// value that is not finite or a white without a positive linear channel;
// the table is then left as it was.
QsaStatus QsaVideoLutFromXYZ(QsaVideoLut* table, const DisplayModel* model, const double blackXYZ[3],
                             const double whiteXYZ[3], double gamma, double maxLevel);

// The screen's current ramp; the access's status.
QsaStatus QsaGetVideoLut(QsaVideoLut* table, int screen);
// Loads the table; a write reported as failed still counts when reading
// the ramp back gives exactly the table.
QsaStatus QsaSetVideoLut(const QsaVideoLut* table, int screen);
// True when the screen's ramp can be read and written back.
bool QsaCanSetVideoLut(int screen);
// Blinks the screen through five ramps and restores the saved one.  0
// when the screen's ramp cannot be set (nothing happens); otherwise the
// status of restoring the saved ramp.
QsaStatus QsaFlashVideoLut(int screen);
