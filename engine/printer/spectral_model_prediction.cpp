// Predictions of the spectral printer model and the conversions between
// data sets, matrices and active-ink vectors.
#include <algorithm>
#include <vector>

#include "colorlib/spaces/spectral.h"
#include "engine/printer/spectral_printer_model.h"

// Fits and loads the predictor only when something has cleared prepared. The size of work is
// checked on each call because RemapActiveInks changes activeCount and sets prepared without
// touching work.
QsaStatus SpectralPrinterModel::EnsurePrepared() {
  QsaStatus status = kQsaOk;
  if (!prepared) {
    status = Fit();
    if (status == kQsaOk) {
      SetUpPredictor();
      prepared = true;
    }
  }
  if (work.Size() != activeCount && work.Resize(activeCount) != kQsaOk) return kQsaOutOfMemory;
  return status;
}

// Goes straight to the predictor: nothing is prepared and no inks are picked out here, so the
// model must already be prepared and device must hold the active inks only, in channel order.
QsaStatus SpectralPrinterModel::Predict(const qsaVectorG<double>& device, qsaVectorG<double>& out) {
  predictor.Predict(out, device);
  return kQsaOk;
}

QsaStatus SpectralPrinterModel::PredictRows(const qsaMatrixCtG<double>& device, qsaMatrixG<double>& out) {
  const QsaStatus status = EnsurePrepared();
  if (status != kQsaOk) return status;
  // Every row must carry at least the active inks: a shorter one would be
  // predicted from the values of an earlier row.
  if (device.Cols() < activeCount) return kQsaNoConversion;
  if (out.Resize(device.Rows(), bandCount) != kQsaOk) return kQsaOutOfMemory;
  qsaVectorG<double> row(device.Cols()), spectrum(bandCount);
  for (int r = 0; r < device.Rows(); ++r) {
    for (int c = 0; c < device.Cols(); ++c) row[c] = device(r, c);
    // A row of exactly activeCount values is taken as active inks already; from a longer one, read
    // as a row of all inks, the active ones are picked.
    const QsaStatus converted = ToActiveInks(row, work);
    if (converted != kQsaOk) return converted;
    predictor.Predict(spectrum, work);
    for (int b = 0; b < bandCount && b < spectrum.Size(); ++b) out(r, b) = spectrum[b];
  }
  return kQsaOk;
}

QsaStatus SpectralPrinterModel::PredictLabRows(const qsaMatrixCtG<double>& device, qsaMatrixG<double>& out) {
  qsaMatrixG<double> spectra;
  QsaStatus status = PredictRows(device, spectra);
  if (status != kQsaOk) return status;
  if (out.Resize(device.Rows(), 3) != kQsaOk) return kQsaOutOfMemory;
  // The loop condition ends the conversion at the first row that fails and keeps its status.
  for (int r = 0; r < device.Rows() && status == kQsaOk; ++r) {
    double lab[10] = {};
    status = QsaSpectrumToColor(spectra.Data() + static_cast<int64_t>(r) * spectra.Cols(), nullptr, nullptr,
                                kQsaSigLab, lab);
    for (int k = 0; k < 3; ++k) out(r, k) = lab[k];
  }
  return status;
}

// With no ink above 0 the predictor adds no layer, which leaves the paper. Without an adaptation
// this takes the same path as any Lab row; with one, the spectrum becomes adapted XYZ first and
// then Lab. lab is written only on success.
QsaStatus SpectralPrinterModel::PredictPaperLab(double* lab, ChromaticAdaptation* adaptation) {
  // At least one column keeps the row from being empty when no ink is active.
  const qsaMatrixG<double> zeros(1, std::max(activeCount, 1));
  if (!adaptation) {
    qsaMatrixG<double> out;
    const QsaStatus status = PredictLabRows(zeros, out);
    if (status == kQsaOk) std::copy(out.Data(), out.Data() + 3, lab);
    return status;
  }
  qsaMatrixG<double> spectrum;
  QsaStatus status = PredictRows(zeros, spectrum);
  double xyz[kQsaColorValues] = {};
  if (status == kQsaOk) status = adaptation->AdaptSpectrum(spectrum.Data(), xyz);
  QsaColorRec rec;
  if (status == kQsaOk) status = QsaColorConvert(kQsaSigXYZ, xyz, kQsaSigLab, &rec);
  if (status == kQsaOk) std::copy(rec.value, rec.value + 3, lab);
  return status;
}

QsaStatus SpectralPrinterModel::LoadDeviceRows(const QsaMeasData* ds, qsaMatrixG<double>& out,
                                               icColorSpaceSignature* space, icColorSpaceSignature expected) {
  // Cleared before the checks, so even a refused set leaves the model unprepared.
  prepared = samplesChecked = false;
  if (!ds) return kQsaBadArgument;
  const icColorSpaceSignature own = QsaMeasDataGetColorSpace(ds);
  // Reported before the comparison, so a caller can read the set's own colour space after
  // kQsaNoConversion. An expected value of 0 accepts any space.
  if (space) *space = own;
  if (expected != 0 && expected != own) return kQsaNoConversion;
  const int rows = QsaMeasDataGetCount(ds);
  const int cols = ds->channels;
  if (out.Resize(rows, cols) != kQsaOk) return kQsaOutOfMemory;
  QsaStatus status = kQsaOk;
  for (int r = 0; r < rows && status == kQsaOk; ++r) {
    status = QsaMeasDataGetRow(ds, r, out.Data() + static_cast<int64_t>(r) * cols);
  }
  return status;
}

// The caller owns *out, also when a row could not be stored and an error is returned.
QsaStatus SpectralPrinterModel::MakeDataSet(QsaMeasData** out, const qsaMatrixCtG<double>& matrix,
                                            icColorSpaceSignature space, int rowLength) {
  if (!out) return kQsaBadArgument;
  *out = QsaMeasDataNew(space, matrix.Rows(), rowLength);
  if (!*out) return kQsaOutOfMemory;
  // Wide enough for both the set and the matrix: a matrix of 3 columns in a set of 4 channels
  // leaves the fourth value 0.
  std::vector<double> row(std::max<int>((*out)->channels, matrix.Cols()), 0.0);
  for (int r = 0; r < matrix.Rows(); ++r) {
    std::copy(matrix.Data() + static_cast<int64_t>(r) * matrix.Cols(),
              matrix.Data() + static_cast<int64_t>(r + 1) * matrix.Cols(), row.begin());
    const QsaStatus status = QsaMeasDataSetRow(*out, r, row.data());
    if (status != kQsaOk) return status;  // the first failure, not a sum of codes
  }
  return kQsaOk;
}
