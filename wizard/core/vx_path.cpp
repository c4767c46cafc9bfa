#include "wizard/core/vx_path.h"

QsaStatus TVxPath::SetToScreensFolder() {
  QsaStatus status = SetToProgramFolder();
  return status != kQsaOk ? status : Append("Screens");
}
