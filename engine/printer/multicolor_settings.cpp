/*
 * Copies the settings of a colorant list into a property tree, from the list down to the inks,
 * their papers and their gradation curves. QsaWriteColorantListOptions is the top of the path: it
 * writes the list-wide values, then hands the tree to the writers for lights, paper and single
 * colorants, which open their own sub-trees. RGB, CMY and CMYK lists stop early, as they carry no
 * ink descriptions. The steps pass a status along, and a failed one makes the steps guarded by it
 * fall through.
 */
#include "engine/printer/multicolor_settings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/api/profile_assembly.h"
#include "engine/printer/printer_options.h"

namespace {

// A space outside these three counts as an ink set in QsaWriteColorantListOptions and gets the
// full description.
bool IsDeviceSpace(icColorSpaceSignature space) {
  return space == kQsaSigRGB || space == kQsaSigCMY || space == kQsaSigCMYK;
}

// Items "0", "1", ... of a sub-tree, each value as a "%.18g" text.
QsaStatus WriteNumberedItems(QsaPropertyTree* tree, const char* name, const double* values, int count) {
  QsaPropertyTree* node = QsaGetOrAddSubTree(tree, name);
  if (!node) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (int i = 0; i < count && status == kQsaOk; ++i) {
    char key[16], text[40];
    std::snprintf(key, sizeof key, "%d", i);
    // Seventeen significant digits are enough to restore a double exactly, so 18 lose nothing.
    std::snprintf(text, sizeof text, "%.18g", values[i]);
    status = QsaSetStringProperty(node, key, text);
  }
  return status;
}

// An unknown spectrum is no error: with a null pointer nothing is written and the status is
// kQsaOk.
QsaStatus WriteSpectrum(QsaPropertyTree* tree, const char* key, const double* spectrum, bool compact) {
  return spectrum ? QsaWriteDoubleArrayProperty(tree, key, spectrum, kQsaSpectrumBands, compact) : QsaStatus(kQsaOk);
}

QsaStatus WriteColorantLimits(const TColorant& colorant, QsaPropertyTree* node) {
  const TColorantList* list = colorant.Owner();
  QsaStatus status = kQsaOk;
  // The priority is stored for ink control 2, and also for a colorant that belongs to no list, as
  // its ink control is then unknown.
  if (!list || list->GetInkControl() == 2) status = QsaSetDoubleProperty(node, "InkPriority", colorant.InkPriority());
  // Without a limit of its own the colorant gets no key, which keeps that case apart from a limit
  // of 100. A stored 120 is written as 100.
  if (status == kQsaOk && colorant.HasIndividualInkLimit())
    status = QsaSetDoubleProperty(node, "IndividualInkLimit", std::clamp(colorant.IndividualInkLimit(), 0.0, 100.0));
  return status;
}

}  // namespace

QsaStatus QsaWriteNameEncoding(QsaPropertyTree* tree, const char* key, const char* text) {
  // The cast matters where char is signed: the byte 0xE4 would otherwise read as -28 and never
  // reach 127. A null text behaves like an empty one.
  for (const char* c = text; c && *c; ++c)
    if (static_cast<unsigned char>(*c) >= 127) return QsaSetStringProperty(tree, key, "WinAnsi");
  return QsaHasProperty(tree, key) ? QsaRemoveProperty(tree, key) : QsaStatus(kQsaOk);
}

void QsaFormatValues(const double* values, icColorSpaceSignature space, char* out, size_t size, int width) {
  if (!values || !out || size == 0) return;
  char format[16];
  // The doubled percent sign leaves one in the result, so width 4 builds the format %4lg.
  std::snprintf(format, sizeof format, "%%%dlg", width);
  std::string text;
  for (int i = 0; i < QsaColorSpaceChannels(space); ++i) {
    char piece[64];
    std::snprintf(piece, sizeof piece, format, values[i]);
    std::string value(piece);
    // The padding is taken out because a blank separates the values: 50, 0 and -3 at width 4
    // become "50 0 -3".
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    if (i > 0) text += ' ';
    text += value;
  }
  std::snprintf(out, size, "%s", text.c_str());
}

QsaStatus QsaWritePaperOptions(const spectralPaper& paper, QsaPropertyTree* tree, bool compact) {
  QsaStatus status = kQsaOk;
  if (paper.PaperName()[0]) status = QsaSetStringProperty(tree, "PaperName", paper.PaperName());
  // Runs for an empty name too, so that an encoding key from an earlier name is removed.
  if (status == kQsaOk) status = QsaWriteNameEncoding(tree, "PaperNameEncoding", paper.PaperName());
  if (status == kQsaOk) status = WriteSpectrum(tree, "Paper", paper.PaperSpectrum(), compact);
  if (status == kQsaOk) status = WriteSpectrum(tree, "PaperUV", paper.PaperUVSpectrum(), compact);
  return status;
}

