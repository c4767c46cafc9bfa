// The pictures beside the program, as the program reads them under Wine:
// every JPEG of its "Screens" folder (pages, buttons, help) goes through
// the picture loader.  A picture the loader refuses is never drawn: a row
// of tick boxes without its background, a button without its face.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/system_services.h"
#include "imaging/formats/pixmap.h"
#include "wizard/core/vx_jpeg_image_win32.h"

namespace fs = std::filesystem;

TEST(ProgramPictures, EveryPictureBesideTheProgramLoads) {
  char program[1024] = {};
  QsaGetProgramFolder(program);
  const fs::path english = fs::path(program) / "Screens" / "English";
  // Pictures of the three-part buttons among them, made of greys only.
  for (const char* part : {"ToggleButtonMiddle.jpg", "ToggleButtonRight.jpg", "RadioButtonMiddle.jpg"})
    ASSERT_TRUE(fs::exists(english / part)) << (english / part).string();
  std::vector<std::string> refused;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(english)) {
    if (entry.path().extension() != ".jpg") continue;
    std::string name = fs::relative(entry.path(), english).replace_extension().string();
    for (char& c : name)
      if (c == '/') c = '\\';
    QsaPixmap* picture = nullptr;
    if (VxLoadScreenPixmap(name.c_str(), &picture) != kQsaOk || !picture) refused.push_back(name);
    QsaDisposePixmap(picture);
  }
  EXPECT_EQ(refused, std::vector<std::string>{});
}
