/*
 * Turns two lamp readings into a signed balance, within -1.5 to 1.5 for non-negative values, and
 * stores a spectrum as a one-patch measurement file, refusing a bad name before anything is
 * allocated.
 */
#include "wizard/print/vx_camera_light.h"

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"
#include "framework/platform/text_utils.h"
#include "wizard/print/vx_printer_charts.h"

double VxLampBalance(double first, double second) {
  // Readings of 6000 and 5000 give 1.5 * (5000 / 6000 - 1) = -0.25; swapped, they give 0.25.
  if (second < first) return 1.5 * (second / first - 1);
  // Here second is not below first, so this keeps two zeros out of the division.
  if (second <= 0) return 0;
  return 1.5 * (1 - first / second);
}

QsaStatus VxSaveLightSource(const std::string& folder, const std::string& name, const double* spectrum) {
  if (!QsaIsPlainFileName(name.c_str())) return kQsaWriteFailed;
  QsaMeasDataPtr set(QsaMeasDataNew(kQsaSigSpectrum, 1, 1));
  if (!set) return kQsaOutOfMemory;
  QsaMeasDataSetRow(set.get(), 0, spectrum);
  QsaMeasDataSetPatchName(set.get(), 0, name.c_str());
  QsaMeasDataSetKeyword(set.get(), "ILLUMINATION_NAME", "Emission");
  const std::string path = VxProgramFile(folder, name.c_str());
  return QsaMeasDataSaveFile(set.get(), nullptr, path.c_str()) == kQsaOk ? kQsaOk : kQsaWriteFailed;
}
