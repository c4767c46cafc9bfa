/*
 * Keeps a process-wide table of numbered text styles, filled by registration and read back as
 * copies. The first lookup settles the faces: with an Asian language loaded, the styles registered
 * so far get the default GUI font. Registration and the language load therefore have to come
 * before it.
 */
#include "wizard/core/vx_text_styles.h"

#include <cstring>

#include "framework/core/string_tables.h"

namespace {

struct NumberedStyle {
  int32_t number;
  QsaTextStyle style;
};

NumberedStyle g_styles[kVxMaxTextStyles];
int g_styleCount = 0;
bool g_facesChecked = false;

void SetFace(QsaTextStyle* style, const char* face) {
  // strncpy leaves a name that fills the buffer unterminated, hence the explicit last byte; longer
  // names are cut.
  std::strncpy(style->faceName, face ? face : "", sizeof style->faceName - 1);
  style->faceName[sizeof style->faceName - 1] = '\0';
}

}  // namespace

QsaTextStyle VxMakeTextStyle(const char* face, int16_t size, int bold, int italic, int underline,
                             const QsaRGB& color) {
  QsaTextStyle style{};
  style.enabled = 1;
  SetFace(&style, face);
  style.pointSize = size;
  // Only exactly 1 switches an attribute on; other non-zero values count as off.
  style.styleFlags = static_cast<int16_t>((bold == 1 ? kQsaTextBold : 0) | (italic == 1 ? kQsaTextItalic : 0) |
                                          (underline == 1 ? kQsaTextUnderline : 0));
  style.hasColor = 1;
  style.color = color;
  return style;
}

int VxRegisterTextStyle(int32_t number, const char* face, int16_t size, int bold, int italic, int underline,
                        const QsaRGB& color) {
  if (g_styleCount >= kVxMaxTextStyles) return 0;
  g_styles[g_styleCount++] = {number, VxMakeTextStyle(face, size, bold, italic, underline, color)};
  return 1;
}

QsaTextStyle VxGetTextStyle(int32_t number) {
  if (!g_facesChecked) {
    g_facesChecked = true;
    if (QsaIsAsianLanguageLoaded())
      for (int i = 0; i < g_styleCount; ++i) SetFace(&g_styles[i].style, VxDefaultGuiFontFace());
  }
  // The first match wins, so registering a number again does not replace the earlier style.
  for (int i = 0; i < g_styleCount; ++i)
    if (g_styles[i].number == number) return g_styles[i].style;
  return QsaTextStyle{};
}

void VxRegisterDefaultTextStyles() {
  struct Row {
    int16_t size;
    int bold;
    QsaRGB color;
  };
  // 5, the help pane's title, is a light grey that stands out from the
  // pane's blue by more than 5 : 1.
  static const Row kRows[] = {{10, 0, {0, 0, 128}},   {10, 0, {0, 0, 0}},       {10, 1, {0, 0, 0}},
                              {9, 0, {240, 55, 55}},  {16, 1, {246, 244, 244}}, {16, 1, {226, 224, 225}},
                              {10, 0, {0, 0, 0}},     {10, 0, {255, 255, 255}}};
  for (int i = 0; i < 8; ++i) VxRegisterTextStyle(i, "Arial", kRows[i].size, kRows[i].bold, 0, 0, kRows[i].color);
}

void VxClearTextStyles() {
  // Old entries stay in the array beyond the count until overwritten; the cleared flag makes the
  // next lookup check the faces again.
  g_styleCount = 0;
  g_facesChecked = false;
}
