#pragma once
// Where the per-screen records of the display wizards live: the user
// settings "KesaCalibration" / "MoniCalibration", one sub-tree (key)
// "MonitorID<n>" per screen.  The monitor wizard writes them, the reminder
// reads them.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/property_tree.h"

// An owned property tree, disposed with its sub-trees.
struct VxPropertyTreeDisposer {
  void operator()(QsaPropertyTree* tree) const { QsaDisposePropertyTree(tree, true); }
};
using VxPropertyTreePtr = std::unique_ptr<QsaPropertyTree, VxPropertyTreeDisposer>;

// "MonitorID<n>".
std::string VxMonitorRecordName(uint32_t monitorId);
// Reads the records of all screens into the tree; the reading's status.
QsaStatus VxReadMonitorRecords(QsaPropertyTree* records);
// Replaces the record of that one screen; the records of the other screens
// stay as they are.
QsaStatus VxWriteMonitorRecord(const QsaPropertyTree* record, uint32_t monitorId);
