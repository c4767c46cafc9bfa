#pragma once
// The application's main object with its preferences loaded, for the
// tests that read or change them.
#include "framework/core/main_object.h"
#include "framework/core/property_tree.h"

struct LoadedMainObject {
  LoadedMainObject() { main.LoadPreferences(); }
  QsaPropertyTree* Preferences() const { return main.GetPreferences(); }
  TMainObj main;
};
