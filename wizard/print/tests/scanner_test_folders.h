/*
 * Composes small CGATS texts and writes them into a temporary tree of its own, whose paths go to
 * the wizard's code through `folders`. The constructor clears the tree before filling it and the
 * destructor deletes it, so the object has to outlive whatever still reads those paths. The user
 * folder starts empty; a test that wants a reference there writes it to User() itself.
 */
#pragma once
// A program folder and a user data folder of their own for the scanner
// wizard's tests: the shipped reference and the target's layout below the
// program folder, removed with the fixture.
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/platform/tests/temp_names.h"
#include "wizard/print/vx_scanner_wizard_data.h"

namespace scanner_test {

// A Lab chart of two rows of `columns` patches, every value offset by `shift`.
inline std::string LabChart(int columns, double shift) {
  std::string text = "CGATS.17\nQSAROWLENGTH " + std::to_string(columns) +
                     "\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                     "NUMBER_OF_SETS " + std::to_string(2 * columns) + "\nBEGIN_DATA\n";
  // With 3 columns and no shift the six patches run from (20, -5, 4) to (35, 0, -1).
  for (int i = 0; i < 2 * columns; ++i)
    text += std::to_string(i + 1) + " " + std::to_string(20 + 3 * i + shift) + " " + std::to_string(i - 5 + shift) +
            " " + std::to_string(4 - i + shift) + "\n";
  return text + "END_DATA\n";
}

// Same shape as LabChart, so both describe the same number of patches for equal `columns`. Red
// climbs and blue falls by 10 a patch; up to 13 columns the values stay within 0 to 255.
inline std::string RgbLayout(int columns) {
  std::string text = "CGATS.17\nQSAROWLENGTH " + std::to_string(columns) +
                     "\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
                     "NUMBER_OF_SETS " + std::to_string(2 * columns) + "\nBEGIN_DATA\n";
  for (int i = 0; i < 2 * columns; ++i)
    text += std::to_string(i + 1) + " " + std::to_string(10 * i) + " 128 " + std::to_string(255 - 10 * i) + "\n";
  return text + "END_DATA\n";
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // Binary mode keeps each "\n" one byte on Windows too. The temporary stream closes at the end of
  // the statement, so the text can be read back at once.
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Folders {
  // With `shipped` or `layout` false that file is left out, but its folder is still made.
  explicit Folders(const std::string& name, bool shipped = true, bool layout = true)
      : root(temp_names::UniqueTempPath(name)) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "program" / "Reference Files" / "Scanner");
    std::filesystem::create_directories(root / "user");
    if (shipped) WriteFile(Shipped(), LabChart(3, 0));
    if (layout) WriteFile(root / "program" / "Reference Files" / "Scanner" / "RGB Scan 1.4.txt", RgbLayout(3));
    folders.program = (root / "program").string();
    folders.userData = (root / "user").string();
  }
  ~Folders() {
    // The overload with an error code does not throw on a file that cannot be removed, which in a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path Shipped() const { return root / "program" / "Reference Files" / "Scanner" / "Scanner Reference.txt"; }
  std::filesystem::path User() const { return root / "user" / "Scanner Reference.txt"; }

  std::filesystem::path root;
  VxScannerFolders folders;
};

}  // namespace scanner_test
