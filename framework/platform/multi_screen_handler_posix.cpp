#include "framework/platform/multi_screen_handler.h"

// Without the system's monitor enumeration the list stays empty.
TMultiScreenHandler::TMultiScreenHandler() = default;
