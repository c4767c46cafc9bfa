#pragma once
// What the measuring page's status lines say: the string shown and whether
// it goes to the error line (the other line is emptied), by the way the
// chart is measured and how the last measurement went; and the names of
// the chart's rows in patch names.
#include <cstdint>
#include <string>

struct VxMeasuringView {
  bool tableMode = false;
  int32_t tableState = 0;  // kVxTable... of the table measuring
  bool stripMode = true;
  bool error = false;  // the last measurement failed
  int32_t correlatorStatus = 0;
  int32_t durationMs = 0;  // of the last key-triggered measurement
  bool complete = false;   // every patch measured, none in error
  // Strip mode: the strip asked for (from 0), and of the last swipe the
  // samples the instrument read, the patches of its strip and the strip
  // it looks like when it was not recognised (-1: none).
  int32_t strip = 0;
  // Table mode: the table stopped after scans in a row that read no strip
  // as the reference patches place it, after a strip read that was
  // another's or no strip's, or after its check of the reference patches;
  // then the reference patches found off their marks (bit i: reference i
  // from 0) and the strip read in the current one's place (-1: none).
  bool referencesDoubted = false;
  uint32_t misplacedReferences = 0;
  int32_t otherStrip = -1;
  int32_t samplesRead = 0;
  int32_t stripPatches = 0;
  int32_t nearestStrip = -1;
};

// The text's string id, its line, and the numbers it is formatted with
// (strips and reference patches from 1; texts with a row name take it
// before the first).
struct VxStatusLine {
  int32_t stringId;
  bool errorLine;
  int32_t numbers[3] = {0, 0, 0};
};

VxStatusLine VxMeasuringStatus(const VxMeasuringView& view);
// "A".."Z" for rows 0..25, then "A" followed by a letter ("AA" for 26).
std::string VxRowName(int32_t row);
