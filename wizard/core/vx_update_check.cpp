/*
 * Carries an update check from the stored address to the message box. VxOfferProgramUpdate reads
 * address, checksum and version from the language texts and passes them to VxOfferUpdate, which
 * runs QsaCheckForUpdate. That verifies the information address, downloads to a temporary file and
 * lets VxReadUpdateAnswer test the answer before copying it into the caller's buffers. A good
 * answer goes on to VxOfferCheckedUpdate, a failed check to VxUpdateFailureText. The order
 * matters: each address is verified before it is used or handed out.
 */
#include "wizard/core/vx_update_check.h"

#include <cstring>
#include <string>

#include "framework/core/messages.h"
#include "framework/core/property_text.h"
#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/system_services.h"
#include "framework/platform/file_system.h"
#include "framework/platform/paths.h"
#include "framework/platform/text_utils.h"
#include "wizard/core/vx_digest.h"
#include "wizard/core/vx_http_download.h"

namespace {

// Added (with the byte's index) to every byte before a text is digested;
// the checksums the update server publishes are made with the same value.
constexpr uint8_t kChecksumMask = 0x3c;
// QsaSplitUrl looks at no more bytes than this; a longer address is cut here and then split, not
// refused.
constexpr size_t kMaxAddress = 2047;
constexpr int32_t kPartSize = 1024;
constexpr int32_t kHttpsPort = 443;
constexpr char kHttps[] = "https://";

// Copies at most size - 1 bytes of text and terminates.
void CopyCut(char* destination, int32_t size, const char* text, size_t length) {
  // size must be at least 1, since size - 1 would otherwise turn into a huge size_t and the cut
  // would be lost. With size 4 and 5 bytes of text, 3 are copied and the terminator goes to index
  // 3.
  const size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  std::memcpy(destination, text, n);
  destination[n] = '\0';
}

bool StartsWithIgnoreCase(const char* text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  // Must come before the next line, which takes n bytes from text and would read past the end of a
  // shorter one.
  if (std::strlen(text) < n) return false;
  return QsaEqualStringsIgnoreCase(std::string(text, n).c_str(), prefix);
}

// Whether every byte is a visible character that may stand in an address.
bool PlainAddressText(const char* text) {
  // Read as unsigned, bytes from 0x80 up fall under the 0x7f test, so non-ASCII text is refused.
  // An empty text passes here.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c <= ' ' || *c >= 0x7f || *c == '"' || *c == '\\') return false;
  }
  return true;
}

// A version text as it may be shown: printable ASCII, not empty, at most
// kVxMaxVersionLength characters.
bool PlainVersionText(const char* text) {
  // Counting stops at 33, enough to tell a text of 32 characters from a longer one.
  const size_t length = strnlen(text, kVxMaxVersionLength + 1);
  if (length == 0 || length > kVxMaxVersionLength) return false;
  for (size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) < ' ' || static_cast<unsigned char>(text[i]) > '~') return false;
  return true;
}

// The text item of the name, or null when there is none of that type.
const char* TextItem(const QsaPropertyTree* tree, const char* name) {
  // The type is asked first because the value is then read as a terminated text, whatever it
  // really holds.
  if (QsaGetPropertyType(tree, name) != kQsaPropertyString) return nullptr;
  return reinterpret_cast<const char*>(QsaGetPropertyValue(tree, name));
}

// Downloads the information file into path and reads it.
QsaStatus FetchAnswer(const char* infoAddress, const char* path, const char* currentVersion, VxUpdateAnswer* answer) {
  QsaStatus status = QsaDownloadToFile(infoAddress, path, kHttpsPort, kVxMaxAnswerBytes);
  if (status != kQsaOk) return status;
  QsaPropertyTree* tree = QsaNewPropertyTree();
  if (!tree) return kQsaOutOfMemory;
  status = QsaReadPropertyTreeFromFile(tree, path);
  if (status == kQsaOk) status = VxReadUpdateAnswer(tree, infoAddress, currentVersion, answer);
  // VxReadUpdateAnswer has copied the texts into the answer's buffers by now, so nothing points
  // into the tree any more.
  QsaDisposePropertyTree(tree, true);
  return status;
}

// The text with its first "%s" replaced by value (a language file's text
// is never used as a format).
std::string WithValue(const char* text, const char* value) {
  std::string result = text ? text : "";
  const size_t at = result.find("%s");
  // One replacement is made, so a "%s" inside value stays as it is. A text without the mark comes
  // back unchanged.
  if (at != std::string::npos) result.replace(at, 2, value);
  return result;
}

}  // namespace

