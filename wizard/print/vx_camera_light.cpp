#include "wizard/print/vx_camera_light.h"

#include <cctype>
#include <cstring>

#include "colorlib/measure/meas_data.h"
#include "colorlib/measure/meas_text_writer.h"
#include "wizard/print/vx_printer_charts.h"

double VxLampBalance(double first, double second) {
  if (second < first) return 1.5 * (second / first - 1);
  if (second <= 0) return 0;
  return 1.5 * (1 - first / second);
}

namespace {

// The device names Windows keeps in every folder (CON, NUL, COM1 ...),
// with or without an extension.
bool IsDeviceName(const std::string& name) {
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (stem == device) return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) && stem[3] >= '1' &&
         stem[3] <= '9';
}

}  // namespace

bool VxIsPlainFileName(const std::string& name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ' || IsDeviceName(name)) return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::strchr("\\/:<>\"|?*", c)) return false;
  }
  return true;
}

QsaStatus VxSaveLightSource(const std::string& folder, const std::string& name, const double* spectrum) {
  if (!VxIsPlainFileName(name)) return kQsaWriteFailed;
  QsaMeasDataPtr set(QsaMeasDataNew(kQsaSigSpectrum, 1, 1));
  if (!set) return kQsaOutOfMemory;
  QsaMeasDataSetRow(set.get(), 0, spectrum);
  QsaMeasDataSetPatchName(set.get(), 0, name.c_str());
  QsaMeasDataSetKeyword(set.get(), "ILLUMINATION_NAME", "Emission");
  const std::string path = VxProgramFile(folder, name.c_str());
  return QsaMeasDataSaveFile(set.get(), nullptr, path.c_str()) == kQsaOk ? kQsaOk : kQsaWriteFailed;
}
