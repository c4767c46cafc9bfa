#pragma once
// The settings nodes of an ink set as the multicolour engine stores them in
// a profile's parameter tree: the keywords of the measurement files'
// multicolour settings, written into a property tree.
#include <cstddef>

#include "colorlib/separation/colorant_list.h"
#include "framework/core/property_tree.h"

// "ColorDataType"; for n-colour and extended sets "TotalInkLimit" and
// "InkControl"; for those and 'CMYK' the sub-tree "CmykSeparationOptions";
// for n-colour and extended sets the metamerism lights (ink control 3), the
// paper and a "QSAMCCHANNELnn" sub-tree per ink.  The first failure ends it.
QsaStatus QsaWriteColorantListOptions(const TColorantList& list, QsaPropertyTree* tree);
// The sub-trees "MinMetamerismLight01" and "MinMetamerismLight02".
QsaStatus QsaWriteMetamerismLights(const TColorantList& list, QsaPropertyTree* tree, bool compact);
// The sub-tree "QSAMCCHANNELnn" (nn = channel index + 1) of one colorant;
// the status of its ink part.
QsaStatus QsaWriteColorantOptions(const TColorant& colorant, QsaPropertyTree* tree);
// "GradationSamplingPointsCount", then the sub-trees
// "GradationSamplingPoints" and "GradationInkCoverages" with the items
// "0", "1", ... ("%.18g" texts); stops at the first failure.
QsaStatus QsaWriteGradationOptions(const ColorantGradation& gradation, QsaPropertyTree* tree);
// The ink's name, its encoding and its brightener flag (a set flag, the
// default, only with forceBrightener), with writeSamples its two spectra,
// then its paper part.  compact writes the spectra in the short number
// form.
QsaStatus QsaWriteInkOptions(const spectralInk& ink, QsaPropertyTree* tree, bool writeName, bool writeSamples,
                             bool compact, bool forceBrightener);
// "PaperName", "PaperNameEncoding", "Paper" and "PaperUV" (spectra only
// when known).
QsaStatus QsaWritePaperOptions(const spectralPaper& paper, QsaPropertyTree* tree, bool compact);
// key := "WinAnsi" when text has a byte of 127 or more; otherwise an older
// key is removed.
QsaStatus QsaWriteNameEncoding(QsaPropertyTree* tree, const char* key, const char* text);
// The space's channel values, each printed "%<width>lg" without blanks,
// joined by one blank, cut to size - 1 characters.  Null values or output
// write nothing.
void QsaFormatValues(const double* values, icColorSpaceSignature space, char* out, size_t size, int width);
