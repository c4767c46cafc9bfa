#pragma once
// Hands the engine's pixel conversions to the pixmap code, which sits
// below the engine.  Programs call this once at start-up.
void QsaICCInstallPixmapServices();
