// The colour view, zoomable image and chart-corner dialogs under Wine on a
// scan the test writes as a TIFF file: layout, read-out, turns, corners
// kept in a settings tree, and what reaches the screen.
// VIEWS_SHOWCASE_SECONDS keeps each dialog on the screen for a screenshot.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "colorlib/measure/meas_data.h"
#include "colorlib/spaces/spectral_tables.h"
#include "framework/core/property_tree.h"
#include "framework/platform/cursors.h"
#include "framework/core/string_tables.h"
#include "imaging/formats/image_files.h"
#include "imaging/views/builtin_illuminants.h"
#include "imaging/views/crop_image_dialog_win32.h"
#include "synthetic_scan.h"
#include "view_showcase.h"

namespace {

enum : int16_t { kColorViewDialog = 310, kCornerDialog = 311, kPlatedViewDialog = 312 };
enum : int32_t {
  kOk = 1, kCancel = 2, kView = 20, kVertical = 21, kHorizontal = 22, kMagnifier = 23,
  kZoomIn = 24, kZoomOut = 25, kTurn = 26, kFit = 27, kReset = 28, kCornerTool = 29,
};

// A 1000 x 800 scan of a 6 x 4 chart seen slightly from the side.
constexpr SyntheticChart kChart{{650, 80, 150, 50, 520, 100, 0.2, -0.1, 1}, 6, 4};

using view_test::Repaint;
using view_test::Showcase;


COLORREF PixelAt(TDialog& dialog, int x, int y) {
  HDC dc = GetDC(dialog.GetHWND());
  COLORREF color = GetPixel(dc, x, y);
  ReleaseDC(dialog.GetHWND(), dc);
  return color;
}

// The scan written as a TIFF file in the temporary folder; its path.
std::string WriteScan() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + "chart_scan_test.tif";
  auto scan = DrawSyntheticScan(kChart, 1000, 800, 3);
  EXPECT_EQ(scan->SaveAsKind(kQsaWriteTiff, path.c_str()), kQsaOk);
  return path;
}


class ColorViewDialog : public TViewColorDlg {
 public:
  explicit ColorViewDialog(int16_t id = kColorViewDialog) { SetDialogId(id); }
};

class ChartCornerDialog : public TCropImageDialog {
 public:
  explicit ChartCornerDialog(QsaPropertyTree* tree) {
    SetDialogId(kCornerDialog);
    SetItems(kView, 0, 0);
    SetImageItems(QsaImageViewItems{kZoomIn, kZoomOut, kTurn, kFit, kVertical, kHorizontal});
    SetCropItems(QsaCropDialogItems{kOk, kCancel, kMagnifier, kReset, kCornerTool});
    SetSettingsTree(tree);
  }
};

// A document of a data set's colours in one row, with the set behind it.
class MeasDocument : public THandleColor {
 public:
  explicit MeasDocument(QsaMeasData* set) : set_(set) {}
  icColorSpaceSignature GetColorSpace() override { return QsaMeasDataGetColorSpace(set_.get()); }
  int32_t GetWidth() override { return QsaMeasDataGetCount(set_.get()); }
  int32_t GetHeight() override { return 1; }
  QsaStatus GetColor(int32_t index, double* values) override { return QsaMeasDataGetPatch(set_.get(), index, values); }
  QsaMeasData* GetMeasData() override { return set_.get(); }
  int32_t IndexFromPosition(QsaColorPosition position) override { return position.x; }
  QsaColorPosition PositionFromIndex(int32_t index) override { return QsaColorPosition{int16_t(index), 0}; }

 private:
  QsaMeasDataPtr set_;
};

