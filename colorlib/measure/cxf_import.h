#pragma once
// CXF files are read by an outside component that a plug-in registers
// under the name "CXFInterface" (see framework/core/components.h).  Its
// getter answers a QsaCXFComponent: a pointer to the component's table of
// operations, whose order is fixed because the plug-in is built apart from
// the program.  Each use finds the component, calls what it needs and
// releases it again; without the component every call answers 21524.
#include <cstdint>

#include "colorlib/measure/meas_data.h"

class TColorant;  // a colorant of the multicolour ink model

constexpr char kQsaCXFComponentName[] = "CXFInterface";

struct QsaCXFComponent;

// The component's operations in the order of its table.  An operation the
// component leaves null is not called (a read then answers 20005).
struct QsaCXFOperations {
  // 0: ends this use of the component.
  void (*release)(QsaCXFComponent* self);
  // 1: sets the component's option.
  void (*setOption)(QsaCXFComponent* self, int32_t option);
  // 2: reads a file for a wanted colour space into a new data set.
  QsaStatus (*readFile)(QsaCXFComponent* self, const char* path, icColorSpaceSignature wanted, QsaMeasData** set);
  // 3: reads a file with an option value into a new data set.
  QsaStatus (*readFileWithOption)(QsaCXFComponent* self, const char* path, QsaMeasData** set, int32_t option);
  // 4: a slot of the table that this program never calls.
  void (*unused)();
  // 5: frees a data set that operation 2 or 3 returned.
  void (*freeDataSet)(QsaCXFComponent* self, QsaMeasData* set);
  // 6: reads the ink data of a file into a colorant.
  QsaStatus (*readInkFile)(QsaCXFComponent* self, const char* path, TColorant* colorant);
};

struct QsaCXFComponent {
  const QsaCXFOperations* operations;
};

// Reads a CXF file for the wanted colour space into a new data set in out
// (a copy; the component's own set goes back to it).  20003 for a null
// path or out, 21524 without the component, 21515 when the component
// answers success with something that is not a data set, 20203 when the
// set holds a value no colour can have (QsaMeasLastTextFault names it),
// 21002 when the copy cannot be made, else the component's status.
QsaStatus QsaMeasDataImportCXF(const char* path, icColorSpaceSignature wanted, QsaMeasData** out);
// The same with the component's option value in place of a wanted space;
// the file option reads lights too, so the values are not checked here.
QsaStatus QsaMeasDataImportCXFWithOption(const char* path, QsaMeasData** out, int32_t option);
// QsaMeasDataImportCXFWithOption with option 3.
QsaStatus QsaMeasDataImportCXFFile(const char* path, QsaMeasData** out);
// Reads the ink data of a CXF file into a colorant through the component;
// 20003 for a null path or colorant, 21524 without the component.
QsaStatus QsaCXFReadInkFile(const char* path, TColorant* colorant);
