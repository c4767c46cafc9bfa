// The stored operations of the database thread: store a whole run, mark a
// run deleted, load a run, list the runs of a history window.  Each runs on
// the database thread inside its own transaction.
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "metrics/utilities/exceptions.h"
#include "metrics/utilities/hex_string.h"
#include "metrics/utilities/md5.h"
#include "validator/database_query.h"
#include "validator/database_thread.h"

using Norvane::Ochra::KvColorVector;
using Norvane::Ochra::KvMeasureConditions;
using Norvane::Utilities::Exceptions::InvalidArgumentException;
using Norvane::Utilities::Exceptions::ResourceException;
using Norvane::Utilities::Exceptions::RuntimeException;
using Norvane::Utilities::Tools::HexStringHelper;

namespace {

const char* const kDateFormat = "yyyy-MM-dd hh:mm:ss";

// The stored average and the mean of the differences stored with the
// colours are written together from the same numbers.
constexpr double kAverageTolerance = 1e-6;

// The columns of a run as the history lists it, and the table they come from.
const char* const kListedRuns =
    "SELECT MeasureSequence.ID, CreationDateTime, Name, AverageDeltaE, AverageDeltaE2000 FROM MeasureSequence "
    "INNER JOIN ICCProfile ON (ICCProfileID = ICCProfile.ID) WHERE ";

// A run whose rows are not all there cannot be loaded or added to.
HistoryError DataNotFound() { return HistoryError(HistoryFault::IncompleteRun, "Data not found"); }

// A stored run on the profile stored with it, as its bytes or (in a
// history written before) as hexadecimal text: what is no profile any
// more is that profile's damage (the run was measured on it); a temporary
// copy that cannot be written is the temporary folder's failure.
std::shared_ptr<MeasureSequence> StoredRun(const QString& name, std::string stored, bool hexadecimal,
                                           const QString& instrument) {
  try {
    return std::make_shared<MeasureSequence>(
        name.toStdString(), hexadecimal ? HexStringHelper::StringFromHexString(stored) : std::move(stored),
        instrument.toStdString());
  } catch (const ResourceException&) {
    throw;
  } catch (const RuntimeException& e) {
    throw HistoryError(HistoryFault::DamagedRunProfile, e.what());
  } catch (const InvalidArgumentException& e) {  // no hexadecimal digits
    throw HistoryError(HistoryFault::DamagedRunProfile, e.what());
  }
}

int InsertedId(const QSqlQuery& query) { return query.lastInsertId().toInt(); }

QString IdList(const std::vector<int>& ids) {
  QStringList texts;
  for (int id : ids) texts << QString::number(id);
  return texts.join(", ");
}

QString Condition(const KvColorVector& v, const char* key) {
  return QString::fromStdString(v.GetMeasureConditions().GetMeasureCondition(key));
}

// A stored average: none for a run without measured colours.
double Average(const QVariant& value) { return value.isNull() ? -1.0 : value.toDouble(); }

// The runs the statement lists, in its order.
QList<HistoryDataPoint> ListedRuns(QSqlQuery& query) {
  Execute(query);
  QList<HistoryDataPoint> runs;
  while (query.next())
    runs.append(HistoryDataPoint{query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                                 Average(query.value(3)), Average(query.value(4))});
  return runs;
}

}  // namespace

std::string ProfileTooLarge(const std::string& name, qint64 size) {
  const auto megabytes = [](qint64 bytes) { return std::to_string((bytes + (qint64(1) << 20) - 1) >> 20) + " MB"; };
  return "the display profile \"" + name + "\" is " + megabytes(size) +
         ", and the history keeps display profiles of up to " + megabytes(kLargestStoredProfile);
}

void DatabaseThread::StoreSequence(MeasureSequence& sequence) {
  ExecuteCommand([this, &sequence] { DoStoreSequence(sequence); });
}

void DatabaseThread::DeleteSequence(int id) {
  ExecuteCommand([this, id] { DoDeleteSequence(id); });
}

std::shared_ptr<MeasureSequence> DatabaseThread::LoadSequence(int id) {
  std::shared_ptr<MeasureSequence> result;
  ExecuteCommand([this, id, &result] { DoLoadSequence(id, result); });
  return result;
}

QList<HistoryDataPoint> DatabaseThread::GetHistory(const HistoryViewMode& viewMode) {
  QList<HistoryDataPoint> result;
  ExecuteCommand([this, &viewMode, &result] { DoGetHistory(viewMode, result); });
  return result;
}

