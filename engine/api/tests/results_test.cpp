// The calculation entry and the profile results: description, creator
// text, the profile reference and the export's file name.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "colorlib/icc/profile_file.h"
#include "engine/api/calculation.h"
#include "engine/api/tests/owned_handle.h"
#include "framework/core/status.h"
#include "framework/platform/text_utils.h"
#include "engine/api/tsm_session.h"
#include "framework/core/system_services.h"

namespace {

// The calls share one handle and build on each other: description and creator are stored even
// though the calculation then fails for want of chart data.
TEST(TsmCalcProfile, TakesTheDescriptionAndWritesTheCreator) {
  Handle handle(TSMInit(kTsmPrinter));
  // Without chart data the calculation stops before any profile is made.
  EXPECT_EQ(TSMCalcProfile(handle.get(), "My Printer", nullptr, nullptr), kQsaNoCalculationData);
  EXPECT_STREQ(handle->description, "My Printer");
  EXPECT_STREQ(handle->creator, "Hueloom 5.0.6 1.75.16.2 May 31 2006");
  EXPECT_EQ(handle->progress, nullptr);
  EXPECT_EQ(TSMCalcProfile(handle.get(), nullptr, nullptr, nullptr), kQsaNoCalculationData);
  EXPECT_STREQ(handle->description, "Untitled");
  // The refused call must leave the "Untitled" of the call before. A text of 255 characters is
  // still taken, which shows in the failure moving on to the missing chart data.
  EXPECT_EQ(TSMCalcProfile(handle.get(), std::string(256, 'd').c_str(), nullptr, nullptr), kQsaBadArgument);
  EXPECT_STREQ(handle->description, "Untitled");
  EXPECT_EQ(TSMCalcProfile(handle.get(), std::string(255, 'd').c_str(), nullptr, nullptr), kQsaNoCalculationData);
}

TEST(TsmCalcProfile, MakeProfileDescribesTheProfileByItsFileName) {
  Handle handle(TSMInit(kTsmMonitor));
  struct Case {
    const char* path;
    const char* description;
  } cases[] = {{"C:\\out\\My Printer.icc", "My Printer.icc"}, {"dir/prof.icc", "prof.icc"}, {"plain.icc", "plain.icc"}};
  // The description is what follows the last slash or backslash, whichever system the test runs
  // on, and it keeps the extension. It is set before the missing data stops the call.
  for (const Case& c : cases) {
    EXPECT_EQ(TSMMakeProfile(handle.get(), c.path, nullptr, nullptr), kQsaNoCalculationData);
    EXPECT_STREQ(handle->description, c.description);
  }
  EXPECT_EQ(TSMMakeProfile(handle.get(), nullptr, nullptr, nullptr), kQsaBadArgument);
  EXPECT_EQ(TSMMakeProfile(handle.get(), std::string(1024, 'p').c_str(), nullptr, nullptr), kQsaBadArgument);
}

TEST(TsmProfileRef, AnswersNoProfileBeforeACalculation) {
  Handle handle(TSMInit(kTsmScanner));
  // The pointer starts out non-null, so that finding it null afterwards proves that the call
  // cleared it. It is only compared, never followed.
  QsaProfileRec* profile = reinterpret_cast<QsaProfileRec*>(&handle);
  EXPECT_EQ(TSMGetProfileRef(handle.get(), &profile), kQsaNoProfileCalculated);
  EXPECT_EQ(profile, nullptr);
  EXPECT_EQ(TSMGetProfileRef(handle.get(), nullptr), kQsaNoProfileCalculated);
  // With a usable path the export reports the missing profile; the overlong path is refused with
  // another status on the same handle, so the length is checked first.
  EXPECT_EQ(TSMExportProfile(handle.get(), "never.icc"), kQsaNullRecord);
  EXPECT_EQ(TSMExportProfile(handle.get(), std::string(1024, 'p').c_str()), kQsaBadArgument);
}

TEST(TsmExportProfile, NamesTheFileAfterASafeFormOfTheDescription) {
  // Separators and characters that Windows forbids become underscores, and so does a dot that
  // follows a dot: "../" turns into ".__". Dots and spaces at the end are dropped, an empty text
  // becomes "Untitled", and reserved device names such as CON get an underscore in front, even
  // with an extension.
  struct Case {
    const char* description;
    const char* name;
  } cases[] = {
      {"My Printer.icc", "My Printer.icc"}, {"../../etc/passwd", ".__.__etc_passwd"}, {"C:\\Windows\\x", "C__Windows_x"},
      {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"}, {"CON", "_CON"},                     {"lpt1.icc", "_lpt1.icc"},
      {"name. . ", "name"},                  {"", "Untitled"},                      {"...", "._"},
      {"line\nbreak", "line_break"},
  };
  for (const Case& c : cases) {
    char name[kTsmPathSize];
    QsaSafeFileName(c.description, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.description;
  }
}

TEST(TsmExportProfile, WritesTheSessionsProfileToTheSafeName) {
  Handle handle(TSMInit(kTsmPrinter));
  char temp[256];
  ASSERT_EQ(QsaGetTempPath(temp), kQsaOk);
  std::string folder = std::string(temp) + "engine_export_test";
  // The result is not checked, because the folder may be left from an earlier run; if it could not
  // be made, changing into it fails below.
  QsaCreateDirectory(folder.c_str());
  char saved[1024];
  // An export without a path writes to the current directory, so the test moves into its own
  // folder and has to note the old one first.
  ASSERT_EQ(QsaGetCurrentDirectory(saved, sizeof saved), kQsaOk);
  ASSERT_EQ(QsaSetCurrentDirectory(folder.c_str()), kQsaOk);

  QsaProfileRec* profile = nullptr;
  ASSERT_EQ(QsaICCNewProfile(&profile, nullptr), kQsaOk);
  // A new profile put straight into the session takes the place of a calculation, which would need
  // chart data.
  handle->session->profile = profile;
  // The description tries to climb out of the folder. ".." gives "._", and the slash and the colon
  // give an underscore each, which makes ".__Printer_One".
  std::strcpy(handle->description, "../Printer:One");
  EXPECT_EQ(TSMExportProfile(handle.get(), nullptr), kQsaOk);
  QsaProfileLocation written{};
  std::strcpy(written.path, ".__Printer_One");
  QsaICCHeader header{};
  EXPECT_EQ(QsaICCReadHeaderFromFile(&written, &header), kQsaOk);
  // 'acsp' is the signature in every ICC header, so the file holds a profile and not just any
  // bytes.
  EXPECT_EQ(header.magic, uint32_t(QsaFourCC("acsp")));
  // The name is relative, so the file has to go before the old directory is restored.
  std::remove(".__Printer_One");
  QsaSetCurrentDirectory(saved);
}

}  // namespace