// Spectra of a flat grey reflector (Y = 50) and of one that rises towards
// the red, marked as emission when asked.
QsaMeasData* SpectralSet(bool emission) {
  QsaMeasData* set = QsaMeasDataNew(kQsaSigSpectrum, 2, kQsaSpectrumBands);
  double grey[kQsaSpectrumBands], ramp[kQsaSpectrumBands];
  for (int b = 0; b < kQsaSpectrumBands; ++b) grey[b] = 0.5, ramp[b] = 0.05 + 0.9 * b / (kQsaSpectrumBands - 1);
  QsaMeasDataSetRow(set, 0, grey);
  QsaMeasDataSetRow(set, 1, ramp);
  if (emission) QsaMeasDataSetKeyword(set, "ILLUMINATION_NAME", "Emission");
  return set;
}

QsaRGB ShownColour(TBasicColorDlg& dialog, int32_t index) {
  QsaRGB color{};
  EXPECT_EQ(dialog.PatchDisplayColor(index, &color), kQsaOk);
  return color;
}

// The Lab values of a spectral patch's read-out, after its name.
void ExpectReadLab(TBasicColorDlg& dialog, int32_t index, const double* lab) {
  char text[256] = {}, name[64] = {};
  ASSERT_EQ(dialog.ReadoutText(index, text), kQsaOk);
  double read[3] = {};
  ASSERT_EQ(std::sscanf(text, "%63s %lf %lf %lf", name, &read[0], &read[1], &read[2]), 4) << text;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(read[c], lab[c], 0.051) << text;
}