QList<HistoryDataPoint> DatabaseThread::GetRunsOnProfileOf(int id) {
  QList<HistoryDataPoint> result;
  ExecuteCommand([this, id, &result] { DoGetRunsOnProfileOf(id, result); });
  return result;
}

// A failed store leaves neither rows nor an id behind.
void DatabaseThread::DoStoreSequence(MeasureSequence& sequence) {
  const int id = sequence.GetId();
  const std::string created = sequence.GetCreationDateTime();
  try {
    Transaction transaction(*connection_, Transaction::Writing);
    if (id > 0) UpdateSequence(sequence);
    else InsertSequence(sequence);
    transaction.Commit();
  } catch (...) {
    sequence.SetId(id);
    sequence.SetCreationDateTime(created);
    throw;
  }
}

void DatabaseThread::InsertSequence(MeasureSequence& sequence) {
  const int profileId = StoreProfile(sequence.GetProfile());
  const QString now = QDateTime::currentDateTime().toString(kDateFormat);
  QSqlQuery query = Prepared(*connection_,
                             "INSERT INTO MeasureSequence (CreationDateTime, ICCProfileID, Instrument)"
                             "VALUES (:CreationDateTime, :ICCProfileID, :Instrument)");
  query.bindValue(":CreationDateTime", now);
  query.bindValue(":ICCProfileID", profileId);
  query.bindValue(":Instrument", QString::fromStdString(sequence.GetInstrument()));
  Execute(query);
  sequence.SetId(InsertedId(query));
  sequence.SetCreationDateTime(now.toStdString());
  UpdateWhiteAndBlackPoint(sequence);
  UpdateAverages(sequence);
  StoreNewSamples(sequence);
}

void DatabaseThread::UpdateSequence(MeasureSequence& sequence) {
  QSqlQuery query = Prepared(*connection_, "SELECT WhitePointTristimulusID FROM MeasureSequence WHERE ID = :ID");
  query.bindValue(":ID", sequence.GetId());
  Execute(query);
  if (!query.next()) throw DataNotFound();
  if (query.value(0).isNull()) UpdateWhiteAndBlackPoint(sequence);
  UpdateAverages(sequence);
  StoreNewSamples(sequence);
}

// One row per distinct profile: same digest, name and bytes, compared
// where they lie, a piece at a time.  A history written before keeps a
// profile as hexadecimal text: the first run on it now turns that row into
// the bytes in place, so that its runs and the new one share one copy; a
// second copy of the same profile (the bytes that a version before this
// one stored beside the text) is folded into the one kept, its runs with it.
int DatabaseThread::StoreProfile(const ProfileData& profile) {
  if (qint64(profile.bytes.size()) > kLargestStoredProfile)
    throw HistoryError(HistoryFault::TooLarge, ProfileTooLarge(profile.name, qint64(profile.bytes.size())));
  const QString digest = QString::fromStdString(
      Norvane::Utilities::Tools::MD5().GetStringDigest(profile.bytes.data(), profile.bytes.size(), false));
  const std::vector<StoredProfile> copies = StoredCopies(digest, profile);
  if (copies.empty()) return InsertProfile(digest, profile);
  const auto kept = std::find_if(copies.begin(), copies.end(), [](const StoredProfile& c) { return c.bytes; });
  const StoredProfile keep = kept == copies.end() ? copies.front() : *kept;
  if (!keep.bytes) KeepAsBytes(keep.id, profile.bytes);
  for (const StoredProfile& copy : copies)
    if (copy.id != keep.id) FoldProfile(copy.id, keep.id);
  return int(keep.id);
}

// The rows that hold the profile, as its bytes or as hexadecimal text (the
// comparison reads a row's size first, without its value).
std::vector<DatabaseThread::StoredProfile> DatabaseThread::StoredCopies(const QString& digest,
                                                                        const ProfileData& profile) {
  QSqlQuery find = Prepared(*connection_,
                            "SELECT ID, typeof(Profile) = 'blob' FROM ICCProfile WHERE MD5Hash = :MD5Hash AND "
                            "Name = :Name ORDER BY ID");
  find.bindValue(":MD5Hash", digest);
  find.bindValue(":Name", QString::fromStdString(profile.name));
  Execute(find);
  std::vector<StoredProfile> copies;
  while (find.next()) {
    const StoredProfile copy{find.value(0).toLongLong(), find.value(1).toBool()};
    if (copy.bytes ? BlobEquals(*connection_, "ICCProfile", "Profile", copy.id, profile.bytes)
                   : HexTextEquals(*connection_, "ICCProfile", "Profile", copy.id, profile.bytes))
      copies.push_back(copy);
  }
  return copies;
}

