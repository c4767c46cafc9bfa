#pragma once
// The look of the dialogs from the text file "GUISettings.txt" in the
// program folder: per dialog its background colour and picture and the
// rectangles and colours of single items, in units of the file's own that
// are scaled to the dialog base units; and the colour of the plates.
// One process-wide tree, created on first use and never freed.
#include <cstdint>
#include <functional>

#include "framework/core/property_tree.h"
#include "framework/platform/geometry.h"

// The settings tree; null until the settings were first loaded.
QsaPropertyTree* QsaGetGuiSettings();
// Reads "GUISettings.txt" of the current directory into the tree (added to
// what it holds); the reader's status, 0 when the tree cannot be made.
QsaStatus QsaLoadGuiSettings();

// A text of three integers "r g b" (the low 8 bits of each); false otherwise.
bool QsaParseGuiColor(const char* text, QsaRGB* out);
// The top-level colour item of the name, else the fallback.
void QsaGetGuiSettingColor(QsaRGB* out, const char* name, QsaRGB fallback);
// The item of the tree; a non-empty string value naming an item of the top
// level stands for that item.
const char* QsaGetGuiSettingString(const QsaPropertyTree* tree, const char* name, const char* fallback,
                                   const QsaPropertyTree* top);
int32_t QsaGetGuiSettingInteger(const QsaPropertyTree* tree, const char* name, int32_t fallback,
                                const QsaPropertyTree* top);

// Calls visit for every item id of an item list such as "2,5-7": terms
// separated by ',', each an id or a range read as numbers (text after a
// number is ignored).  The list ends at the first term with an id below
// 1; a range whose first id exceeds its last names nothing; ids above
// 65535 name nothing.
void QsaForEachListedItem(const char* list, const std::function<void(int32_t)>& visit);

// Settings units per dialog base unit (0: pixels) and the base units.
struct QsaGuiUnits {
  int32_t unitx, unity;
  int32_t baseX, baseY;
};
// The item's new rectangle from its settings ("x", "y", "w", "h", the
// current rectangle filling in what is missing), scaled to pixels.
QsaRect QsaGuiItemRect(const QsaPropertyTree* item, const QsaPropertyTree* top, QsaRect current,
                       const QsaGuiUnits& units);
