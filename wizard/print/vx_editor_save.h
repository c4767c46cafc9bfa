#pragma once
// Saving the edited profile from the editor's done page: the name field's
// forbidden characters, the proposed file name, the save note in the
// profile's 'Pmtr' tag, the write through a temporary file, and the set of
// adjustments as a settings file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "colorlib/icc/profile.h"

struct QsaPropertyTree;
class TVxEditorWizardData;

// The name with ".ICC" appended unless it ends with ".ICC" or ".ICM" (any case).
std::string VxProposedProfileFileName(const std::string& name);
// The save note with the date text: a 'Pmtr' that does not parse as a
// settings tree gets the line "\r\n<date>\tSaved"; otherwise the settings
// (none without the tag) get "LastSave" = date.  21002 without memory.
QsaStatus VxAddSaveNote(QsaProfileRec* profile, const char* date);
// Today's date in the user's short date format.
std::string VxTodayText();
// Writes "EditedProfileRef" with the save note, the name as its
// description and its stamp renewed when it still matches (else removed)
// to a new temporary file (its path into *temporary): 20003
// for a null location, 3005 without a temporary path, 2001 without an
// edited profile.
QsaStatus VxSaveToTemporaryFile(QsaProfileLocation* temporary, TVxEditorWizardData* data, const char* name);
// The temporary file moved onto the destination; the data's saved flag
// set on success.  Nothing of the destination changes on a failure.
QsaStatus VxSaveEditedProfile(TVxEditorWizardData* data, const char* name, const char* destination);
// The seven adjustments as integer items (caller disposes); null without memory.
QsaPropertyTree* VxVariationSetTree(const int16_t* variations);
// The seven values from the tree's integer items (missing ones 0).
void VxReadVariationSet(const QsaPropertyTree* tree, int16_t* variations);
// The folder below the program folder where the sets of adjustments are kept.
std::string VxVariationSetFolder();
