#pragma once
// The text layout of the wizard's text controls, apart from any drawing:
// line-break normalisation, wrapping to a width, measuring lines and
// placing a block of lines in a rectangle by the layout flags.  Widths
// come from a measuring function, so the same rules serve the screen and
// the tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/platform/geometry.h"

// Layout flags of a text control.
enum : int32_t {
  kVxTextLeft = 0x01,
  kVxTextRight = 0x02,
  kVxTextCentred = 0x04,
  kVxTextTop = 0x08,
  kVxTextBottom = 0x10,
  kVxTextMiddle = 0x20,
  kVxTextWrap = 0x40,
  kVxTextElideMiddle = 0x80,  // one line: a text too wide loses its middle
  kVxTextAtPosition = 0x100,
};

struct VxTextSize {
  int32_t width;
  int32_t height;
};
using VxTextMeasure = std::function<VxTextSize(const std::string& line)>;

constexpr int32_t kVxScrollBarSpace = 16;  // the control narrows by this for its scroll bar

// The lines of a text split at every "\n" (an empty text is one empty line).
std::vector<std::string> VxSplitLines(const std::string& text);
// CR-LF, CR and LF all become "\n".
std::string VxNormaliseLineBreaks(const std::string& text);
// Breaks every paragraph wider than the width into lines: by characters
// for Asian texts (a byte from 0x80 on starts a two-byte character), else
// after the separators among blank, ':', '/' and '\' that the paragraph
// has most of, a piece still too wide after the others, and one wider
// than a line between its characters.  A blank at a break is dropped, a
// path's separator stays at the end of its line.  Leading empty lines
// vanish.
std::string VxWrapText(const std::string& text, int32_t width, const VxTextMeasure& measure, bool asian);
// A line wider than the width loses characters from its middle in
// favour of "...", so that its start and its end (a path's drive and its
// file name) stay; a line that fits comes back as it is.
std::string VxElideMiddle(const std::string& line, int32_t width, const VxTextMeasure& measure);
// The text that compose makes of a file's name and its folder, as a
// control shows it whole (fits): where the whole text does not fit, the
// folder loses characters between its drive and its last folder ("..." in
// their place) and the name stays whole; where even the folder's drive,
// "..." and last folder leave it too long, the name loses characters from
// its middle (its end, the extension, stays), so that the text still says
// where the file is; only where the name's "..." beside them is too long
// as well, the folder is "..." alone.
std::string VxFitFileText(const std::string& name, const std::string& folder,
                          const std::function<std::string(const std::string& name, const std::string& folder)>& compose,
                          const std::function<bool(const std::string& text)>& fits);
// The line count; out gets (0, 0, total height, widest line): line
// heights plus 2 between lines, an empty line as high as a blank.
int32_t VxMeasureLines(const std::string& text, const VxTextMeasure& measure, QsaRect* out);
// The top of the first line: lines of height h (line step h + 2) placed by
// the vertical flags, or at the position's v with 0x100.
int32_t VxTextTop(const QsaRect& rect, int32_t flags, int32_t lines, int32_t h, int16_t positionV);
// The left of a line of width w placed by the horizontal flags.
int32_t VxLineLeft(const QsaRect& rect, int32_t flags, int32_t w, int16_t positionH);
// The control's rectangle beside its scroll bar, and the bar's rectangle.
QsaRect VxNarrowedForScrollBar(const QsaRect& initial);
QsaRect VxScrollBarRect(const QsaRect& narrowed);
