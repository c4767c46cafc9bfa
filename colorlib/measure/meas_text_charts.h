#pragma once
// The standard charts as the measurement text reader knows them: by the
// identifier word on the first line, and by the device values of a file
// that this system wrote.
#include <string>
#include <vector>

struct QsaChartTable;

enum class QsaMeasChartKind { kPlain, kEci, kIs, kIs2, kMediaWedge };

struct QsaMeasIdentifier {
  QsaMeasChartKind chart = QsaMeasChartKind::kPlain;
  std::string rememberedFormat;  // a format named by the first word, kept as FORMAT
};

// Classifies the first word of a text.
QsaMeasIdentifier QsaMeasClassifyIdentifier(const char* word);
// True for the charts whose layout the identifier word gives.
bool QsaMeasChartLayoutKnown(QsaMeasChartKind chart);
// The FORMAT value a chart named by the identifier word gives; null for none.
const char* QsaMeasChartFormat(QsaMeasChartKind chart);
// The chart whose FORMAT value this is; kPlain for any other value.
QsaMeasChartKind QsaMeasChartOfFormat(const char* format);
// The device values of a chart whose layout is known; null for the others.
const QsaChartTable* QsaMeasChartTable(QsaMeasChartKind chart);
// True when a chart list holds a chart of this many rows: only such files
// can be recognised by their device values.
bool QsaMeasChartRowsListed(int rows);
// Media-wedge patch names in file order for row lengths 1 and 2; empty otherwise.
std::vector<std::string> QsaMeasMediaWedgeNames(int rowLength);

// Compares the device values of a file, in file order, with the reference
// charts, and names the chart whose values and row count match.
class QsaMeasChartMatcher {
 public:
  void RuleOutAll();
  // The next device value of the file.
  void Compare(double value);
  // The chart-list format of the first chart with this row count whose
  // values matched, or null; remembers the chart for SampleId.
  const char* Match(int rows);
  bool Matched() const { return matched_ >= 0; }
  // The sample id of a row of the matched chart.
  int SampleId(int row) const;

 private:
  static constexpr int kTables = 9;
  bool alive_[kTables] = {true, true, true, true, true, true, true, true, true};
  long index_ = 0;
  int matched_ = -1;
};
