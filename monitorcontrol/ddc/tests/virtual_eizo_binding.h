/*
 * Constructing the object registers its device and then binds the entry points, and destroying it
 * undoes both in reverse order. The destructor binds null rather than what was bound before, so
 * two of these must not overlap.
 */
#pragma once
// For one scope, the stand-in USB device of a virtual monitor bound as the
// eizmon library.
#include "monitorcontrol/ddc/eizmon_library.h"
#include "outside/virtualmonitor/virtual_eizo_device.h"

struct VirtualEizoBinding {
  explicit VirtualEizoBinding(VirtualMonitor* monitor) : device(monitor) {
    SetActiveVirtualEizoDevice(&device);
    const EizmonEntryPoints entryPoints{VirtualCreateEizoMonitor, VirtualEnumEizoMonitors, VirtualGetFixData,
                                        VirtualGetDataFromMonitor, VirtualSetDataToMonitor,
                                        VirtualGetArrayDataFromMonitor, VirtualSetArrayDataToMonitor};
    BindEizmonEntryPoints(&entryPoints);
  }
  ~VirtualEizoBinding() {
    BindEizmonEntryPoints(nullptr);
    SetActiveVirtualEizoDevice(nullptr);
  }
  // A copy's destructor would unbind the library while the first object is still in use.
  VirtualEizoBinding(const VirtualEizoBinding&) = delete;
  VirtualEizoBinding& operator=(const VirtualEizoBinding&) = delete;

  VirtualEizoDevice device;
};