int DatabaseThread::InsertProfile(const QString& digest, const ProfileData& profile) {
  QSqlQuery insert = Prepared(
      *connection_, "INSERT INTO ICCProfile (Name, MD5Hash, Profile) VALUES (:Name, :MD5Hash, zeroblob(:Size))");
  insert.bindValue(":Name", QString::fromStdString(profile.name));
  insert.bindValue(":MD5Hash", digest);
  insert.bindValue(":Size", qint64(profile.bytes.size()));
  Execute(insert);
  const int id = InsertedId(insert);
  WriteBlob(*connection_, "ICCProfile", "Profile", id, profile.bytes);
  return id;
}

void DatabaseThread::KeepAsBytes(qint64 id, const std::string& bytes) {
  QSqlQuery replace = Prepared(*connection_, "UPDATE ICCProfile SET Profile = zeroblob(:Size) WHERE ID = :ID");
  replace.bindValue(":Size", qint64(bytes.size()));
  replace.bindValue(":ID", id);
  Execute(replace);
  WriteBlob(*connection_, "ICCProfile", "Profile", id, bytes);
}

void DatabaseThread::FoldProfile(qint64 copy, qint64 kept) {
  QSqlQuery move = Prepared(*connection_, "UPDATE MeasureSequence SET ICCProfileID = :Kept WHERE ICCProfileID = :Copy");
  move.bindValue(":Kept", kept);
  move.bindValue(":Copy", copy);
  Execute(move);
  QSqlQuery remove = Prepared(*connection_, "DELETE FROM ICCProfile WHERE ID = :Copy");
  remove.bindValue(":Copy", copy);
  Execute(remove);
}

int DatabaseThread::InsertColorVector(const KvColorVector& vector) {
  return InsertColorVectorRow(Condition(vector, "ColorSpaceDescription.Type"),
                              Condition(vector, "Colorimetric.Illumination"), Condition(vector, "Colorimetric.Observer"),
                              {double(vector[0]), double(vector[1]), double(vector[2])});
}

// A displayed colour: space "RGB", no illumination or observer.
int DatabaseThread::InsertRGB(const RGBTriple& triple) {
  return InsertColorVectorRow("RGB", QVariant(), QVariant(), {int(triple.r), int(triple.g), int(triple.b)});
}

int DatabaseThread::InsertColorVectorRow(const QVariant& space, const QVariant& illumination,
                                         const QVariant& observer, const std::array<QVariant, 3>& values) {
  QSqlQuery query = Prepared(*connection_,
                             "INSERT INTO ColorVector(ColorSpace, Illumination, Observer, Value0, Value1, Value2) "
                             "VALUES (:ColorSpace, :Illumination, :Observer, :Value0, :Value1, :Value2)");
  query.bindValue(":ColorSpace", space);
  query.bindValue(":Illumination", illumination);
  query.bindValue(":Observer", observer);
  for (int i = 0; i < 3; ++i) query.bindValue(QString(":Value%1").arg(i), values[i]);
  Execute(query);
  return InsertedId(query);
}

void DatabaseThread::InsertSample(const MeasureSample& sample, int sequenceId) {
  const int displayed = InsertRGB(sample.displayed);
  const int target = InsertColorVector(sample.targetLab);
  const int measured = InsertColorVector(sample.measuredXYZ);
  QSqlQuery query = Prepared(
      *connection_,
      "INSERT INTO Sample (MeasureSequenceID, DisplayedRGBColorVectorID, TargetLabColorVectorID, "
      "MeasuredXYZColorVectorID, DeltaE, DeltaE2000) Values(:MeasureSequenceID, :DisplayedRGBColorVectorID, "
      ":TargetLabColorVectorID, :MeasuredXYZColorVectorID, :DeltaE, :DeltaE2000)");
  query.bindValue(":MeasureSequenceID", sequenceId);
  query.bindValue(":DisplayedRGBColorVectorID", displayed);
  query.bindValue(":TargetLabColorVectorID", target);
  query.bindValue(":MeasuredXYZColorVectorID", measured);
  query.bindValue(":DeltaE", double(sample.deltaE));
  query.bindValue(":DeltaE2000", double(sample.deltaE2000));
  Execute(query);
}

// Only the samples that are not stored yet.
void DatabaseThread::StoreNewSamples(const MeasureSequence& sequence) {
  QSqlQuery count =
      Prepared(*connection_, "SELECT COUNT(*) FROM Sample WHERE MeasureSequenceID = :MeasureSequenceID");
  count.bindValue(":MeasureSequenceID", sequence.GetId());
  Execute(count);
  if (!count.next()) throw DataNotFound();
  const auto& samples = sequence.GetSamples();
  for (size_t i = count.value(0).toULongLong(); i < samples.size(); ++i) InsertSample(samples[i], sequence.GetId());
}

