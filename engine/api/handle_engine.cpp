/*
 * Manages which multicolour engine a handle holds and who must free it. ownsEngine is set only
 * when TsmEngineOf makes the engine, and TsmFreeEngine deletes only under that flag, so an
 * installed engine outlives the handle's use of it.
 */
#include "engine/api/handle_engine.h"

#include <new>

GopEngine* TsmEngineOf(TsmHandle* handle, bool create) {
  if (!handle) return nullptr;
  if (handle->multicolorEngine || !create) return handle->multicolorEngine;
  auto* engine = new (std::nothrow) GopEngine;
  if (!engine) return nullptr;
  const TColorantList defaults;
  // Runs from the inside out: the replacement inks take the defaults, then the characterised inks
  // take that result.
  engine->characterisedInks.AssignFrom(engine->replacementInks.AssignFrom(defaults));
  handle->multicolorEngine = engine;
  handle->ownsEngine = 1;
  return engine;
}

void TsmFreeEngine(TsmHandle* handle) {
  if (!handle) return;
  if (handle->ownsEngine) {
    delete handle->multicolorEngine;
    handle->multicolorEngine = nullptr;
  }
  handle->ownsEngine = 0;
}

void TsmInstallEngine(TsmHandle* handle, GopEngine* engine, int32_t gopMode) {
  if (!handle) return;
  // Installing the engine already held must not free it; its ownership flag then stays as it was
  // and only the mode changes.
  if (engine != handle->multicolorEngine) TsmFreeEngine(handle);
  handle->multicolorEngine = engine;
  handle->gopMode = gopMode;
}

void TsmShareSeparation(TsmHandle* handle) {
  GopEngine* engine = TsmEngineOf(handle, false);
  if (!engine || !handle->separation) return;
  engine->characterisedInks.SetSeparation(handle->separation);
  engine->replacementInks.SetSeparation(handle->separation);
}

GopEngine* TsmActiveEngine(const TsmHandle* handle) {
  return handle && handle->gopMode ? handle->multicolorEngine : nullptr;
}
