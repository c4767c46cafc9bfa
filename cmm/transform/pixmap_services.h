#pragma once
// Hands the engine's pixel conversions, colour worlds and transforms to
// the pixmap code and the colour views, which sit below the engine.
// Programs call this once at start-up.
void QsaICCInstallPixmapServices();