// Averages only of measured colours: a run without any keeps none.
void DatabaseThread::UpdateAverages(const MeasureSequence& sequence) {
  if (!sequence.HasSamples()) return;
  const double average = sequence.GetAverageDeltaE(), average2000 = sequence.GetAverageDeltaE2000();
  if (!std::isfinite(average) || !std::isfinite(average2000)) throw RuntimeException("Invalid measurement", "");
  QSqlQuery query = Prepared(*connection_,
                             "UPDATE MeasureSequence SET AverageDeltaE = :AverageDeltaE, "
                             "AverageDeltaE2000 = :AverageDeltaE2000 WHERE ID = :ID");
  query.bindValue(":AverageDeltaE", average);
  query.bindValue(":AverageDeltaE2000", average2000);
  query.bindValue(":ID", sequence.GetId());
  Execute(query);
}

void DatabaseThread::UpdateWhiteAndBlackPoint(const MeasureSequence& sequence) {
  if (!sequence.GetWhitePoint()) return;
  const int white = InsertColorVector(*sequence.GetWhitePoint());
  if (!sequence.GetBlackPoint()) return;
  const int black = InsertColorVector(*sequence.GetBlackPoint());
  QSqlQuery query = Prepared(*connection_,
                             "UPDATE MeasureSequence SET WhitePointTristimulusID = :WhitePointID, "
                             "BlackPointTristimulusID = :BlackPointID WHERE ID = :ID");
  query.bindValue(":WhitePointID", white);
  query.bindValue(":BlackPointID", black);
  query.bindValue(":ID", sequence.GetId());
  Execute(query);
  if (query.numRowsAffected() != 1) throw DataNotFound();
}

void DatabaseThread::DoDeleteSequence(int id) {
  Transaction transaction(*connection_, Transaction::Writing);
  QSqlQuery query = Prepared(*connection_, "UPDATE MeasureSequence SET Deleted = 'true' WHERE ID = :ID");
  query.bindValue(":ID", id);
  Execute(query);
  transaction.Commit();
}

void DatabaseThread::DoLoadSequence(int id, std::shared_ptr<MeasureSequence>& result) {
  Transaction transaction(*connection_, Transaction::Reading);
  QSqlQuery query = Prepared(
      *connection_,
      "SELECT  Instrument,  CreationDateTime,  MeasureSequence.WhitePointTristimulusID,  "
      "MeasureSequence.BlackPointTristimulusID,  ICCProfile.Name,  ICCProfile.ID,  "
      "MeasureSequence.AverageDeltaE2000,  typeof(ICCProfile.Profile) FROM MeasureSequence  "
      "INNER JOIN ICCProfile ON(ICCProfile.ID = MeasureSequence.ICCProfileID) WHERE MeasureSequence.ID = :ID ");
  query.bindValue(":ID", id);
  Execute(query);
  if (!query.next()) return;  // rolled back: nothing to load
  const qint64 profile = query.value(5).toLongLong();
  const bool bytes = query.value(7).toString() == "blob";
  auto sequence = StoredRun(query.value(4).toString(), bytes ? ReadBlob(*connection_, "ICCProfile", "Profile", profile)
                                                             : StoredText(profile),
                            !bytes, query.value(0).toString());
  sequence->SetId(id);
  sequence->SetCreationDateTime(query.value(1).toString().toStdString());
  LoadWhiteAndBlackPoint(*sequence, query.value(2).toInt(), query.value(3).toInt());
  LoadSamples(*sequence, query.value(6));
  transaction.Commit();
  result = sequence;
}

// The profile a history written before keeps as hexadecimal text.
std::string DatabaseThread::StoredText(qint64 profile) {
  QSqlQuery query = Prepared(*connection_, "SELECT Profile FROM ICCProfile WHERE ID = :ID");
  query.bindValue(":ID", profile);
  Execute(query);
  if (!query.next()) throw DataNotFound();
  return query.value(0).toString().toStdString();
}

void DatabaseThread::LoadWhiteAndBlackPoint(MeasureSequence& sequence, int whiteId, int blackId) {
  const auto vectors = LoadColorVectors({whiteId, blackId});
  const auto white = vectors.find(whiteId), black = vectors.find(blackId);
  if (white == vectors.end() || black == vectors.end()) throw DataNotFound();
  sequence.SetWhitePoint(white->second);
  sequence.SetBlackPoint(black->second);
}

