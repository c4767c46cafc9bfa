// The system's open and save dialogs, driven as a person would: a helper
// thread finds the dialog window by its title and presses OK or Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/property_tree.h"
#include "framework/core/string_tables.h"
#include "framework/core/tests/file_dialog_answerer.h"
#include "framework/platform/file_dialogs.h"
#include "framework/platform/file_selection.h"
#include "framework/platform/paths.h"

namespace {

// Waits (at most 30 s) for the window titled title and sends it the button.
class DialogDriver {
 public:
  DialogDriver(const char* title, int button)
      : thread_([this, title, button] {
          for (int tries = 0; tries < 300 && !found_; ++tries) {
            HWND window = FindWindowA(nullptr, title);
            if (window && IsWindowVisible(window)) {
              found_ = true;
              PostMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            } else {
              Sleep(100);
            }
          }
        }) {}
  ~DialogDriver() { thread_.join(); }
  bool found() const { return found_; }

 private:
  std::atomic<bool> found_{false};
  std::thread thread_;
};

std::string TempFolder() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  std::string path = std::string(folder) + "qsa_dialogs\\";
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

}  // namespace

TEST(FileDialogs, ChoicesComeBackAndTheFolderIsReused) {
  std::string folderText = TempFolder();
  std::string existing = folderText + "chart.tif";
  if (FILE* f = std::fopen(existing.c_str(), "wb")) std::fclose(f);
  DeleteFileA((folderText + "new.tif").c_str());

  char path[kQsaPathSize] = "C:/elsewhere/new.tif";  // the name is proposed, its folder not used
  char folder[kQsaPathSize] = {};
  std::strncpy(folder, folderText.c_str(), kQsaPathSize - 1);
  int32_t kind = 99;
  const int32_t kinds[] = {0, -1};
  {
    DialogDriver driver("Save the chart", IDOK);
    ASSERT_EQ(QsaFileDialog(path, "Save the chart", 2, kinds, &kind, nullptr, true, folder), kQsaOk);
    EXPECT_TRUE(driver.found());
  }
  EXPECT_STREQ(path, (folderText + "new.tif").c_str());
  EXPECT_STREQ(folder, folderText.c_str());
  EXPECT_EQ(kind, 0);

  // The remembered folder and a name in it: the open dialog accepts the existing file.
  std::strcpy(path, "chart.tif");
  {
    DialogDriver driver("Open a chart", IDOK);
    ASSERT_EQ(QsaAskOpenFile(path, 0, nullptr, "Open a chart", folder), kQsaOk);
    EXPECT_TRUE(driver.found());
  }
  EXPECT_STREQ(path, existing.c_str());

  // Cancel leaves path and folder as they were.
  std::strcpy(path, "other.tif");
  {
    DialogDriver driver("Cancel me", IDCANCEL);
    EXPECT_EQ(QsaAskSaveFile(path, "Cancel me", 2, nullptr, folder), kQsaCancelled);
    EXPECT_TRUE(driver.found());
  }
  EXPECT_STREQ(path, "other.tif");
  EXPECT_STREQ(folder, folderText.c_str());

  // Saving and opening in one step.
  std::strcpy(path, "opened.txt");
  FILE* file = nullptr;
  {
    DialogDriver driver("Save and open", IDOK);
    ASSERT_EQ(QsaAskSaveFileAndOpen(&file, path, "Save and open", 5, nullptr, folder), kQsaOk);
  }
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_STREQ(path, (folderText + "opened.txt").c_str());
  DeleteFileA(path);
  DeleteFileA(existing.c_str());
}

TEST(FileDialogs, ASelectionOffersTheRememberedNameAndFolderNextTime) {
  std::string folderText = TempFolder();
  std::string chosen = folderText + "picked.txt";
  DeleteFileA(chosen.c_str());
  QsaPropertyTree* tree = QsaNewPropertyTree();
  TSelectDstSrcFileDialog first;
  first.Init("picked.txt", "Pick a destination", 5, nullptr, folderText.c_str(), "Destination", tree);
  {
    DialogDriver driver("Pick a destination", IDOK);
    ASSERT_EQ(first.SelectDestination(nullptr), kQsaOk);
  }
  char file[kQsaPathSize];
  first.GetFile(file);
  EXPECT_STREQ(file, chosen.c_str());

  TSelectDstSrcFileDialog next;  // no file, no folder: both come from the tree
  next.Init(nullptr, "Pick again", 5, nullptr, nullptr, "Destination", tree);
  {
    DialogDriver driver("Pick again", IDOK);
    ASSERT_EQ(next.SelectDestination(nullptr), kQsaOk);
  }
  next.GetFile(file);
  EXPECT_STREQ(file, chosen.c_str());
  {
    DialogDriver driver("Pick again", IDCANCEL);
    EXPECT_EQ(next.SelectSource(nullptr), kQsaCancelled);
  }
  next.GetFile(file);
  EXPECT_STREQ(file, chosen.c_str());
  QsaDisposePropertyTree(tree, true);
}

