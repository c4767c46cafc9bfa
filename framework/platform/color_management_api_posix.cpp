#include "framework/platform/color_management_api.h"

// The native tree has neither library.
QsaStatus QsaLoadColorManagementApi() { return kQsaNotImplemented; }
