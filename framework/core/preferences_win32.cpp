/*
 * Sends preference trees to the registry helpers: the machine flag picks machine settings under
 * one fixed sub-key, otherwise user settings without a sub-key. Reading and writing make the same
 * choice, so they must change together.
 */
#include "framework/core/main_object.h"
#include "framework/core/registry_tree.h"

namespace {
constexpr const char* kMachineSubKey = "MchPrefs";
}

QsaStatus QsaReadPreferenceTree(QsaPropertyTree* tree, const char* programName, bool machine) {
  return machine ? QsaReadMachineSettings(tree, programName, kMachineSubKey)
                 : QsaReadUserSettings(tree, programName, nullptr);
}

QsaStatus QsaWritePreferenceTree(const QsaPropertyTree* tree, const char* programName, bool machine) {
  return machine ? QsaWriteMachineSettings(tree, programName, kMachineSubKey)
                 : QsaWriteUserSettings(tree, programName, nullptr);
}

std::string QsaUserPreferencePlace(const char* programName) {
  return std::string("HKEY_CURRENT_USER\\Software\\Kesa\\") + (programName ? programName : "");
}
