#pragma once
// The fixed colours of the program's windows.
#include <QColor>

namespace UiColors {

inline QColor PanelGrey() { return QColor(204, 204, 204); }       // panels and window backgrounds
inline QColor GraphPanelGrey() { return QColor(188, 187, 187); }  // the trend graph's panel
inline QColor White() { return QColor(255, 255, 255); }
inline QColor Black() { return QColor(0, 0, 0); }
inline QColor GridGrey() { return QColor(115, 113, 114); }        // plot frame, grid, title bar
inline QColor CaptionGrey() { return QColor(47, 47, 47); }        // the caption box

}  // namespace UiColors