// Samples in the order they were stored; target Lab and the differences
// are computed again from the stored profile, white and black.  A run is
// stored whole with the average of its colours' differences: when the
// differences stored with the colours no longer give it (none of them
// are left, or some), rows are missing.
void DatabaseThread::LoadSamples(MeasureSequence& sequence, const QVariant& storedAverage) {
  QSqlQuery query = Prepared(*connection_,
                             "SELECT DisplayedRGBColorVectorID, MeasuredXYZColorVectorID, DeltaE2000 FROM SAMPLE "
                             "WHERE MeasureSequenceID = :MeasureSequenceDBId ORDER BY ID");
  query.bindValue(":MeasureSequenceDBId", sequence.GetId());
  Execute(query);
  std::vector<int> displayed, measured;
  double sum = 0.0;
  while (query.next()) {
    displayed.push_back(query.value(0).toInt());
    measured.push_back(query.value(1).toInt());
    sum += query.value(2).toDouble();
  }
  if (!storedAverage.isNull() &&
      (displayed.empty() || std::abs(sum / double(displayed.size()) - storedAverage.toDouble()) > kAverageTolerance))
    throw DataNotFound();
  const auto rgb = LoadRGBValues(displayed);
  const auto xyz = LoadColorVectors(measured);
  for (size_t i = 0; i < displayed.size(); ++i) {
    const auto shown = rgb.find(displayed[i]);
    const auto read = xyz.find(measured[i]);
    if (shown == rgb.end() || read == xyz.end()) throw DataNotFound();
    sequence.AddSample(shown->second, read->second);
  }
}

std::map<int, KvColorVector> DatabaseThread::LoadColorVectors(const std::vector<int>& ids) {
  std::map<int, KvColorVector> vectors;
  if (ids.empty()) return vectors;
  QSqlQuery query = Prepared(*connection_,
                             "SELECT ID, ColorSpace, Illumination, Observer, Value0, Value1, Value2 "
                             "FROM ColorVector WHERE ID IN(" + IdList(ids) + ")");
  Execute(query);
  while (query.next()) {
    KvMeasureConditions conditions;
    conditions.SetMeasureCondition("ColorSpaceDescription.Type", query.value(1).toString().toStdString());
    conditions.SetMeasureCondition("Colorimetric.Illumination", query.value(2).toString().toStdString());
    conditions.SetMeasureCondition("Colorimetric.Observer", query.value(3).toString().toStdString());
    vectors[query.value(0).toInt()] = KvColorVector(query.value(4).toFloat(), query.value(5).toFloat(),
                                                    query.value(6).toFloat(), conditions);
  }
  return vectors;
}

std::map<int, RGBTriple> DatabaseThread::LoadRGBValues(const std::vector<int>& ids) {
  std::map<int, RGBTriple> triples;
  if (ids.empty()) return triples;
  QSqlQuery query =
      Prepared(*connection_, "SELECT ID, Value0, Value1, Value2 FROM ColorVector WHERE ID IN(" + IdList(ids) + ")");
  Execute(query);
  while (query.next())
    triples[query.value(0).toInt()] = RGBTriple{uint8_t(query.value(1).toInt()), uint8_t(query.value(2).toInt()),
                                                uint8_t(query.value(3).toInt())};
  return triples;
}

// A history that cannot be read is a failure, not a window without runs.
void DatabaseThread::DoGetHistory(const HistoryViewMode& viewMode, QList<HistoryDataPoint>& result) {
  Transaction transaction(*connection_, Transaction::Reading);
  QSqlQuery query = Prepared(*connection_, QString(kListedRuns) +
                                               "CreationDateTime >= :StartDateTime AND CreationDateTime < "
                                               ":CurrentDateTime AND Deleted = 'false' ORDER BY CreationDateTime");
  query.bindValue(":StartDateTime", viewMode.GetStartDateTime().toString(kDateFormat));
  query.bindValue(":CurrentDateTime", viewMode.GetEndDateTime().toString(kDateFormat));
  result = ListedRuns(query);
  transaction.Commit();
}

// The runs measured on one profile share the row that holds it.
void DatabaseThread::DoGetRunsOnProfileOf(int id, QList<HistoryDataPoint>& result) {
  Transaction transaction(*connection_, Transaction::Reading);
  QSqlQuery query = Prepared(*connection_, QString(kListedRuns) +
                                               "ICCProfileID = (SELECT ICCProfileID FROM MeasureSequence WHERE ID "
                                               "= :ID) AND Deleted = 'false' ORDER BY CreationDateTime");
  query.bindValue(":ID", id);
  result = ListedRuns(query);
  transaction.Commit();
}
