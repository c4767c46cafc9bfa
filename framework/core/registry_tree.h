#pragma once
// Property trees in the Windows registry: string items become string
// values, truth values and integers 32-bit number values, sub-trees
// subkeys.  Program settings live under "Software\Kesa\" + program name
// (+ "\" + sub key) in HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
#include <windows.h>

#include "framework/core/property_tree.h"

// Create the key when missing and read it into the tree; the negative
// system error when the key cannot be created or opened, else 0.
QsaStatus QsaReadUserSettings(QsaPropertyTree* tree, const char* programName, const char* subKey);
QsaStatus QsaReadMachineSettings(QsaPropertyTree* tree, const char* programName, const char* subKey);
// Replace the whole key (values and subkeys) by the tree; the negative
// system error when the key cannot be created, else 0.
QsaStatus QsaWriteUserSettings(const QsaPropertyTree* tree, const char* programName, const char* subKey);
QsaStatus QsaWriteMachineSettings(const QsaPropertyTree* tree, const char* programName, const char* subKey);

// Values, then subkeys, of key\subKey (or of key itself when subKey is
// null) into the tree; items of the same name are replaced.
QsaStatus QsaReadRegistryTree(QsaPropertyTree* tree, HKEY key, const char* subKey);
// Deletes the subkeys of key\subKey, then writes every item in order;
// 20001 for an item that has no registry form.
QsaStatus QsaWriteRegistryTree(const QsaPropertyTree* tree, HKEY key, const char* subKey);
// With a sub key: deletes it with all its subkeys.  Without: deletes all
// subkeys of key, keeping the key and its values.
QsaStatus QsaDeleteRegistryKey(HKEY key, const char* subKey);
