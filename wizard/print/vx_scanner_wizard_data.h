#pragma once
// The data of the scanner wizard: where the chart's reference values come
// from, whether the original is a reflective chart or a transparency, the
// scanned image; and the file rules of its pages.  The standard reference
// ships below the program folder and is never written; the user's own
// reference (measured with the instrument) lives in the user's data folder
// and is preferred when it can be read.
#include <cstdint>
#include <string>

#include "framework/core/status.h"
#include "wizard/core/vx_file_messages.h"
#include "wizard/core/vx_white_patch.h"
#include "wizard/print/vx_printer_wizard_data.h"

struct QsaPropertyTree;
class THandleColor;

inline constexpr char kVxScannerReferenceFile[] = "Scanner Reference.txt";
inline constexpr char kVxShippedScannerReference[] = "Reference Files\\Scanner\\Scanner Reference.txt";
inline constexpr char kVxScannerTargetLayout[] = "Reference Files\\Scanner\\RGB Scan 1.4.txt";
inline constexpr char kVxCroppingResults[] = "CroppingResults";

// The strings a refused picture or reference file is shown with ("%1" the
// file's name).
enum : int32_t {
  kVxTextUnreadablePicture = 90809,
  kVxTextNotRgbPicture = 95280,  // "%2" the picture's colour space
  kVxTextReferenceIsProfile = 95282,  // "%2" the profile's class
  kVxTextGreyscale = 95283,           // a grey picture's colour space, as kVxTextNotRgbPicture names it
  kVxTextCutOffPicture = 95202,
  kVxTextPictureTooBig = 95284,
  kVxTextReferenceRows = 95204,  // "%2" patches that do not fill rows of "%3"
  kVxTextUnreadableReference = 95205,
  kVxTextChooseReference = 95233,
  kVxTextReferenceCutOff = 95234,
  kVxTextScannedWhite = 95235,  // "%1" the scan, "%2" the patch, "%3" .. "%5" its L*, a*, b*
  kVxTextScanTurned = 93752,    // the same, and "%6" the reference's white
  kVxTextReferenceEmpty = 95275,
  kVxTextReferenceZeroByte = 95276,
  kVxTextReferenceNotANumber = 95277,
  kVxTextReferenceImpossible = 95278,
  kVxTextReferenceSetCount = 95279,
  kVxTextReferenceBands = 93801,  // "%2" the bands of its spectra
  kVxTextReferenceTooManyPatches = 93805,  // "%2" the most patches a file may hold
};

class TVxScannerWizardData : public TVxPrinterWizardData {
 public:
  explicit TVxScannerWizardData(TVxHandleCloser closer = nullptr);

  bool IsScannerWizardData() const override { return true; }
  int32_t ScansTransparency() const override { return reflectiveOriginal ? 0 : 1; }
  int32_t MeasuresChart() const override { return measureReference; }
  // The scanner target's layout.
  std::string MeasuredChart() const override { return kVxScannerTargetLayout; }

  int32_t measureReference = 0;
  int32_t referenceWritable = 1;
  int32_t reflectiveOriginal = 1;
  std::string scannedImagePath;  // the program folder until an image is chosen
};

// Where the scanner wizard's files are: the program folder (shipped files,
// "Scan Tiffs", "Measurement data") and the user's data folder (the
// user's reference).
struct VxScannerFolders {
  std::string program;
  std::string userData;
};
// The program folder and the user's data folder of this run.
VxScannerFolders VxCurrentScannerFolders();
// The user's reference in the user's data folder.
std::string VxUserScannerReference(const VxScannerFolders& folders);

// Where the standard reference values came from: the user's reference (the
// wizard wrote it there when the user measured the printed target, or the
// user put the file there) or the one shipped with the program; none when
// neither could be read.
enum class VxScannerReferenceOrigin { kNone, kUsers, kShipped };
// The standard reference into the data's reference set (the set before is
// freed): the user's reference when it can be read, else the shipped one;
// the set stays null when neither can.  Its origin into *origin when given.
QsaStatus VxLoadStandardScannerReference(TVxScannerWizardData* data, const VxScannerFolders& folders,
                                         VxScannerReferenceOrigin* origin = nullptr);
// The scanner target's layout with its device RGB values; null when it
// cannot be read.
QsaMeasData* VxLoadScannerTargetLayout(const VxScannerFolders& folders);
// A reference file of the user's choice into the data's reference set;
// on failure the set is null and the message (when given) names the file
// and says why: it is a colour profile (20710), it was cut off, it does
// not read as chart values (by the reader's fault), or its patches do not
// fill its rows (20710: nothing could be found on a chart from them).
QsaStatus VxLoadScannerReferenceFile(TVxScannerWizardData* data, const char* path, std::string* message = nullptr);
// Whether the patches fill whole rows of the set's row length, or lie in
// one of the standard layouts.
bool VxPatchesFillRows(int32_t count, int32_t rowLength);

// The string a picture that cannot be read is shown with:
// kVxTextCutOffPicture for a file cut off, kVxTextPictureTooBig for one
// with more pixels than a pixmap may hold, else kVxTextUnreadablePicture.
int32_t VxUnreadablePictureText(QsaStatus status);
// The message of such a string for the picture: a TIFF file that holds
// what the reader does not read (QsaTiffFindUnreadInFile) named with it.
std::string VxUnreadablePictureMessage(int32_t text, const char* path);
// 0 when the image can be read and is RGB, else the string to show
// (VxUnreadablePictureText, kVxTextNotRgbPicture);
// space (when given) receives the colour space of a picture that reads.
int32_t VxCheckScannedImage(const char* path, icColorSpaceSignature* space = nullptr);
// The message of a refusal of VxCheckScannedImage: the file's name and,
// for a picture of another colour space than RGB, that space.
std::string VxScannedImageMessage(int32_t refusal, const char* path, icColorSpaceSignature space);

// The corners stored for this image: the "CroppingResults" subtree of the
// preferences, made afresh (with "ScannedDataFileSpec" = the path) when it
// belongs to another image.  Null without preferences or memory.
QsaPropertyTree* VxCroppingResultsFor(QsaPropertyTree* preferences, const char* imagePath);
// The sample set as a copy of the reference set in the image's colour
// space, every patch averaged from the quadrilateral the corners (column
// and row of P0 .. P3) mark on the image.  21002 without a reference set
// or memory; the mapping's status otherwise.
QsaStatus VxApplyScannerCrop(TVxScannerWizardData* data, THandleColor* image, const int32_t* corners);

// The question asked when the patch the scan shows as its white is no
// white in the reference: what likely went wrong (another chart, another
// reference file, the corners), how to go back, and whether to go on.
// With the reference's white where the scan shows its white once turned
// by half a turn (turned), the scan is named as turned and the rotate
// buttons as the remedy.
std::string VxScannedWhiteQuestion(const VxWhitePatch& white, const char* scanPath,
                                   const VxWhitePatch* turned = nullptr);

// Whether the user's reference can be written (its folder is made when
// missing).
bool VxScannerReferenceWritable(const VxScannerFolders& folders);
// Takes the measured chart as the scanner's reference: written to the
// user's reference when that can be written and read back as the
// reference set, else read from the measurement the user saved, while it
// holds the readings (none taken since).  The shipped reference is never
// touched.  20003 when neither is possible.
QsaStatus VxCommitScannerReference(TVxScannerWizardData* data, const VxScannerFolders& folders);
// Coming back to the save step: the measurement from the user's reference
// as the sample set and the target's layout as the reference set.
QsaStatus VxRestoreScannerMeasurement(TVxScannerWizardData* data, const VxScannerFolders& folders);
