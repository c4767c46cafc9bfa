#pragma once
// The field list of a measurement text: the columns that hold sample ids,
// names and colour groups, and the groups the reader takes from them.
#include <vector>

#include "colorlib/spaces/color_space_codes.h"
#include "framework/core/status.h"

constexpr int kQsaMeasMaxChannels = 64;  // channels of a colour group read at most

enum class QsaMeasFieldKind { kSampleId, kName, kGroup };

struct QsaMeasField {
  QsaMeasFieldKind kind;
  int column;
  icColorSpaceSignature space;  // of a colour group
};

// A colour group of the field list and its channel count.
struct QsaMeasGroup {
  QsaMeasField field{};
  int channels = 0;
};

// The values read (group) and the device values compared with the charts
// (device: the first group when it is 'RGB ', 'CMY ' or 'CMYK').
struct QsaMeasGroups {
  QsaMeasGroup group;
  bool hasDevice = false;
  QsaMeasGroup device;
};

// A column named as a band of a spectrum ("nm400", "SPECTRAL_400",
// "SPECTRAL_NM_400"), with its wavelength.
struct QsaMeasBand {
  int column;
  int nm;
};

struct QsaMeasFieldTable {
  std::vector<QsaMeasField> fields;
  std::vector<QsaMeasBand> bands;  // every band column, in the list's order
  int sampleIdColumn = -1;
  int nameColumn = -1;
  bool sampleNameExact = false;  // a name column is exactly "Sample_Name"
};

// Forgets the fields of an earlier field list.
void QsaMeasClearFields(QsaMeasFieldTable* table);
// Enters a field of the list when it is recognised (and a band of a
// spectrum, of any wavelength, among the bands); 20003 past 20 recognised
// fields.
QsaStatus QsaMeasRecogniseField(QsaMeasFieldTable* table, const char* name, int column);
// Chooses the group for the wanted space (0: 'Lab ', else the last
// device-independent or last group); 20704 when none serves.  A spectral
// group serves only when its columns are the bands of 380 to 730 nm in
// 10 nm steps, the spectra the suite computes with.
QsaStatus QsaMeasSelectGroups(const QsaMeasFieldTable& table, icColorSpaceSignature wanted, QsaMeasGroups* groups);
