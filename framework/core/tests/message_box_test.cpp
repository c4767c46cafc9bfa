#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/core/messages.h"
#include "framework/core/string_tables.h"
#include "framework/core/tests/box_reader.h"
#include "framework/core/tests/message_box_answerer.h"

TEST(MessageBoxes, ErrorsShowTheirTextsAndAnswersMapToStatuses) {
  QsaSetMessageCaption("Test caption");
  QsaLoadStrings("English");
  BoxReader system;
  EXPECT_EQ(ShowAndRead(system, [] { return QsaShowError(-5, nullptr); }), kQsaOk);
  EXPECT_EQ(system.text, "System error: -5");
  BoxReader unknown;
  ShowAndRead(unknown, [] { return QsaShowError(31999, nullptr); });
  EXPECT_EQ(unknown.text, "Unknown error: 31999");
  EXPECT_EQ(QsaShowError(kQsaCancelled, nullptr), kQsaOk);  // no box at all

  BoxReader no;
  no.button = IDNO;
  EXPECT_EQ(ShowAndRead(no, [] { return QsaMessageBox("Go on?", kQsaBoxYesNo, nullptr, nullptr, 0); }),
            kQsaAnsweredNo);
  EXPECT_EQ(no.text, "Go on?");
  BoxReader cancel;
  cancel.button = IDCANCEL;
  EXPECT_EQ(ShowAndRead(cancel, [] { return QsaMessageBox("Sure?", kQsaBoxOkCancel, nullptr, nullptr, 2); }),
            kQsaCancelled);
  QsaSetMessageCaption(nullptr);
}

// The patient answerer that every test program of this tree runs: a box
// left alone is told as a failure with its text and then closed.
TEST(MessageBoxes, APatientAnswererFailsTheTestWithTheTextOfABoxLeftAlone) {
  constexpr DWORD kPatience = 300;
  DWORD waited = 0;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        test_boxes::BoxAnswerer answerer({IDNO}, kPatience, [](const std::string& text) {
          ADD_FAILURE() << "nobody answered \"" << text << "\"";
        });
        const DWORD start = GetTickCount();
        EXPECT_EQ(QsaMessageBox("Left alone", kQsaBoxYesNo, "Test caption", nullptr, 0), kQsaAnsweredNo);
        waited = GetTickCount() - start;
      },
      "nobody answered \"Left alone\"");
  EXPECT_GE(waited, kPatience);
}
