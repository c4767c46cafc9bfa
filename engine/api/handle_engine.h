#pragma once
// The multicolour engine of a handle: created on first use and then owned
// by the handle, or installed by the caller (and then the caller's).
#include "engine/api/tsm_handle.h"
#include "engine/printer/gop_engine.h"

// The handle's engine; with create a new one (both ink sets loaded from a
// default ink set) when it has none.  Null without handle or memory.
GopEngine* TsmEngineOf(TsmHandle* handle, bool create);
// Installs engine (null removes it); an engine the handle made is freed.
void TsmInstallEngine(TsmHandle* handle, GopEngine* engine, int32_t gopMode);
// Frees an engine the handle made; called when the handle is closed.
void TsmFreeEngine(TsmHandle* handle);
// Copies the handle's separation (when it has one) into both ink sets of
// its engine (when it has one).
void TsmShareSeparation(TsmHandle* handle);
// The engine when the calculation uses it: present and GopMode non-zero.
GopEngine* TsmActiveEngine(const TsmHandle* handle);
