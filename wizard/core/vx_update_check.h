#pragma once
// The update check: the maker's information file (a property-tree text
// with "CurrentVersion", "DownloadURL" and "DownloadURLChecksum") fetched
// over HTTPS only, its download address checked and reported.  The
// checksums only tell a mistyped or mixed-up address; they are not a
// signature, so the answer is untrusted text: it is read up to
// kVxMaxAnswerBytes, its version is taken only as short printable text and
// shown as text, a download address is accepted only as an https address
// on the update host (the host of the information file's own address), and
// nothing downloaded is ever run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/status.h"

struct QsaPropertyTree;

// Texts of the language files: the information file's address and its
// checksum, the program's version, and the two answers to the user.
enum : int32_t {
  kVxTextUpdateAddress = 90615,
  kVxTextUpdateAddressChecksum = 90616,
  kVxTextProgramVersion = 90617,
  kVxTextNewVersionQuestion = 90618,  // "%s": the advertised version
  kVxTextNoNewVersion = 90619,
  // What went wrong, and what to do: no answer from the server, an answer
  // that does not read or verify, the program's own address not valid, no
  // memory, no room in the temporary folder, no browser for the page.
  kVxTextUpdateServerUnreached = 95600,
  kVxTextUpdateAnswerUnusable = 95601,
  kVxTextUpdateAddressInvalid = 95602,
  kVxTextUpdateNoMemory = 95603,
  kVxTextUpdateTempFolder = 95604,  // "%s": the temporary folder
  kVxTextUpdatePageNotOpened = 95605,  // "%s": the download address
};

constexpr int32_t kVxCmdCheckForUpdate = 10310;  // Help menu, "Check for Updates"
constexpr int32_t kVxMaxAnswerBytes = 4096;       // a longer information file is no answer
constexpr size_t kVxMaxVersionLength = 32;

// Host (the text between "://" and the next "/") and path (the rest, from
// that "/") of an address of at most 2047 characters, each cut to its
// buffer; 20003 for an empty host or no "/" after it.
QsaStatus QsaSplitUrl(const char* address, char* host, int32_t hostSize, char* path, int32_t pathSize);
// The text checksum: the digest text of the bytes with (i | mask) added
// to byte i.  2001 for null arguments, 20003 for an empty text.
QsaStatus QsaTextChecksum(const char* text, char checksum[33]);
// 0 when the checksum of text equals expected, 20003 when it differs, or
// the checksum's own failure.
QsaStatus QsaVerifyTextChecksum(const char* text, const char* expected);
// 0 when the information file's address is an https address that matches
// its checksum, else 20003.
QsaStatus VxCheckUpdateAddress(const char* infoAddress, const char* infoChecksum);
// Whether address is an https address whose host is the update host,
// named by the host of updateAddress (letter case aside).
bool VxIsUpdateHostAddress(const char* address, const char* updateAddress);

struct VxUpdateAnswer {
  int32_t differs;  // 1 when the advertised version differs from ours as bytes
  char* downloadAddress;
  int32_t addressSize;
  char* version;  // cut to its size
  int32_t versionSize;
};

// Takes the answer of the information file: 20003 when a key is missing or
// not a text, the version is not 1 to kVxMaxVersionLength printable ASCII
// characters, the address does not match its checksum or is not on the
// update host; 20215 when the address does not fit its buffer.  Nothing is
// written on failure.
QsaStatus VxReadUpdateAnswer(const QsaPropertyTree* tree, const char* updateAddress, const char* currentVersion,
                             VxUpdateAnswer* answer);
// The whole check: the information address must be an https address that
// matches its checksum, before anything is fetched (20003); the file is
// downloaded into a temporary file (removed in every case), at most
// kVxMaxAnswerBytes of it, and read with VxReadUpdateAnswer.
QsaStatus QsaCheckForUpdate(const char* infoAddress, const char* infoChecksum, const char* currentVersion,
                            int32_t* differs, char* downloadAddress, int32_t addressSize, char* version,
                            int32_t versionSize);

// Opens a download address in the user's web browser.
using VxOpenAddressProc = QsaStatus (*)(const char* address);
// The offer of a checked answer: the box "no new version" (90619) when
// differs is 0, else the question whether to get the advertised version
// (90618, the version put in as text), which opens the download address
// with open on Yes; when it cannot be opened, a box gives the address to
// open by hand (95605) and the result is 20002 (said).
QsaStatus VxOfferCheckedUpdate(int32_t differs, const char* version, const char* downloadAddress, void* owner,
                               VxOpenAddressProc open);
// The text that tells the user what the status of a failed check means
// and what to do.
std::string VxUpdateFailureText(QsaStatus status, const char* infoAddress, const char* infoChecksum);
// The program's offer of an update: the offer of the check's answer; a
// failed check is said in a box of its own text (VxUpdateFailureText) and
// gives 20002, so that the caller says nothing more.
QsaStatus VxOfferUpdate(const char* infoAddress, const char* infoChecksum, const char* currentVersion, void* owner,
                        VxOpenAddressProc open);
// The offer with the information file's address, its checksum and the
// program's version from the language files (the Help menu's command and
// the start page's button).
QsaStatus VxOfferProgramUpdate(void* owner, VxOpenAddressProc open);