QsaStatus QsaWriteInkOptions(const spectralInk& ink, QsaPropertyTree* tree, bool writeName, bool writeSamples,
                             bool compact, bool forceBrightener) {
  QsaStatus status = kQsaOk;
  if (ink.InkName()[0] && writeName) status = QsaSetStringProperty(tree, "InkName", ink.InkName());
  if (status == kQsaOk) {
    status = QsaWriteNameEncoding(tree, "InkNameEncoding", ink.InkName());
    // A missing key therefore means that the flag is set; a cleared flag is always spelled out.
    if (status == kQsaOk && (!ink.Brightener() || forceBrightener))
      status = QsaSetBoolProperty(tree, "BrightenerMightBePresent", ink.Brightener() != 0);
  }
  if (writeSamples && status == kQsaOk) status = WriteSpectrum(tree, "InkSample", ink.InkSpectrum(), compact);
  if (writeSamples && status == kQsaOk) status = WriteSpectrum(tree, "InkUVSample", ink.InkUVSpectrum(), compact);
  // An ink is also a paper, so its paper part goes into the same node. Its spectra take the long
  // number form whatever compact says.
  QsaWritePaperOptions(ink, tree, false);
  return status;
}

QsaStatus QsaWriteGradationOptions(const ColorantGradation& gradation, QsaPropertyTree* tree) {
  // The clamp keeps the reads inside the two arrays, and the one count serves both, so that item i
  // of the points belongs to item i of the coverages.
  const int count = std::clamp<int>(gradation.GetCount(), 0, kQsaGradationMaxPoints);
  QsaStatus status = QsaSetDoubleProperty(tree, "GradationSamplingPointsCount", count);
  if (status == kQsaOk)
    status = WriteNumberedItems(tree, "GradationSamplingPoints", gradation.samplingPoints, count);
  if (status == kQsaOk) status = WriteNumberedItems(tree, "GradationInkCoverages", gradation.inkCoverages, count);
  return status;
}

QsaStatus QsaWriteColorantOptions(const TColorant& colorant, QsaPropertyTree* tree) {
  char name[32];
  // The number has at least two digits and starts at 1: channel index 0 gives QSAMCCHANNEL01.
  std::snprintf(name, sizeof name, "QSAMCCHANNEL%.2d", colorant.ChannelIndex() + 1);
  QsaPropertyTree* node = QsaGetOrAddSubTree(tree, name);
  if (!node) return kQsaOutOfMemory;
  QsaStatus status = QsaSetBoolProperty(node, "IsEnabled", colorant.IsActive());
  if (status == kQsaOk) status = QsaSetIntegerProperty(node, "ColorantOrderPosition", colorant.Position());
  // Without a spectrum the full-tone Lab colour is what describes the ink's colour.
  if (status == kQsaOk && !colorant.HasInkSpectrum()) {
    double lab[10];
    char text[5000];
    colorant.GetLab(lab, 0);
    QsaFormatValues(lab, kQsaSigLab, text, sizeof text, 4);
    status = QsaSetStringProperty(node, "LabFullToneColor", text);
  }
  if (status == kQsaOk) status = WriteColorantLimits(colorant, node);
  if (status == kQsaOk) status = QsaWriteGradationOptions(colorant.GetGradation(), node);
  const TColorantList* list = colorant.Owner();
  // In RGB and CMYK lists the name is left out; a colorant without a list keeps it.
  const bool writeName = !list || (list->GetColorSpace() != kQsaSigRGB && list->GetColorSpace() != kQsaSigCMYK);
  if (status == kQsaOk) status = QsaWriteInkOptions(colorant, node, writeName, true, true, false);
  return status;
}

QsaStatus QsaWriteMetamerismLights(const TColorantList& list, QsaPropertyTree* tree, bool compact) {
  QsaStatus status = kQsaOk;
  // The node names count from 1 while Light counts from 0.
  for (int k = 1; k <= 2 && status == kQsaOk; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "MinMetamerismLight%.2d", k);
    QsaPropertyTree* node = QsaGetOrAddSubTree(tree, name);
    status = node ? QsaWriteInkOptions(list.Light(k - 1), node, true, true, compact, false) : QsaStatus(kQsaOutOfMemory);
  }
  return status;
}

QsaStatus QsaWriteColorantListOptions(const TColorantList& list, QsaPropertyTree* tree) {
  const icColorSpaceSignature space = list.GetColorSpace();
  const bool inkSet = !IsDeviceSpace(space);
  char code[8];
  QsaStatus status = QsaSetStringProperty(tree, "ColorDataType", QsaSignatureToString(space, code));
  if (status == kQsaOk && inkSet) status = QsaSetDoubleProperty(tree, "TotalInkLimit", list.GetTotalInkLimit());
  if (status == kQsaOk && inkSet) status = QsaSetIntegerProperty(tree, "InkControl", list.GetInkControl());
  if (status == kQsaOk && (inkSet || space == kQsaSigCMYK)) {
    QsaPropertyTree* node = QsaGetOrAddSubTree(tree, "CmykSeparationOptions");
    // A missing node turns into a status here, which keeps the next line from using the null
    // pointer.
    status = node ? QsaSetBoolProperty(node, "UseCMYKSep", list.UsesCMYKSeparation() != 0) : QsaStatus(kQsaOutOfMemory);
    if (status == kQsaOk) status = QsaWriteSeparationParams(list.Separation(), node);
  }
  // RGB, CMY and CMYK lists are complete at this point.
  if (status != kQsaOk || !inkSet) return status;
  if (list.GetInkControl() == 3) status = QsaWriteMetamerismLights(list, tree, false);
  if (status == kQsaOk) status = QsaWritePaperOptions(list.Paper(), tree, false);
  for (int16_t i = 0; i < list.GetInkCount() && status == kQsaOk; ++i)
    status = QsaWriteColorantOptions(list.Colorant(i), tree);
  return status;
}
