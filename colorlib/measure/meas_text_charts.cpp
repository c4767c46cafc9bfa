/*
 * Recognises known test charts, either by an identifier word or by comparing measured values with
 * reference tables. The matcher takes the values one at a time in file order and strikes out each
 * table that differs; Match then looks for the row count among the tables still alive. SampleId
 * relies on the table that Match stored, so the order is Compare for every value, then Match, then
 * SampleId.
 */
#include "colorlib/measure/meas_text_charts.h"

#include <cmath>
#include <cstring>

#include "colorlib/measure/chart_tables.h"

namespace {

// The reference charts, by table number.  The layouts without a published
// definition are left out and never match.
const QsaChartTable* const kReferenceTables[9] = {
    &kQsaChartEci2002, &kQsaChartEci2002Random, nullptr, nullptr, &kQsaChartEci2002RandomByPatch,
    &kQsaChartIt87_3,  nullptr,                 &kQsaChartIt87_4, nullptr,
};

// Pairs a row count with a table number, which indexes both kReferenceTables and the matcher's
// alive_ flags. Several counts may share a table.
struct ChartListEntry {
  int rows;
  int table;
};
// The entries are tried in order, and format is the name reported when one of them fits; count
// tells how many of the six places are used.
struct ChartList {
  const char* format;
  ChartListEntry entries[6];
  int count;
};
const ChartList kChartLists[] = {
    {"KESA_ECI2002", {{1485, 0}, {1485, 1}, {1488, 2}, {1496, 3}, {1494, 4}, {1512, 4}}, 6},
    {"KESA_IS12642", {{936, 5}, {928, 5}, {972, 5}, {946, 6}}, 4},
    {"KESA_IS126422", {{1617, 7}, {1617, 8}}, 2},
};

}  // namespace

QsaMeasIdentifier QsaMeasClassifyIdentifier(const char* word) {
  QsaMeasIdentifier id;
  if (std::strcmp(word, "ECI2002") == 0) {
    id.chart = QsaMeasChartKind::kEci;
  } else if (std::strcmp(word, "IS12642") == 0 || std::strcmp(word, "IT8.7/3") == 0) {
    id.chart = QsaMeasChartKind::kIs;
  } else if (std::strcmp(word, "IS126422") == 0) {
    id.chart = QsaMeasChartKind::kIs2;
  } else if (std::strcmp(word, "FOGRA_MEDIA_WEDGE") == 0) {
    id.chart = QsaMeasChartKind::kMediaWedge;
  } else {
    // These names are kept as remembered formats, and the chart kind stays at its default.
    for (const ChartList& list : kChartLists)
      if (std::strcmp(word, list.format) == 0) id.rememberedFormat = word;
  }
  return id;
}

// The media wedge is left out: it has no reference table, and its names come from
// QsaMeasMediaWedgeNames.
bool QsaMeasChartLayoutKnown(QsaMeasChartKind chart) {
  return chart == QsaMeasChartKind::kEci || chart == QsaMeasChartKind::kIs || chart == QsaMeasChartKind::kIs2;
}

const char* QsaMeasChartFormat(QsaMeasChartKind chart) {
  switch (chart) {
    case QsaMeasChartKind::kIs: return "IS12642";
    case QsaMeasChartKind::kEci: return "ECI2002";
    case QsaMeasChartKind::kIs2: return "IS126422";
    case QsaMeasChartKind::kMediaWedge: return "FOGRA_MEDIA_WEDGE";
    default: return nullptr;
  }
}

QsaMeasChartKind QsaMeasChartOfFormat(const char* format) {
  // Only kinds that QsaMeasChartFormat can name are listed, because strcmp must not be given its
  // null.
  for (QsaMeasChartKind chart :
       {QsaMeasChartKind::kEci, QsaMeasChartKind::kIs, QsaMeasChartKind::kIs2, QsaMeasChartKind::kMediaWedge})
    if (std::strcmp(format, QsaMeasChartFormat(chart)) == 0) return chart;
  return QsaMeasChartKind::kPlain;
}

const QsaChartTable* QsaMeasChartTable(QsaMeasChartKind chart) {
  switch (chart) {
    case QsaMeasChartKind::kIs: return &kQsaChartIt87_3;
    case QsaMeasChartKind::kEci: return &kQsaChartEci2002;
    case QsaMeasChartKind::kIs2: return &kQsaChartIt87_4;
    default: return nullptr;
  }
}

// True also for counts whose table is null, such as 1488, so it does not promise that Match will
// succeed.
bool QsaMeasChartRowsListed(int rows) {
  for (const ChartList& list : kChartLists)
    for (int e = 0; e < list.count; ++e)
      if (list.entries[e].rows == rows) return true;
  return false;
}

std::vector<std::string> QsaMeasMediaWedgeNames(int rowLength) {
  std::vector<std::string> a, b, names;
  if (rowLength != 1 && rowLength != 2) return names;
  for (int i = 1; i <= 17; ++i) {
    a.push_back("A" + std::to_string(i));
    b.push_back("B" + std::to_string(i));
  }
  // Each column ends up with 17 + 6 = 23 names, 46 in all.
  for (int k : {10, 20, 40, 60, 80, 100}) {
    a.push_back("K" + std::to_string(k));
    b.push_back("G" + std::to_string(k));
  }
  if (rowLength == 1) {
    names = a;
    names.insert(names.end(), b.begin(), b.end());
    return names;
  }
  // With two patches per row the columns alternate, A1, B1, A2, B2; with one per row all of the
  // first column comes before the second.
  for (size_t i = 0; i < a.size(); ++i) {
    names.push_back(a[i]);
    names.push_back(b[i]);
  }
  return names;
}

// Final for this run of values, since Compare only clears flags and never sets them.
void QsaMeasChartMatcher::RuleOutAll() {
  for (bool& alive : alive_) alive = false;
}

void QsaMeasChartMatcher::Compare(double value) {
  for (int t = 0; t < kTables; ++t) {
    const QsaChartTable* table = kReferenceTables[t];
    if (!alive_[t] || !table) continue;
    long k = index_;
    // Values come four to a patch: index 10 is the third value of the third patch. A difference of
    // 0.01 or more rules the table out, while values past its end do not count against it.
    if (k < table->count * 4L && std::fabs(value - table->values[k / 4][k % 4]) >= 0.01) alive_[t] = false;
  }
  // Advances even when no table is left, so every value has to be passed exactly once.
  ++index_;
}

const char* QsaMeasChartMatcher::Match(int rows) {
  for (const ChartList& list : kChartLists) {
    for (int e = 0; e < list.count; ++e) {
      const ChartListEntry& entry = list.entries[e];
      // The first fit wins: with 1485 rows, table 0 is preferred to table 1 if both are alive.
      if (entry.rows == rows && alive_[entry.table] && kReferenceTables[entry.table]) {
        matched_ = entry.table;
        return list.format;
      }
    }
  }
  return nullptr;
}

int QsaMeasChartMatcher::SampleId(int row) const {
  const QsaChartTable* table = kReferenceTables[matched_];
  // Rows past the table, or a table without ids, are numbered from 1: row 0 gets 1.
  if (table->sampleIds && row < table->count) return table->sampleIds[row];
  return row + 1;
}
