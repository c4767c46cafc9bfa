#pragma once
// The program's message digest: MD5 with each 64-byte block read as
// big-endian 32-bit words, so its values differ from the usual MD5.  The
// profile stamp and the update check's address checksums are made of it.
#include <cstddef>
#include <cstdint>

#include "framework/core/status.h"

// The four result words A, B, C, D; 2001 when bytes or words are null,
// 20003 for an empty message (no digest then).
QsaStatus QsaDigest(const void* bytes, size_t length, uint32_t words[4]);
// The four words as 32 lower-case hexadecimal digits ("%.8x" each) and a
// terminator in text (33 characters); the same failures as QsaDigest.
QsaStatus QsaDigestText(const void* bytes, size_t length, char text[33]);
