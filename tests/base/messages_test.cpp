/*
 * Tests the message catalog and message boxes through a recording host that stores each box and
 * returns queued answers. The functions share MyMsg, the pending status text, and LastShownMsg, so
 * the fixture clears both first. Box kinds choose caption, buttons and icon; status kinds only set
 * MyMsg, which TakeStatusMsg hands to one window.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include "support/recording_host.h"

namespace shell {
namespace {

// A member host is fresh for every test, so boxes and queued answers never carry over.
class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both are process-wide; without this a test would see the status left by the one before.
    MyMsg = "";
    LastShownMsg = "";
  }
  test_support::RecordingHost host;
};

TEST_F(MessagesTest, CatalogTextsAndFallbacks) {
  struct Case {
    std::int32_t nr;
    std::string text;  // Windows-1252
  } cases[] = {
      {2, "Hittar ej filen"},
      {7, "Ok\xE4nt nummer i msgtextanrop=      7"},
      {300, "Ok\xE4nt nummer i msgtextanrop=    300"},
      {12345, "Ok\xE4nt nummer i msgtextanrop=  12345"},
      {-16, "Ok\xE4nt nummer i msgtextanrop= -   16"},
      // Wider numbers are cut to their first six characters.
      {-1234567, "Ok\xE4nt nummer i msgtextanrop= -12345"},
      {10200, "Btree: FindKey: Ej funnen"},
      {10012, "Btree: GetPage: Skadad indexsida"},
      {9999, "Btree: errornr=  9999"},
      {9500, "Btree: IOresult=  0"},
      {9900, "Btree: Filv\xE4gen finns inte!"},
      {10150, "Btree: Ogiltigt \"opening mode\""},
      {99, "."},
      {-15, "Ogiltigt drivrutinnummer"},
      {303, " existerar redan. Kopiera "},
      {502, "Raderad!              "},
      {518, "Kan ej \"Rename\" fil "},
      {504, "Befintliga datafiler kommer att f\xF6rst\xF6ras. OK?"},
      // Stored DOS-coded: å is byte 134, ä 132, ö 148, Å 143.
      {101, "Skrivfel p\x86 skivan"},
      {539, "Klubben deltar ej p\x86 t\x84vlingen!"},
      {349, "F1-Meny, Cl-E-\x8Fter"},
      {10193, "Btree: PutRec: F\x94rs\x94k att skriva record noll"},
      // A DOS-coded Å followed by a Windows-coded Å.
      {365, "Printererror. \x8F\xC5tg\x84rda! Printerutskriften klar att forts\x84tta?"},
      {366, "Printererror. \x8F\xC5ter till DOS?"},
  };
  // An unknown number gives a space, then the number right-aligned in six characters with its sign
  // first and cut to six: -16 gives space, '-', three spaces, '16'.
  for (const Case& c : cases) EXPECT_EQ(msgtext(c.nr).bytes(), c.text) << c.nr;
  // 308 is the longest text; nothing exceeds 100 characters.
  for (std::int32_t nr = -20; nr < 10500; ++nr) {
    const Win1252String t = msgtext(nr);
    ASSERT_FALSE(t.empty()) << nr;
    ASSERT_LE(t.size(), 100u) << nr;
  }
}

TEST_F(MessagesTest, BoxKindsCaptionsAndFlags) {
  struct Case {
    std::int32_t kind;
    const char* caption;
    unsigned buttons;
  } cases[] = {
      {101, "??", platform::kFlagYesNo},
      {201, "info", platform::kFlagOk},
      {301, "error", platform::kFlagAbortRetryIgnore},
      {401, "error", platform::kFlagOk},
      {25599, "error", platform::kFlagOk},
  };
  // Kinds group by hundreds: 1xx asks yes/no, 2xx informs, 3xx offers abort/retry/ignore, and 4xx
  // or any higher kind, as 25599 shows, is an error box.
  for (const Case& c : cases) {
    host.boxes.clear();
    MsgBox(c.kind, "hej"_w1252);
    ASSERT_EQ(host.boxes.size(), 1u) << c.kind;
    EXPECT_EQ(host.boxes[0].caption, c.caption);
    EXPECT_EQ(host.boxes[0].text, "hej");
    EXPECT_EQ(host.boxes[0].flags & platform::kFlagButtonMask, c.buttons);
    EXPECT_TRUE(host.boxes[0].flags & platform::kFlagTopMost);
  }
  // boxes[0] now holds the last case, an error box, which has no exclamation icon; below, 0xF0
  // masks the icon field of an info box.
  EXPECT_EQ(host.boxes[0].flags & platform::kFlagIconExclamation, 0u);
  host.boxes.clear();
  MsgBox(201, "x"_w1252);
  EXPECT_EQ(host.boxes[0].flags & 0xF0u, unsigned{platform::kFlagIconExclamation});
}

TEST_F(MessagesTest, StatusKindSetsMyMsgWithoutABox) {
  EXPECT_EQ(MsgBox(1, "Filerna \xF6ppna"_w1252), platform::kResultOk);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(MyMsg, "Filerna \xF6ppna");
  // Texts are cut to 160 characters.
  MsgBox(0, Win1252String(std::string(200, 'x')));
  EXPECT_EQ(MyMsg.size(), 160u);
}

TEST_F(MessagesTest, DosLettersAreConvertedUnlessNoConv) {
  MsgBox(201, "v\x84g"_w1252);  // DOS ä
  ASSERT_EQ(host.boxes.size(), 1u);
  // MsgBox turns DOS-coded Swedish letters into Windows ones before the host shows UTF-8;
  // MsgBoxNoConv keeps the bytes as they are.
  EXPECT_EQ(host.boxes[0].text, "v\xC3\xA4g");  // UTF-8 ä
  MsgBoxNoConv(201, "v\x84g"_w1252);
  EXPECT_EQ(host.boxes[1].text, "v\xE2\x80\x9Eg");  // byte 132 as Windows reads it: „
  // A status message is converted before it is stored.
  MsgBox(0, msgtext(101));
  // Catalog text 101 is stored DOS-coded, so this only holds because the status path converts
  // before storing.
  EXPECT_EQ(MyMsg, "Skrivfel p\xE5 skivan");
}

TEST_F(MessagesTest, MsgNrCatalogKindsAndAnswers) {
  MyMsg = "kvar";
  // Kind 1 neither shows a box nor touches MyMsg; kind 101 shows the current MyMsg in a yes/no box
  // and goes on only on yes.
  EXPECT_TRUE(MsgNr(1));
  EXPECT_EQ(MyMsg, "kvar");
  EXPECT_TRUE(host.boxes.empty());

  host.box_answers = {platform::kResultYes, platform::kResultNo};
  EXPECT_TRUE(MsgNr(101));
  EXPECT_FALSE(MsgNr(101));
  EXPECT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[0].text, "kvar");

  struct Case {
    std::int32_t kind;
    const char* text;
  } cases[] = {
      {7, "Datafiler saknas/ ej i aktuellt bibliotek"},
      {31, "Filerna \xF6ppna...."},
      {33, "Filerna st\xE4ngda.."},
      {36, "Printerutskriften klar..!"},
      {39, "Databas ej vald/ datafiler saknas!"},
      {0, ""},
      {34, ""},
  };
  for (const Case& c : cases) {
    MyMsg = "x";
    EXPECT_TRUE(MsgNr(c.kind)) << c.kind;
    EXPECT_EQ(MyMsg, c.text) << c.kind;
  }

  struct Answer {
    int result;
    bool went_on;
  } answers[] = {{1, true}, {2, false}, {3, false}, {4, true},
                 {5, true}, {6, true},  {7, false}, {42, false}};
  // For the abort/retry/ignore kind, answers 1, 4, 5 and 6 let MsgNr go on; 2, 3, 7 and any
  // unknown answer stop it.
  for (const Answer& a : answers) {
    host.box_answers = {a.result};
    EXPECT_EQ(MsgNr(301), a.went_on) << a.result;
  }
}

TEST_F(MessagesTest, StatusShownOnceByTheFirstWindowThatRefreshes) {
  MyMsg = "Sparat";
  Win1252String first = "old"_w1252;
  Win1252String second = "old"_w1252;
  // The first caller copies MyMsg into its text and records it in LastShownMsg; a second caller
  // finds it already shown and keeps its own text.
  EXPECT_TRUE(TakeStatusMsg(&first));
  EXPECT_FALSE(TakeStatusMsg(&second));
  EXPECT_EQ(first.bytes(), "Sparat");
  EXPECT_EQ(second.bytes(), "old");
  EXPECT_EQ(LastShownMsg, "Sparat");
}

}  // namespace
}  // namespace shell
