/*
 * Computes a digest of a byte block as four words, or as hexadecimal text built from those words.
 */
#include "wizard/core/vx_digest.h"

#include <cstdio>

#include "metrics/utilities/md5.h"

using Norvane::Utilities::Tools::MD5WordPacking;
using Norvane::Utilities::Tools::MD5Words;

QsaStatus QsaDigest(const void* bytes, size_t length, uint32_t words[4]) {
  if (!bytes || !words) return kQsaNullRecord;
  if (length == 0) return kQsaBadArgument;
  MD5Words(bytes, length, MD5WordPacking::MostSignificantFirst, words);
  return kQsaOk;
}

QsaStatus QsaDigestText(const void* bytes, size_t length, char text[33]) {
  if (!text) return kQsaNullRecord;
  uint32_t words[4];
  QsaStatus status = QsaDigest(bytes, length, words);
  if (status != kQsaOk) return status;
  // Word i starts at text + 8 * i; the next word overwrites its terminator, and the last one stays
  // at text[32].
  for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%.8x", static_cast<unsigned>(words[i]));
  return kQsaOk;
}