QsaStatus QsaSplitUrl(const char* address, char* host, int32_t hostSize, char* path, int32_t pathSize) {
  // Sizes below 1 are refused here because CopyCut needs room for the terminator.
  if (!address || !host || !path || hostSize < 1 || pathSize < 1) return kQsaBadArgument;
  const std::string copy(address, strnlen(address, kMaxAddress));
  const size_t scheme = copy.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t slash = copy.find('/', hostStart);
  if (slash == std::string::npos || slash == hostStart) return kQsaBadArgument;
  CopyCut(host, hostSize, copy.c_str() + hostStart, slash - hostStart);
  CopyCut(path, pathSize, copy.c_str() + slash, copy.size() - slash);
  return kQsaOk;
}

QsaStatus QsaTextChecksum(const char* text, char checksum[33]) {
  if (!text || !checksum) return kQsaNullRecord;
  std::string bytes(text);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The index is combined by OR, not by addition: bytes 0 and 4 both get 0x3c, byte 1 gets 0x3d
    // and byte 64 gets 0x7c. Index and sum are both cut to 8 bits, so the added values repeat
    // after 256 bytes.
    bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) + static_cast<uint8_t>(i | kChecksumMask));
  }
  return QsaDigestText(bytes.data(), bytes.size(), checksum);
}

QsaStatus QsaVerifyTextChecksum(const char* text, const char* expected) {
  if (!expected) return kQsaNullRecord;
  char checksum[33];
  QsaStatus status = QsaTextChecksum(text, checksum);
  if (status != kQsaOk) return status;
  // The comparison is exact, letter case included, so expected must be written just as
  // QsaDigestText writes it.
  return std::strcmp(checksum, expected) == 0 ? kQsaOk : kQsaBadArgument;
}

bool VxIsUpdateHostAddress(const char* address, const char* updateAddress) {
  if (!address || !updateAddress || !PlainAddressText(address) || !StartsWithIgnoreCase(address, kHttps)) return false;
  char host[kPartSize], path[kPartSize], updateHost[kPartSize];
  if (QsaSplitUrl(address, host, kPartSize, path, kPartSize) != kQsaOk) return false;
  // path is reused as scratch space, as the hosts alone are compared.
  if (QsaSplitUrl(updateAddress, updateHost, kPartSize, path, kPartSize) != kQsaOk) return false;
  // Everything between "://" and the next "/" counts as host, so a port or subdomain present in
  // just one of the addresses makes them differ.
  return QsaEqualStringsIgnoreCase(host, updateHost);
}

QsaStatus VxReadUpdateAnswer(const QsaPropertyTree* tree, const char* updateAddress, const char* currentVersion,
                             VxUpdateAnswer* answer) {
  if (!answer || !answer->downloadAddress || !answer->version || answer->addressSize < 1 ||
      answer->versionSize < 1 || !currentVersion)
    return kQsaNullRecord;
  const char* version = TextItem(tree, "CurrentVersion");
  const char* address = TextItem(tree, "DownloadURL");
  const char* checksum = TextItem(tree, "DownloadURLChecksum");
  if (!version || !address || !checksum || !PlainVersionText(version)) return kQsaBadArgument;
  if (QsaVerifyTextChecksum(address, checksum) != kQsaOk) return kQsaBadArgument;
  if (!VxIsUpdateHostAddress(address, updateAddress)) return kQsaBadArgument;
  const size_t length = std::strlen(address);
  // The terminator needs a byte too: 259 characters fit a buffer of 260, 260 do not. A cut address
  // would lead elsewhere, so it is refused, while a long version is merely cut.
  if (length >= static_cast<size_t>(answer->addressSize)) return kQsaLongerThanBuffer;
  // Writing starts here, after the last test that can fail; a new test belongs above this line.
  CopyCut(answer->downloadAddress, answer->addressSize, address, length);
  CopyCut(answer->version, answer->versionSize, version, std::strlen(version));
  // Compares the whole advertised text, not the cut copy. Any difference counts, an older version
  // too: "2.0" against "2.0.1" gives 1.
  answer->differs = std::strcmp(currentVersion, version) != 0 ? 1 : 0;
  return kQsaOk;
}

QsaStatus VxCheckUpdateAddress(const char* infoAddress, const char* infoChecksum) {
  // The null tests come first because StartsWithIgnoreCase measures its text unchecked.
  const bool valid = infoAddress && infoChecksum && StartsWithIgnoreCase(infoAddress, kHttps) &&
                     QsaVerifyTextChecksum(infoAddress, infoChecksum) == kQsaOk;
  return valid ? kQsaOk : QsaStatus(kQsaBadArgument);
}

