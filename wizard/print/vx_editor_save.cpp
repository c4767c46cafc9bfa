/*
 * Saves the edited profile and converts sets of adjustments to and from property trees. A save
 * runs as a chain in which each step is taken only while the status is still good: note, tags,
 * location, description, stamp, and last the move to the destination. The steps work on the record
 * the wizard data holds, not on a copy, so the note and the new description stay in it after the
 * call.
 */
#include "wizard/print/vx_editor_save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "framework/core/platform_services.h"
#include "framework/core/property_tree.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"
#include "wizard/core/vx_profile_stamp.h"
#include "wizard/print/vx_editor_profile_facts.h"
#include "wizard/print/vx_editor_wizard_data.h"
#include "wizard/print/vx_printer_charts.h"

namespace {

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  // The casts to uint8_t matter for accented letters: toupper is undefined for the negative values
  // a signed char can hold.
  return std::equal(text.end() - n, text.end(), tail,
                    [](char a, char b) { return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b)); });
}

// The raw text of the tag: the bytes after the type and reserved words up
// to its last byte, which becomes the terminator.
QsaStatus TagText(QsaProfileRec* profile, std::string* text) {
  const uint32_t size = QsaICCGetTagSize(profile, kVxParametersTag);
  text->clear();
  // A tag of 8 bytes or fewer has no text. Returning here also keeps the subtraction below from
  // wrapping; with 9 bytes it gives 0 characters.
  if (size <= 8) return kQsaOk;
  std::vector<char> bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return kQsaOutOfMemory;
  }
  uint32_t read = size;
  const QsaStatus status = QsaICCReadTag(profile, kVxParametersTag, &read, bytes.data());
  if (status) return status;
  // For a tag of 20 bytes read in full this takes min(20, 19) - 8 = 11 characters. The next line
  // cuts the text at the first null inside it, so that a line appended later does not land behind
  // a terminator.
  text->assign(bytes.data() + 8, std::min(read, size - 1) - 8);
  text->resize(std::strlen(text->c_str()));
  return kQsaOk;
}

QsaStatus AppendSavedLine(QsaProfileRec* profile, const char* date) {
  std::string text;
  QsaStatus status = TagText(profile, &text);
  if (status) return status;
  text += "\r\n";
  text += date;
  text += "\tSaved";
  return QsaICCSetTextTag(profile, kVxParametersTag, text.c_str());
}

}  // namespace

std::string VxProposedProfileFileName(const std::string& name) {
  // The buffer is four characters short of a full path so that ".ICC" can still be added. The
  // ending is tested after the name was converted: "proof.icm" stays as it is, "proof.tif" becomes
  // "proof.tif.ICC".
  char safe[kQsaPathSize - 4];
  QsaSafeFileName(name.c_str(), safe, sizeof safe);
  if (EndsWithNoCase(safe, ".ICC") || EndsWithNoCase(safe, ".ICM")) return safe;
  return std::string(safe) + ".ICC";
}

QsaStatus VxAddSaveNote(QsaProfileRec* profile, const char* date) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return kQsaOutOfMemory;
  int found = 0;
  QsaICCFindTag(profile, kVxParametersTag, &found);
  QsaStatus status = kQsaOk;
  // Parsing also fills the tree, and the other branch writes that same tree back, so existing
  // settings survive beside "LastSave". Text that does not parse is only added to, since writing
  // the tree would replace it.
  if (found && QsaICCGetSettingsFromTextTag(tree, profile, kVxParametersTag) != kQsaOk) {
    status = AppendSavedLine(profile, date);
  } else {
    status = QsaSetStringProperty(tree, "LastSave", date);
    if (!status) status = QsaICCSetTextTagFromSettings(tree, profile, kVxParametersTag);
  }
  QsaDisposePropertyTree(tree, true);
  return status;
}

std::string VxTodayText() {
  QsaDateTime now{};
  QsaGetCurrentDateTime(&now);
  char text[128] = {};
  QsaFormatDate(&now, text);
  return text;
}

QsaStatus VxSaveToTemporaryFile(QsaProfileLocation* temporary, TVxEditorWizardData* data, const char* name) {
  if (!temporary) return kQsaBadArgument;
  *temporary = QsaProfileLocation{};
  if (QsaMakeTempFilePath(temporary->path)) return kQsaSizeFailed;
  QsaProfileRec* profile = data->EditedProfile();
  if (!profile) return kQsaNullRecord;
  QsaStatus status = VxAddSaveNote(profile, VxTodayText().c_str());
  // The tags are brought into memory while the record still names its source file; from the next
  // step on it names the temporary one.
  if (!status) status = QsaICCLoadAllTags(profile);
  if (!status) status = QsaICCSetLocation(profile, temporary);
  if (!status) status = QsaICCSetDescription(profile, name);
  // A stamp that still matches the content is renewed; any other goes.
  int32_t kind = kQsaStampNone;
  if (!status && QsaCheckProfileStamp(profile, &kind) != kQsaOk) kind = kQsaStampNone;
  if (!status) status = QsaWriteAndSaveProfileStamp(profile, kind);
  return status;
}

QsaStatus VxSaveEditedProfile(TVxEditorWizardData* data, const char* name, const char* destination) {
  QsaProfileLocation temporary{};
  QsaStatus status = VxSaveToTemporaryFile(&temporary, data, name);
  if (!status) status = QsaMoveFile(temporary.path, destination);
  // An empty path means that no temporary file was named, so there is nothing to remove. The edits
  // count as saved only once the move has succeeded.
  if (status && temporary.path[0]) std::remove(temporary.path);
  if (!status) data->NoteEditsSaved();
  return status;
}

QsaPropertyTree* VxVariationSetTree(const int16_t* variations) {
  QsaPropertyTree* tree = QsaNewPropertyTree();
  for (int i = 0; tree && i < kVxVariationCount; ++i)
    if (QsaSetIntegerProperty(tree, kVxVariationNames[i], variations[i])) {
      // A tree that lacks an item is never handed out, because reading it back would turn the
      // missing adjustment into 0 unnoticed.
      QsaDisposePropertyTree(tree, true);
      return nullptr;
    }
  return tree;
}

void VxReadVariationSet(const QsaPropertyTree* tree, int16_t* variations) {
  for (int i = 0; i < kVxVariationCount; ++i)
    variations[i] = int16_t(QsaGetIntegerProperty(tree, kVxVariationNames[i], 0));
}

// The test image page opens its dialog for adjustment sets in the same "Edits" folder, so the two
// names must stay alike.
std::string VxVariationSetFolder() { return VxProgramFile(VxProgramFolder(), "Edits"); }