int Distance(QsaRGB a, QsaRGB b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The dialog's window on the scan read back from the file.
void OpenOnScan(TBasicColorDlg& dialog, const std::string& path) {
  THandlePict* picture = QsaOpenPictureHandle(path.c_str(), 0, 0);
  ASSERT_NE(picture, nullptr);
  dialog.SetColorDocument(picture);
  ASSERT_EQ(dialog.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(dialog.GetHWND(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void ExpectCorners(const TCropImageDialog& dialog, const int32_t* expected) {
  int32_t corners[8] = {};
  dialog.GetCorners(corners);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << "value " << i;
}

}  // namespace

TEST(ColorViewDialogs, PatchesFillTheFittedAreaAndTheCurrentOneIsReadOut) {
  // A 10 x 10 colour document: patch (x, y) is RGB (20 x, 20 y, 100).
  QsaPixmap* pixmap = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&pixmap, 10, 10, 0, kQsaSigRGB, 8), kQsaOk);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const uint8_t rgb[3] = {uint8_t(20 * x), uint8_t(20 * y), 100};
      QsaSetPixel(pixmap, y, x, rgb);
    }
  auto* document = new THandlePict;
  document->SetPixmap(pixmap);
  TBasicColorDlg basic;
  basic.SetColorDocument(document);
  QsaRect fitted{};
  basic.FitRect(&fitted, QsaRect{0, 0, 100, 200});
  EXPECT_EQ(fitted.left, 50);
  EXPECT_EQ(fitted.top, 0);
  EXPECT_EQ(fitted.right - fitted.left, 100);
  EXPECT_EQ(fitted.bottom - fitted.top, 100);
  EXPECT_EQ(basic.SetColorDocument(document), kQsaOk);  // the same again: nothing happens
  EXPECT_EQ(basic.GetColorDocument(), document);
  char info[256] = {};
  basic.InfoText(info);
  EXPECT_EQ(std::string(info), std::string("RGB / 100 ") + QsaGetString(kQsaColorsStringId));
  // Lab colours reach the screen with the document's white moved to D50
  // first; this test hands in no colour-matching engine, so there is no
  // display world and they go through the colour library's own RGB conversion.
  QsaPixmap* labPixels = nullptr;
  ASSERT_EQ(QsaAllocPixmap(&labPixels, 1, 2, 0, kQsaSigLab, 8), kQsaOk);
  const double grey[kQsaColorValues] = {50, 0, 0};
  auto* labDocument = new THandlePict;
  labDocument->SetPixmap(labPixels);
  ASSERT_EQ(labDocument->SetColor(0, grey), kQsaOk);
  TBasicColorDlg labView;
  labView.SetColorDocument(labDocument);
  QsaRGB plain{}, moved{};
  ASSERT_EQ(labView.PatchDisplayColor(0, &plain), kQsaOk);
  EXPECT_NEAR(plain.red, plain.blue, 2);  // a neutral grey
  const double d65[3] = {95.047, 100, 108.883};
  ASSERT_EQ(labView.SetWhitePoint(d65), kQsaOk);
  ASSERT_EQ(labView.PatchDisplayColor(0, &moved), kQsaOk);
  EXPECT_GT(std::abs(moved.blue - moved.red), 2);  // another white moves the colour before it is shown
  TBasicColorDlg emptied;  // no document: the update reports it, the setter does not
  emptied.SetColorDocument(new THandlePict);
  EXPECT_EQ(emptied.SetColorDocument(nullptr), kQsaOk);
  EXPECT_EQ(emptied.Update(), kQsaCancelled);
  EXPECT_EQ(emptied.SetCurrentPatch(0), kQsaCancelled);

  ColorViewDialog view;  // picture documents are shown as one bitmap
  ASSERT_EQ(view.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(view.GetHWND(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  auto* copy = new THandlePict;
  copy->SetPixmap(QsaDuplicatePixmap(pixmap));
  ASSERT_EQ(view.SetColorDocument(copy), kQsaOk);
  EXPECT_NE(view.GetImageBitmap(), nullptr);
  view.Show();
  Repaint(view.GetHWND());
  const QsaRect area = view.GetPatchArea();
  int cellW = (area.right - area.left) / 10, cellH = (area.bottom - area.top) / 10;
  COLORREF shown = PixelAt(view, area.left + 3 * cellW + cellW / 2, area.top + 7 * cellH + cellH / 2);
  EXPECT_EQ(GetRValue(shown), 60);
  EXPECT_EQ(GetGValue(shown), 140);
  EXPECT_EQ(GetBValue(shown), 100);

  // The patch under a point, its read-out and the frame that marks it.
  int32_t index = -1;
  ASSERT_EQ(view.PatchAt(QsaPoint{int16_t(area.top + 2 * cellH + 1), int16_t(area.left + 5 * cellW + 1)}, &index),
            kQsaOk);
  EXPECT_EQ(index, 25);
  ASSERT_EQ(view.SetCurrentPatch(index), kQsaOk);
  EXPECT_EQ(view.SetCurrentPatch(index), kQsaCancelled);
  char readout[256] = {};
  view.GetItemText(3, readout, sizeof readout);
  EXPECT_NE(std::strstr(readout, "(5/2)"), nullptr) << readout;
  EXPECT_NE(std::strstr(readout, "100.0"), nullptr) << readout;
  // The frame of the current patch is white on dark patches, black on light ones.
  QsaRect frame{};
  ASSERT_EQ(view.PatchRect(index, &frame), kQsaOk);  // (100, 40, 100): dark
  view.AttachDrawingPort();
  ASSERT_EQ(view.HighlightPatch(index, true), kQsaOk);
  EXPECT_EQ(PixelAt(view, frame.left, frame.top), RGB(255, 255, 255));
  ASSERT_EQ(view.PatchRect(99, &frame), kQsaOk);  // (180, 180, 100): light
  ASSERT_EQ(view.HighlightPatch(99, true), kQsaOk);
  EXPECT_EQ(PixelAt(view, frame.left, frame.top), RGB(0, 0, 0));
  ASSERT_EQ(view.HighlightPatch(99, false), kQsaOk);
  COLORREF unframed = PixelAt(view, frame.left, frame.top);
  EXPECT_NEAR(GetRValue(unframed), 180, 1);  // through the display conversion
  EXPECT_NEAR(GetGValue(unframed), 180, 1);
  EXPECT_NEAR(GetBValue(unframed), 100, 1);
  view.SetCurrentPatch(-1);
  view.GetItemText(3, readout, sizeof readout);
  EXPECT_STREQ(readout, "");

  // As a point cloud every patch is a 6 x 6 square inside the item.
  ASSERT_EQ(view.Toggle3DView(), kQsaOk);
  Repaint(view.GetHWND());
  QsaRect square{};
  ASSERT_EQ(view.PatchRect(99, &square), kQsaOk);
  EXPECT_EQ(square.right - square.left, 6);
  EXPECT_GE(square.left, view.GetItemRectangle().left);
  Showcase();
  ASSERT_EQ(view.Toggle3DView(), kQsaOk);
  EXPECT_FALSE(view.Is3DViewOn());
  view.Close();

  // On a plate: the template's last item carries it and the patches stay.
  ASSERT_EQ(QsaLoadPlateImages(), kQsaOk);
  ColorViewDialog plated(kPlatedViewDialog);
  plated.SetPlateOn(true);
  auto* third = new THandlePict;
  third->SetPixmap(QsaDuplicatePixmap(pixmap));
  plated.SetColorDocument(third);
  ASSERT_EQ(plated.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(plated.GetHWND(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(plated.GetPlateItem(), 4);
  plated.Show();
  Repaint(plated.GetHWND());
  const QsaRect onPlate = plated.GetPatchArea();
  shown = PixelAt(plated, onPlate.left + 3 * cellW + cellW / 2, onPlate.top + 7 * cellH + cellH / 2);
  EXPECT_EQ(shown, RGB(60, 140, 100));
  Showcase();
  plated.Close();
}

TEST(ColorViewDialogs, TheImageViewFitsZoomsAndTurnsTheScan) {
  std::string path = WriteScan();
  ChartCornerDialog dialog(nullptr);
  OpenOnScan(dialog, path);
  const QsaRect item = dialog.GetItemRectangle();
  EXPECT_DOUBLE_EQ(dialog.GetZoom(), QsaFitImageZoom(item, QsaRect{0, 0, 800, 1000}));
  const QsaPixmap* before = dialog.GetColorDocument()->GetPixmap();
  QsaPixmap* original = QsaDuplicatePixmap(before);
  ASSERT_EQ(dialog.OnCommand(nullptr, kTurn), kQsaOk);
  EXPECT_EQ(dialog.GetColorDocument()->GetWidth(), 800);
  EXPECT_EQ(dialog.GetRotationCount(), 1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(dialog.OnCommand(nullptr, kTurn), kQsaOk);
  EXPECT_EQ(dialog.GetRotationCount(), 0);
  QsaPixmap* now = dialog.GetColorDocument()->GetPixmap();
  ASSERT_EQ(now->width, 1000);
  for (int k = 0; k < 50; ++k) {
    int row = (k * 97) % 800, column = (k * 389) % 1000;
    uint8_t a[3], b[3];
    QsaGetPixel(original, row, column, a);
    QsaGetPixel(now, row, column, b);
    EXPECT_EQ(std::memcmp(a, b, 3), 0) << row << "," << column;
  }
  QsaDisposePixmap(original);
  dialog.SetRotateType(0);
  EXPECT_EQ(dialog.OnCommand(nullptr, kTurn), kQsaBadArgument);
  EXPECT_EQ(dialog.GetRotationCount(), 0);
  dialog.SetRotateType(1);

  // A zoom-in click in the middle of the view zooms by 1.2.
  double zoom = dialog.GetImageView().zx;
  const QsaRect v = dialog.GetPatchArea();
  EXPECT_EQ(dialog.ZoomAt(QsaPoint{int16_t((v.top + v.bottom) / 2), int16_t((v.left + v.right) / 2)}, true), kQsaOk);
  EXPECT_NEAR(dialog.GetZoom(), zoom * 1.2, 1e-9);
  const QsaPoint middle{int16_t((v.top + v.bottom) / 2), int16_t((v.left + v.right) / 2)};
  for (int i = 0; i < 40; ++i) dialog.ZoomAt(middle, true);
  EXPECT_DOUBLE_EQ(dialog.GetZoom(), kQsaMaxImageZoom);
  for (int i = 0; i < 80; ++i) dialog.ZoomAt(middle, false);
  EXPECT_DOUBLE_EQ(dialog.GetZoom(), kQsaMinImageZoom);

  // A band of 4 x 10 view pixels zooms nothing; a larger one fills the view
  // with the pixels it spans.
  dialog.OnCommand(nullptr, kFit);
  dialog.Layout();
  const QsaRect fitted = dialog.GetPatchArea();
  zoom = dialog.GetZoom();
  const QsaPoint from{int16_t(fitted.top + 20), int16_t(fitted.left + 20)};
  EXPECT_FALSE(dialog.ZoomToBand(from, QsaPoint{int16_t(from.v + 10), int16_t(from.h + 4)}));
  EXPECT_EQ(dialog.GetZoom(), zoom);
  EXPECT_TRUE(dialog.ZoomToBand(from, QsaPoint{int16_t(from.v + 40), int16_t(from.h + 40)}));
  EXPECT_GT(dialog.GetZoom(), 4 * zoom);
  dialog.Layout();
  const QsaRect shown = dialog.GetVisibleRect();
  const QsaPoint pixel = dialog.ViewToImagePoint(from, false);
  EXPECT_LE(shown.left, pixel.h);
  EXPECT_GE(shown.right, pixel.h + int(40 / zoom) - 1);
  dialog.Show();
  Repaint(dialog.GetHWND());
  Showcase();

  // Dragging beyond the view scrolls one step in one direction at a time.
  QsaPoint below{int16_t(dialog.GetPatchArea().bottom + 30), int16_t(dialog.GetPatchArea().left - 30)};
  int32_t row = dialog.GetImageView().scrollRow, column = dialog.GetImageView().scrollColumn;
  ASSERT_EQ(dialog.AutoScroll(&below), kQsaOk);
  EXPECT_GT(dialog.GetImageView().scrollRow, row);
  EXPECT_EQ(dialog.GetImageView().scrollColumn, column);
  EXPECT_EQ(below.v, dialog.GetPatchArea().bottom);
  EXPECT_EQ(below.h, dialog.GetPatchArea().left);

  // The zoom tools show their magnifying glasses over the view only.
  dialog.SetTool(kQsaToolZoomOut);
  EXPECT_EQ(dialog.CursorShapeAt(middle), kQsaCursorZoomOut);
  EXPECT_EQ(dialog.CursorShapeAt(QsaPoint{0, 0}), 0);
  dialog.Close();
}

TEST(ColorViewDialogs, ChartCornersStartInsideFollowTurnsAndAreKept) {
  std::string path = WriteScan();
  QsaPropertyTree* tree = QsaNewPropertyTree();
  const int32_t defaults[8] = {20, 779, 979, 779, 979, 20, 20, 20};
  int32_t placed[8] = {};
  {
    ChartCornerDialog dialog(tree);
    OpenOnScan(dialog, path);
    ExpectCorners(dialog, defaults);
    // The corner tool points towards the nearest corner.
    const QsaPoint lowerLeft = dialog.ImageToView(30, 770, false), upperRight = dialog.ImageToView(970, 30, false);
    EXPECT_EQ(dialog.CursorShapeAt(lowerLeft), kQsaCursorLowerLeft);
    EXPECT_EQ(dialog.CursorShapeAt(upperRight), kQsaCursorUpperRight);
    EXPECT_FALSE(dialog.MoveCorner(0, QsaPoint{779, 990}));  // right of P1
    EXPECT_FALSE(dialog.MoveCorner(3, QsaPoint{790, 20}));   // below P0
    SyntheticScanCorners(kChart, placed);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(dialog.MoveCorner(i, QsaPoint{int16_t(placed[2 * i + 1]), int16_t(placed[2 * i])})) << i;
    ExpectCorners(dialog, placed);
    dialog.Show();
    Repaint(dialog.GetHWND());
    Showcase();
    ASSERT_EQ(dialog.OnCommand(nullptr, kTurn), kQsaOk);
    EXPECT_EQ(dialog.GetCropCorners().rotation, 1);
    int32_t turned[8] = {};
    dialog.GetCorners(turned);
    EXPECT_EQ(turned[6], 800 - 1 - placed[1]);  // P3 is the old P0, turned clockwise
    EXPECT_EQ(turned[7], placed[0]);
    Repaint(dialog.GetHWND());
    Showcase();
    EXPECT_EQ(dialog.OnCommand(nullptr, kOk), kQsaOk);
    EXPECT_EQ(QsaGetIntegerProperty(tree, "Rotation", -1), 1);
  }
  {
    // The unturned scan again: the saved corners come back where they were
    // placed.  Turned, reset and confirmed, the defaults and no turn are kept.
    ChartCornerDialog dialog(tree);
    OpenOnScan(dialog, path);
    ExpectCorners(dialog, placed);
    ASSERT_EQ(dialog.OnCommand(nullptr, kTurn), kQsaOk);
    EXPECT_EQ(dialog.OnCommand(nullptr, kReset), kQsaOk);
    EXPECT_EQ(dialog.GetRotationCount(), 0);
    EXPECT_EQ(dialog.GetColorDocument()->GetWidth(), 1000);
    ExpectCorners(dialog, defaults);
    EXPECT_EQ(dialog.OnCommand(nullptr, kOk), kQsaOk);
    EXPECT_EQ(QsaGetIntegerProperty(tree, "Rotation", -1), 0);
  }
  {
    ChartCornerDialog dialog(tree);
    OpenOnScan(dialog, path);
    ExpectCorners(dialog, defaults);
    ASSERT_TRUE(dialog.MoveCorner(3, QsaPoint{40, 40}));
    EXPECT_EQ(dialog.OnCommand(nullptr, kCancel), kQsaCancelled);  // the tree keeps the saved corners
    EXPECT_EQ(QsaGetIntegerProperty(tree, "P3h", -1), 20);
  }
  QsaDisposePropertyTree(tree, true);
  DeleteFileA(path.c_str());
}

TEST(ColorViewDialogs, TheMagnifierOfACornerAtTheImageEdgeIsWhiteOutside) {
  std::string path = WriteScan();
  ChartCornerDialog dialog(nullptr);
  OpenOnScan(dialog, path);
  dialog.Show();
  Repaint(dialog.GetHWND());
  ASSERT_TRUE(dialog.MoveCorner(3, QsaPoint{0, 0}));
  EXPECT_EQ(dialog.GetCropCorners().active, 3);
  QsaRect d{};
  dialog.GetItemRect(kMagnifier, &d);
  int w = d.right - d.left, h = d.bottom - d.top;
  COLORREF outside = PixelAt(dialog, d.left + w / 5, d.top + h / 5);
  COLORREF inside = PixelAt(dialog, d.left + 4 * w / 5, d.top + 4 * h / 5);
  EXPECT_EQ(outside, RGB(255, 255, 255));
  EXPECT_NEAR(GetRValue(inside), 128, 4);  // the grey surround of the scan
  Showcase();
  dialog.Close();
  DeleteFileA(path.c_str());
}

// Spectral documents: reflectances are seen under the chosen light and
// adapted to D50, so a grey stays grey and a coloured one moves; emission
// spectra are not lit.  The read-out gives Lab.
TEST(ColorViewDialogs, SpectraAreShownUnderTheChosenLight) {
  const double* lightA = nullptr;
  for (const QsaBuiltinIlluminant& light : kQsaBuiltinIlluminants)
    if (std::strstr(light.name, "Illuminant A")) lightA = light.spectrum;
  ASSERT_NE(lightA, nullptr);
  ColorViewDialog reflective;
  reflective.SetColorDocument(new MeasDocument(SpectralSet(false)));
  const QsaRGB grey = ShownColour(reflective, 0), ramp = ShownColour(reflective, 1);
  const double halfGrey[kQsaColorValues] = {76.07, 0, 0};  // Y = 50
  QsaRGB expected{};
  ASSERT_EQ(reflective.ColorToDisplay(kQsaSigLab, halfGrey, &expected), kQsaOk);
  EXPECT_LE(Distance(grey, expected), 1);
  ExpectReadLab(reflective, 0, halfGrey);
  ASSERT_EQ(reflective.SetLightSource(lightA, nullptr), kQsaOk);
  EXPECT_LE(Distance(ShownColour(reflective, 0), grey), 1);
  EXPECT_GT(Distance(ShownColour(reflective, 1), ramp), 3);
  ExpectReadLab(reflective, 0, halfGrey);

  ColorViewDialog emissive;
  emissive.SetColorDocument(new MeasDocument(SpectralSet(true)));
  const QsaRGB unlit = ShownColour(emissive, 1);
  ASSERT_EQ(emissive.SetLightSource(lightA, nullptr), kQsaOk);
  EXPECT_EQ(Distance(ShownColour(emissive, 1), unlit), 0);

  // On the screen: the ramp before and after the light is chosen.
  ColorViewDialog shown;
  shown.SetColorDocument(new MeasDocument(SpectralSet(false)));
  ASSERT_EQ(shown.Create(0, nullptr, 0, 0), kQsaOk);
  SetWindowPos(shown.GetHWND(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  shown.Show();
  Repaint(shown.GetHWND());
  QsaRect patch{};
  ASSERT_EQ(shown.PatchRect(1, &patch), kQsaOk);
  const int x = (patch.left + patch.right) / 2, y = (patch.top + patch.bottom) / 2;
  EXPECT_EQ(PixelAt(shown, x, y), RGB(ramp.red, ramp.green, ramp.blue));
  Showcase();
  ASSERT_EQ(shown.SetLightSource(lightA, nullptr), kQsaOk);
  Repaint(shown.GetHWND());
  const QsaRGB lit = ShownColour(reflective, 1);
  EXPECT_EQ(PixelAt(shown, x, y), RGB(lit.red, lit.green, lit.blue));
  Showcase();
  shown.Close();
}

// Multi-ink documents whose data set carries a colorant list are shown
// through its inks: a solid ink as the ink's own colour, no ink as paper.
TEST(ColorViewDialogs, InkAmountsAreShownThroughTheInkSet) {
  QsaMeasData* set = QsaMeasDataNew(QsaFourCC("3CLR"), 2, 3);
  const double solid[kQsaColorValues] = {100, 0, 0}, none[kQsaColorValues] = {};
  QsaMeasDataSetPatch(set, 0, solid);
  QsaMeasDataSetPatch(set, 1, none);
  QsaMeasDataSetKeyword(set, "QSAMCOPTIONS", "TotalInkLimit = '300'\n");
  QsaMeasDataSetKeyword(set, "QSAMCCHANNEL01", "InkName = 'Orange'\nLabFullToneColor = '60 50 70'\n");
  ColorViewDialog inks;
  inks.SetColorDocument(new MeasDocument(set));
  const double orange[kQsaColorValues] = {60, 50, 70};
  QsaRGB expected{};
  ASSERT_EQ(inks.ColorToDisplay(kQsaSigLab, orange, &expected), kQsaOk);
  EXPECT_LE(Distance(ShownColour(inks, 0), expected), 1);
  const QsaRGB paper = ShownColour(inks, 1);
  EXPECT_GT(std::min({paper.red, paper.green, paper.blue}), 230);
  char text[256] = {};
  ASSERT_EQ(inks.ReadoutText(0, text), kQsaOk);
  EXPECT_NE(std::strstr(text, " 100.0"), nullptr) << text;  // the amounts themselves
}