namespace {

// The names of the files and folders in the folder (given with its
// separator at the end).
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA entry{};
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
  for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &entry) != FALSE)
    names.insert(entry.cFileName);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  return names;
}

// A folder as the dialog reports it, for comparison: no separator at the
// end, in one case.
std::string Comparable(std::string folder) {
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  for (char& c : folder) c = char(std::tolower(static_cast<unsigned char>(c)));
  return folder;
}

}  // namespace

// A name the caller proposes is the one the dialog offers, in the folder
// remembered under the key; without a name the remembered file is offered.
TEST(FileDialogs, AProposedNameIsOfferedInTheRememberedFolder) {
  const std::string folderText = TempFolder();
  const std::string remembered = folderText + "remembered\\";
  CreateDirectoryA(remembered.c_str(), nullptr);
  QsaPropertyTree* tree = QsaNewPropertyTree();
  QsaSetStringProperty(tree, "OtherProfileFile", (remembered + "table.icc").c_str());
  QsaSetStringProperty(tree, "OtherProfileFolder", remembered.c_str());
  const struct {
    const char* proposed;  // null: none
    const char* offered;
  } cases[] = {{"Scanner_1.icc", "Scanner_1.icc"}, {nullptr, "table.icc"}, {"", "table.icc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed ? c.proposed : "no name");
    TSelectDstSrcFileDialog selection;
    selection.Init(c.proposed, "Save the profile", 4, nullptr, folderText.c_str(), "OtherProfile", tree);
    test_boxes::FileDialogAnswerer answerer({""});
    EXPECT_EQ(selection.SelectDestination(nullptr), kQsaCancelled);
    const auto shown = answerer.Dialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Save the profile");
    EXPECT_EQ(shown[0].proposed, c.offered);
    EXPECT_EQ(Comparable(shown[0].folder), Comparable(remembered));
  }
  QsaDisposePropertyTree(tree, true);
}

// Choosing a file that exists in a save dialog is asked about once, in the
// program's words; No brings the dialog back in that file's folder with its
// name, where Cancel keeps the file and Yes takes it.
TEST(FileDialogs, ReplacingAFileIsAskedInTheProgramsWords) {
  QsaLoadStrings("English");
  const std::string folderText = TempFolder();
  const std::string existing = folderText + "kept.icc";
  if (FILE* f = std::fopen(existing.c_str(), "wb")) std::fclose(f);
  const std::string question =
      "The folder " + folderText.substr(0, folderText.size() - 1) + " already holds a file named \"kept.icc\". Replace it?";
  const struct {
    std::vector<std::string> answers;
    std::vector<int> boxButtons;
    QsaStatus status;
    size_t dialogs, boxes;
  } cases[] = {
      {{existing, ""}, {IDNO}, kQsaCancelled, 2, 1},
      {{existing, existing}, {IDNO, IDYES}, kQsaOk, 2, 2},
      {{existing}, {IDYES}, kQsaOk, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dialogs << " dialogs, " << c.boxes << " boxes");
    char path[kQsaPathSize] = "proposed.icc";
    char folder[kQsaPathSize] = {};
    std::strncpy(folder, folderText.c_str(), kQsaPathSize - 1);
    test_boxes::FileDialogAnswerer answerer(c.answers, c.boxButtons);
    EXPECT_EQ(QsaAskSaveFile(path, "Save over", 4, nullptr, folder), c.status);
    EXPECT_STREQ(path, c.status == kQsaOk ? existing.c_str() : "proposed.icc");
    EXPECT_EQ(answerer.BoxTexts(), std::vector<std::string>(c.boxes, question));
    const auto shown = answerer.Dialogs();
    ASSERT_EQ(shown.size(), c.dialogs);
    if (c.dialogs == 2) {
      EXPECT_EQ(shown[1].proposed, "kept.icc");
      EXPECT_EQ(Comparable(shown[1].folder), Comparable(folderText));
    }
  }
  // A new name is not asked about.
  char path[kQsaPathSize] = "new.icc";
  char folder[kQsaPathSize] = {};
  std::strncpy(folder, folderText.c_str(), kQsaPathSize - 1);
  DeleteFileA((folderText + "new.icc").c_str());
  test_boxes::FileDialogAnswerer answerer({folderText + "new.icc"});
  EXPECT_EQ(QsaAskSaveFile(path, "Save new", 4, nullptr, folder), kQsaOk);
  EXPECT_TRUE(answerer.BoxTexts().empty());
  DeleteFileA(existing.c_str());
}

// The file a save dialog hands back is the one chosen, whole: a name of
// characters that take two bytes each in the program's UTF-8 (125 of them,
// 254 bytes with the extension), and a path as long as the system takes
// (259 characters).  A path the system does not take, of 260 characters or
// more (typed whole, its folder there or not), is refused in the words of
// a path too long; a name of more bytes than a name of the disk holds
// (Wine keeps its files on the host's disk, whose names have at most 255
// bytes: 126 two-byte characters do not fit) in the words of a name too
// long whatever the folder; a name Windows keeps for a device (the
// console's and the clock's too), in any case, with any extension and with
// blanks before it, in those words (the dialog asked to replace a file
// that was not there, and the save failed as a file that could not be
// written).  The dialog then comes again with
// its name, in its folder where that is there, whose Cancel chooses
// nothing.
TEST(FileDialogs, AChoiceTheSystemTakesComesBackWholeAndOneItDoesNotIsRefusedWithItsCause) {
  QsaLoadStrings("English");
  const std::string folderText = TempFolder(), folder = folderText.substr(0, folderText.size() - 1);
  const auto cyrillic = [](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "\xD0\x96";  // "Zhe"
    return text;
  };
  const char* pathTooLong =
      "the file's name with its folder is too long for the system. Choose a shorter name, or a folder with a "
      "shorter path, then try again.";
  const char* nameTooLong =
      "the file's name alone is too long for the system, whatever the folder. Choose a shorter name, then try again.";
  const char* deviceName =
      "the name is one Windows keeps for a device (CON, CONIN$, CONOUT$, CLOCK$, PRN, AUX, NUL, COM1 to COM9 and "
      "LPT1 to LPT9, with any extension), so no file can have it. Choose another name, then try again.";
  const size_t rest = 259 - folderText.size();  // characters left for a name at the system's limit
  // A path too long: the name's fault alone where the name has more than
  // the 255 characters of any name.
  const auto tooLong = [&](size_t nameLength) { return nameLength > 255 ? nameTooLong : pathTooLong; };
  const struct {
    const char* what;
    std::string name;
    const char* cause;  // null: taken
  } cases[] = {
      {"125 two-byte characters", cyrillic(125) + ".icc", nullptr},
      {"a path of 259 characters", std::string(rest - 4, 'n') + ".icc", nullptr},
      {"a path of 260 characters", std::string(rest + 1 - 4, 'n') + ".icc", tooLong(rest + 1)},
      {"a path of 262 characters", std::string(rest + 3 - 4, 'n') + ".icc", tooLong(rest + 3)},
      {"a path of 300 characters", std::string(rest + 41 - 4, 'n') + ".icc", tooLong(rest + 41)},
      {"a path of 300 characters in a folder that is not there",
       "no folder\\" + std::string(rest + 41 - 14, 'n') + ".icc", tooLong(rest + 41 - 10)},
      {"a path of 600 characters",
       "no folder\\" + std::string(250, 'f') + "\\" + std::string(rest + 341 - 265, 'n') + ".icc",
       tooLong(rest + 341 - 261)},
      {"126 two-byte characters", cyrillic(126) + ".icc", nameTooLong},
      {"145 two-byte characters", cyrillic(145) + ".icc", nameTooLong},
      {"a printer's device name", "prn.icc", deviceName},
      {"a console's, in capitals", "CON.ICC", deviceName},
      {"a port's, with two extensions", "com1.tar.icc", deviceName},
      {"a port's, with a blank before its extension", "Lpt9 .icc", deviceName},
      {"the console's input (no file there to replace)", "CONIN$.txt", deviceName},
      {"the console's output, in small letters, with a blank", "conout$ .icc", deviceName},
      {"the clock's, with two extensions", "Clock$.tar.icc", deviceName},
  };
  const std::set<std::string> before = Entries(folderText);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string chosen = folderText + c.name;
    char path[kQsaPathSize] = "proposed.icc";
    char start[kQsaPathSize] = {};
    std::strncpy(start, folderText.c_str(), kQsaPathSize - 1);
    test_boxes::FileDialogAnswerer answerer({chosen, ""});
    EXPECT_EQ(QsaAskSaveFile(path, "Save the name", 4, nullptr, start), c.cause ? kQsaCancelled : kQsaOk);
    EXPECT_STREQ(path, c.cause ? "proposed.icc" : chosen.c_str());
    EXPECT_EQ(Entries(folderText), before) << "the dialog leaves no file";
    const auto shown = answerer.Dialogs();
    if (!c.cause) {
      EXPECT_EQ(shown.size(), 1u);
      EXPECT_TRUE(answerer.BoxTexts().empty());
      continue;
    }
    const size_t cut = chosen.rfind('\\');
    const std::string name = chosen.substr(cut + 1), nameFolder = chosen.substr(0, cut);
    std::vector<std::string> boxes = answerer.BoxTexts();
    for (std::string& box : boxes)  // long words broken
      box.erase(std::remove(box.begin(), box.end(), '\n'), box.end());
    EXPECT_EQ(boxes, std::vector<std::string>{"The file \"" + name + "\" could not be saved in " + nameFolder + ": " +
                                              c.cause});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].proposed, name);
    EXPECT_EQ(Comparable(shown[1].folder), Comparable(nameFolder == folder ? folderText : folder))
        << "where the folder is not there, the one the dialog was in";
  }
}
