CREATE TABLE Information (
  InfoKey TEXT PRIMARY KEY NOT NULL,
  Value TEXT
);
CREATE TABLE ICCProfile (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT NOT NULL,
  MD5Hash TEXT NOT NULL,
  Profile BLOB NOT NULL
);
CREATE INDEX ICCProfileByDigest ON ICCProfile (MD5Hash);
CREATE TABLE ColorVector (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ColorSpace TEXT NOT NULL,
  Illumination TEXT,
  Observer TEXT,
  Value0 REAL,
  Value1 REAL,
  Value2 REAL
);
CREATE TABLE MeasureSequence (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  CreationDateTime TEXT NOT NULL,
  ICCProfileID INTEGER NOT NULL REFERENCES ICCProfile (ID),
  Instrument TEXT,
  AverageDeltaE REAL,
  AverageDeltaE2000 REAL,
  WhitePointTristimulusID INTEGER REFERENCES ColorVector (ID),
  BlackPointTristimulusID INTEGER REFERENCES ColorVector (ID),
  Deleted TEXT NOT NULL DEFAULT 'false'
);
CREATE INDEX MeasureSequenceByDate ON MeasureSequence (CreationDateTime);
CREATE TABLE Sample (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MeasureSequenceID INTEGER NOT NULL REFERENCES MeasureSequence (ID),
  DisplayedRGBColorVectorID INTEGER NOT NULL REFERENCES ColorVector (ID),
  TargetLabColorVectorID INTEGER NOT NULL REFERENCES ColorVector (ID),
  MeasuredXYZColorVectorID INTEGER NOT NULL REFERENCES ColorVector (ID),
  DeltaE REAL,
  DeltaE2000 REAL
);
CREATE INDEX SampleBySequence ON Sample (MeasureSequenceID);
INSERT INTO Information (InfoKey, Value) VALUES ('DBVersion', 2006010602);
