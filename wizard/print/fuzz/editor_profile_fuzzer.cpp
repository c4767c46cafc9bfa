// Arbitrary profile bytes through the editor: loaded for the load page
// (kind, texts), given the save note in its 'Pmtr' tag, which must then
// hold the note, and edited in every direction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colorlib/icc/profile_file.h"
#include "colorlib/icc/tag_text.h"
#include "wizard/print/vx_editor_colour_edits.h"
#include "wizard/print/vx_editor_profile_facts.h"
#include "wizard/print/vx_editor_save.h"
#include "wizard/print/vx_editor_wizard_data.h"

namespace {

void CheckSaveNote(const QsaProfileLocation& location) {
  QsaProfileRec* profile = nullptr;
  // Bytes that do not open as a profile are a normal outcome for this input, so the check just
  // ends.
  if (QsaICCOpenProfile(&profile, &location)) return;
  if (VxAddSaveNote(profile, "1.2.2027") == kQsaOk) {
    char text[4096] = {};
    QsaICCGetTextTag(profile, QsaFourCC("Pmtr"), text, sizeof text);
    const std::string note = text;
    // The note may be missing only when the text fills the buffer: at 4095 characters it may have
    // been cut off before the note.
    if (note.find("1.2.2027") == std::string::npos && note.size() < sizeof text - 1) std::abort();
  }
  QsaICCFreeProfile(profile);
}

// Builds an edited profile with fixed slider positions and CMYK on both sides, whatever the bytes
// claim to be. Null is an accepted result; a profile that comes back is freed, and its content is
// not checked.
void Edit(const QsaProfileLocation& location, const char* direction) {
  VxEditInputs inputs;
  inputs.location = &location;
  inputs.direction = direction;
  inputs.positions.x[0] = 16, inputs.positions.x[1] = -8, inputs.positions.x[3] = 4;
  inputs.imageSpace = inputs.profileSpace = QsaFourCC("CMYK");
  QsaProfileRec* profile = VxBuildEditedProfile(inputs, false);
  if (profile) QsaICCFreeProfile(profile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The location is set up on this copy, which therefore has to live until the last edit is done.
  std::vector<uint8_t> bytes(data, data + size);
  QsaProfileLocation location{};
  QsaInitMemoryLocation(bytes.data(), uint32_t(bytes.size()), &location);
  TVxEditorWizardData editor;
  VxEditedProfileFacts facts;
  if (VxLoadEditedProfile(&location, &editor, &facts) == kQsaOk) {
    // A load that reports success must also have set the loaded flag and left a description that
    // ends within its array.
    if (editor.Int("EditedProfileLoaded") != 1) std::abort();
    if (std::strlen(facts.description) >= sizeof facts.description) std::abort();
  }
  // The note and the edits run even when the load failed, so they meet the broken profiles too.
  CheckSaveNote(location);
  for (const char* direction : {"Printer", "Proof", "Both"}) Edit(location, direction);
  return 0;
}
