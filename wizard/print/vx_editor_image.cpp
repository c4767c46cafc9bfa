/*
 * Brings the test image into the edited profile's space or into Lab, and builds the transform that
 * displays it. VxImportIntent and VxSameProfiles settle the two choices a conversion depends on:
 * the intent for the picture's own profile, and whether that profile is the edited one. The
 * conversions then hand Convert a chain of one or two profiles with one intent for each.
 */
#include "wizard/print/vx_editor_image.h"

#include <cstdlib>
#include <cstring>

#include "cmm/transform/color_transform.h"
#include "colorlib/icc/tag_text.h"
#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/config_file.h"
#include "imaging/formats/pixmap_color.h"

namespace {

constexpr int16_t kRelativeWithBlack = 4;

// The transform is disposed of whether or not the conversion worked, so a caller has only *out to
// look after.
QsaStatus Convert(const QsaPixmap* image, uint32_t to, int16_t count, QsaProfileRec** chain, const int16_t* intents,
                  QsaPixmap** out) {
  QsaTransform* transform = nullptr;
  QsaStatus status = QsaICCCreateTransform(image->colorSpace, to, count, chain, intents, 0, &transform);
  if (!status) status = QsaConvertPixmap(image, out, transform, nullptr, nullptr, nullptr);
  QsaICCDisposeTransform(transform);
  return status;
}

}  // namespace

bool VxSameProfiles(QsaProfileRec* a, QsaProfileRec* b) {
  const QsaICCHeader &x = a->header, &y = b->header;
  if (x.size != y.size || x.deviceClass != y.deviceClass || x.colorSpace != y.colorSpace || x.pcs != y.pcs)
    return false;
  char first[254] = {}, second[254] = {};
  QsaICCGetDescription(a, first);
  QsaICCGetDescription(b, second);
  return std::strcmp(first, second) == 0;
}

int16_t VxImportIntent(const TVxConfigFile& config, const std::string& direction) {
  if (direction != "Proof" && direction != "Printer") return 0;
  const std::string key = direction == "Proof" ? "RenderingIntend4ImportEProfile"
                                               : "RenderingIntend4ImportEProfilePrinter";
  for (const auto& [name, value] : config.Read(key.c_str())) {
    if (name != key) continue;
    char* end = nullptr;
    const long intent = std::strtol(value.c_str(), &end, 10);
    // The first line with the exact key decides. Text without a leading number leaves end at its
    // start and gives 0, and so does a number out of range, such as 7.
    return end != value.c_str() && intent >= 0 && intent <= 4 ? int16_t(intent) : 0;
  }
  return 0;
}

QsaStatus VxConvertToProfileSpace(const QsaPixmap* image, const VxImageProfiles& p, QsaPixmap** out) {
  const uint32_t space = p.edited->header.colorSpace;
  if (image->colorSpace == kQsaSigLab) {
    const int16_t intent = 0;
    return Convert(image, space, 1, const_cast<QsaProfileRec**>(&p.edited), &intent, out);
  }
  if (!p.embedded) return kQsaNoEmbeddedProfile;
  // With the same profile on both sides the pixels are already in the wanted space, so they are
  // copied unchanged instead of going through Lab and back.
  if (VxSameProfiles(p.embedded, p.edited)) {
    *out = QsaDuplicatePixmap(image);
    return *out ? kQsaOk : kQsaOutOfMemory;
  }
  QsaProfileRec* chain[2] = {p.embedded, p.edited};
  const int16_t intents[2] = {p.importIntent, 0};
  return Convert(image, space, 2, chain, intents, out);
}

QsaStatus VxConvertToLab(const QsaPixmap* image, const VxImageProfiles& p, QsaPixmap** out) {
  if (!p.embedded) return kQsaNoEmbeddedProfile;
  const bool same = VxSameProfiles(p.embedded, p.edited);
  // When both are the same profile, the import intent gives way to intent 4, the one the printer
  // display also uses.
  QsaProfileRec* profile = same ? p.edited : p.embedded;
  const int16_t intent = same ? kRelativeWithBlack : p.importIntent;
  return Convert(image, kQsaSigLab, 1, &profile, &intent, out);
}

QsaStatus VxPrinterDisplayTransform(QsaProfileRec* edited, QsaProfileRec* screen, QsaTransform** out) {
  QsaProfileRec* chain[2] = {edited, screen};
  const int16_t intents[2] = {kRelativeWithBlack, 0};
  // Without a screen profile the count is 1, which keeps the null second entry of the chain out of
  // use.
  return QsaICCCreateTransform(edited->header.colorSpace, screen ? kQsaSigRGB : kQsaSigLab, int16_t(screen ? 2 : 1),
                               chain, intents, 0, out);
}