QsaStatus QsaCheckForUpdate(const char* infoAddress, const char* infoChecksum, const char* currentVersion,
                            int32_t* differs, char* downloadAddress, int32_t addressSize, char* version,
                            int32_t versionSize) {
  if (!infoAddress || !infoChecksum || !currentVersion) return kQsaBadArgument;
  if (!differs) return kQsaNullRecord;
  // kQsaOk is 0, so the branch is taken for a failure only.
  if (const QsaStatus invalid = VxCheckUpdateAddress(infoAddress, infoChecksum)) return invalid;
  char path[kQsaPathSize];
  QsaStatus status = QsaMakeTempFilePath(path);
  if (status != kQsaOk) return status;
  // The answer borrows the caller's buffers, so the texts land there directly; differs is copied
  // out below on success.
  VxUpdateAnswer answer{0, downloadAddress, addressSize, version, versionSize};
  status = FetchAnswer(infoAddress, path, currentVersion, &answer);
  // Runs whatever the status is. A failed download may have left no file, hence the test, and the
  // result of deleting is dropped so that status stays that of the check.
  if (QsaFileExists(path)) QsaDeleteFile(path);
  if (status == kQsaOk) *differs = answer.differs;
  return status;
}

QsaStatus VxOfferCheckedUpdate(int32_t differs, const char* version, const char* downloadAddress, void* owner,
                               VxOpenAddressProc open) {
  if (!open || !version || !downloadAddress) return kQsaNullRecord;
  if (!differs) return QsaMessageBox(QsaGetString(kVxTextNoNewVersion), kQsaBoxInformation, nullptr, owner, 0);
  const std::string question = WithValue(QsaGetString(kVxTextNewVersionQuestion), version);
  const QsaStatus status = QsaMessageBox(question.c_str(), kQsaBoxYesNo, nullptr, owner, 0);
  // No is a valid choice and counts as success; any other status but Yes is passed on to the
  // caller.
  if (status == kQsaAnsweredNo) return kQsaOk;
  if (status != kQsaOk) return status;
  if (open(downloadAddress) == kQsaOk) return kQsaOk;
  const std::string text = WithValue(QsaGetString(kVxTextUpdatePageNotOpened), downloadAddress);
  QsaMessageBox(text.c_str(), kQsaBoxError, nullptr, owner, 0);
  return kQsaCancelled;
}

std::string VxUpdateFailureText(QsaStatus status, const char* infoAddress, const char* infoChecksum) {
  // A bad program address and a bad answer both give kQsaBadArgument. Testing the address again
  // here tells them apart, so that below this status can only mean the answer.
  if (VxCheckUpdateAddress(infoAddress, infoChecksum) != kQsaOk) return QsaGetString(kVxTextUpdateAddressInvalid);
  switch (status) {
    case kQsaInternetFailed: return QsaGetString(kVxTextUpdateServerUnreached);
    case kQsaOutOfMemory: return QsaGetString(kVxTextUpdateNoMemory);
    // The answer: incomplete, unverified, or no property text.
    case kQsaBadArgument:
    case kQsaLongerThanBuffer:
    case kQsaUnreadableText:
    case kQsaEndOfData:
    case kQsaEqualsMissing:
      return QsaGetString(kVxTextUpdateAnswerUnusable);
    default: {
      // The temporary file could not be made, written or read.
      char folder[kQsaPathSize] = {};
      // folder was zeroed, so it is still a terminated text if the call writes nothing.
      QsaGetTempPath(folder);
      return WithValue(QsaGetString(kVxTextUpdateTempFolder), folder);
    }
  }
}

QsaStatus VxOfferUpdate(const char* infoAddress, const char* infoChecksum, const char* currentVersion, void* owner,
                        VxOpenAddressProc open) {
  // Tested before the check, so that a missing callback is reported without a download.
  if (!open) return kQsaNullRecord;
  int32_t differs = 0;
  // A download address too long for its buffer comes back as kQsaLongerThanBuffer and is reported
  // as an unusable answer. The version, at most 32 characters, always fits.
  char address[kQsaPathSize], version[kPartSize];
  const QsaStatus status = QsaCheckForUpdate(infoAddress, infoChecksum, currentVersion, &differs, address,
                                             sizeof address, version, sizeof version);
  if (status == kQsaOk) return VxOfferCheckedUpdate(differs, version, address, owner, open);
  QsaMessageBox(VxUpdateFailureText(status, infoAddress, infoChecksum).c_str(), kQsaBoxError, nullptr, owner, 0);
  return kQsaCancelled;
}

// Each text copied at once: the string tables hand out one buffer.
QsaStatus VxOfferProgramUpdate(void* owner, VxOpenAddressProc open) {
  const std::string address = QsaGetString(kVxTextUpdateAddress);
  const std::string checksum = QsaGetString(kVxTextUpdateAddressChecksum);
  const std::string version = QsaGetString(kVxTextProgramVersion);
  // The three strings live until this call returns, so their pointers hold through the download
  // and the boxes.
  return VxOfferUpdate(address.c_str(), checksum.c_str(), version.c_str(), owner, open);
}
