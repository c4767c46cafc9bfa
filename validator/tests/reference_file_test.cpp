/*
 * Feeds short texts in the reference file format to the parser and compares the colours it
 * returns, or the reason it gives for refusing them. ReferenceText assembles a whole file around
 * the part a case is about, and Error turns a refusal into a string that can be compared. The
 * tests work on strings in memory except the last, which goes through the disk to reach
 * ReadReferenceFile. One test switches the numeric locale, which belongs to the whole process and
 * not to the test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <fstream>

#include "metrics/utilities/exceptions.h"
#include "validator/reference_file.h"

using Norvane::Utilities::Exceptions::RuntimeException;

namespace {

std::string ReferenceText(const std::string& header, const std::string& format, const std::string& data,
                          const std::string& eol = "\n") {
  return header + "BEGIN_DATA_FORMAT" + eol + format + eol + "END_DATA_FORMAT" + eol + "BEGIN_DATA" + eol + data +
         "END_DATA" + eol;
}

const std::string kFormat = "Sample_Name RGB_R RGB_G RGB_B";

// The parser's error and what it says is wrong with the text.
std::string Error(const std::string& text) {
  try {
    ParseReference(text);
  } catch (const InvalidReferenceFile& e) {
    return std::string(e.GetStandardMessage()) + ": " + e.Reason();
  }
  // Cannot be mistaken for a refusal, whose text starts with the standard message. An exception of
  // another type is not caught here and fails the test.
  return "parsed";
}

TEST(ReferenceFileTest, ReadsTheColoursInFileOrder) {
  const auto triples = ParseReference(
      ReferenceText("CGATS.17\nORIGINATOR \"x\"\n\n", kFormat, "A1 0 255 127.9\nB2\t1e2  +2.5 0.0\nA1 0 255 127\n"));
  // Fractions are cut off, not rounded: 127.9 gives 127 and +2.5 gives 2. Tabs and runs of spaces
  // both separate values, and the repeated name A1 keeps both of its colours.
  const std::vector<RGBTriple> expected = {{0, 255, 127}, {100, 2, 0}, {0, 255, 127}};
  EXPECT_EQ(triples, expected);
}

TEST(ReferenceFileTest, EmptyDataBlockGivesNoColours) {
  EXPECT_TRUE(ParseReference(ReferenceText("", kFormat, "")).empty());
}

TEST(ReferenceFileTest, LineEndsOfEverySystemAreAccepted) {
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    const std::string text = ReferenceText("head" + eol, "Sample_ID\tRGB_R RGB_G  RGB_B  ", "1 1 2 3  " + eol, eol);
    EXPECT_EQ(ParseReference(text).size(), 1u);
  }
  // Mixes the three line ends in one text and leaves END_DATA without one. CR LF has to count as a
  // single end: read as two, it would put a blank line before END_DATA, which is refused.
  EXPECT_EQ(ParseReference("h\r\nBEGIN_DATA_FORMAT\rSample_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\r\n"
                           "BEGIN_DATA\n1 1 2 3\r2 4 5 6\r\nEND_DATA")
                .size(),
            2u);
}

TEST(ReferenceFileTest, TextAfterEndDataIsIgnored) {
  EXPECT_EQ(ParseReference(ReferenceText("", kFormat, "x 1 2 3\n") + "BEGIN_DATA\ngarbage \x01\xff").size(), 1u);
}

// Each is refused as "Invalid reference file", with what is wrong: the
// first line that does not read and what belongs there.
TEST(ReferenceFileTest, MalformedFilesAreRejectedWithWhatIsWrong) {
  const std::string format = "does not read on line 2, where the data format (Sample_Name or Sample_ID, RGB_R, "
                             "RGB_G, RGB_B) belongs";
  const auto colourOnLine = [](int line) {
    return "does not read on line " + std::to_string(line) +
           ", where a colour (a name, then red, green and blue) or END_DATA belongs";
  };
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "is empty (0 bytes)"},
      {"\n  \r\n\t\n\r", "holds only blank lines"},
      {"Colours to check:\nred, green and blue\n", "holds no line BEGIN_DATA_FORMAT"},
      {ReferenceText("", "sample_ID RGB_R RGB_G RGB_B", "a 1 2 3\n"), format},
      {ReferenceText("", "SampleID RGB_R RGB_G RGB_B", "a 1 2 3\n"), format},
      {ReferenceText("", "Sample_Name RGB_R RGB_G", "a 1 2\n"), format},
      {ReferenceText("", kFormat, "a_1 1 2 3\n"), colourOnLine(5)},
      {ReferenceText("", kFormat, "a-1 1 2 3\n"), colourOnLine(5)},
      {ReferenceText("", kFormat, " a 1 2 3\n"), colourOnLine(5)},
      {ReferenceText("", kFormat, "a 1 2 3\n\nb 1 2 3\n"), colourOnLine(6)},
      {ReferenceText("", kFormat, "a 1 2\n"), colourOnLine(5)},
      {ReferenceText("", kFormat, "a 1 2 3 4\n"), colourOnLine(5)},
      {ReferenceText("", kFormat, "a 1 2 nan\n"), colourOnLine(5)},
      {ReferenceText("", kFormat, "a 1 2 3"), colourOnLine(5)},
      {ReferenceText("two\r\nlines\r\n", kFormat, "a 1 2 3\r\nb 1 2\r\n", "\r\n"), colourOnLine(8)},
      {ReferenceText("two\rlines\r", kFormat, "a 1 2 3\rb 1 2\r", "\r"), colourOnLine(8)},
      {ReferenceText("", kFormat, "a 1 2 3\n").insert(0, "text BEGIN_DATA_FORMAT\n"),
       "does not read on line 1, where BEGIN_DATA_FORMAT belongs"},
      {"BEGIN_DATA_FORMAT\nSample_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n\nBEGIN_DATA\nEND_DATA\n",
       "does not read on line 4, where BEGIN_DATA belongs"},
      {"BEGIN_DATA_FORMAT\nSample_ID RGB_R RGB_G RGB_B\nBEGIN_DATA\nEND_DATA\n",
       "does not read on line 3, where END_DATA_FORMAT belongs"},
      {"BEGIN_DATA_FORMAT\nSample_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\na 1 2 3\n",
       "holds no line END_DATA"},
  };
  for (const auto& [text, reason] : cases) EXPECT_EQ(Error(text), "Invalid reference file: " + reason) << text;
}

TEST(ReferenceFileTest, ValuesOutsideTheByteRangeAreRejected) {
  // The range applies to the value before its fraction is cut: 255.5 is refused although it would
  // cut to 255. The message quotes the value as the file writes it, 1e3 and not 1000.
  for (const char* value : {"255.5", "-1", "256", "1e3", "300"})
    EXPECT_EQ(Error(ReferenceText("", kFormat, std::string("a 0 1 2\nb 0 ") + value + " 0\n")),
              std::string("Invalid reference file: holds the value ") + value + " on line 6, outside 0 to 255")
        << value;
  EXPECT_EQ(ParseReference(ReferenceText("", kFormat, "a -0 255 0.99\n"))[0], (RGBTriple{0, 255, 0}));
}

// The program runs in the locale of its environment (Qt sets the C
// library's from it); a German one writes a decimal comma.  The values of
// a reference file are read with their decimal point all the same.
TEST(ReferenceFileTest, ValuesReadTheSameUnderADecimalCommaLocale) {
  // Copied into a string because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  const char* found = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
    if ((found = std::setlocale(LC_NUMERIC, name)) != nullptr) break;
  ASSERT_NE(found, nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
  // Each row has a decimal point that a reader following the locale would stop at: 2.55e2 would
  // give 2 instead of 255.
  const struct {
    const char* values;
    RGBTriple expected;
  } cases[] = {
      {"2.55e2 1.28e2 0", {255, 128, 0}},
      {"127.5 0.5e1 2E2", {127, 5, 200}},
      {"1e0 12.75 +2.5e+1", {1, 12, 25}},
  };
  for (const auto& c : cases) {
    const auto triples = ParseReference(ReferenceText("", kFormat, std::string("red ") + c.values + "\n"));
    ASSERT_EQ(triples.size(), 1u) << c.values;
    EXPECT_EQ(triples[0], c.expected) << c.values;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ReferenceFileTest, ReadsFilesAndNamesAnUnreadableOne) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("ref.txt").toStdString();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << ReferenceText("", kFormat, "a 10 20 30\n");
  EXPECT_EQ(ReadReferenceFile(Norvane::Utilities::FileSystem::File(path)).size(), 1u);
  const std::string missing = dir.filePath("none.txt").toStdString();
  try {
    ReadReferenceFile(Norvane::Utilities::FileSystem::File(missing));
    FAIL();
  } catch (const RuntimeException& e) {
    EXPECT_EQ(std::string(e.GetStandardMessage()), "File \"" + missing + "\" is not Accessable");
  }
}

}  // namespace
