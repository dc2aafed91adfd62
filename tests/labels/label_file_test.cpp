// The label file: the record layout, names, keys and picture paths of label
// texts, opening and creating the file, and the record operations of the
// register window on a real fileblock.
#include "labels/label_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/messages.h"
#include "config/konfig.h"
#include "isam/checker.h"
#include "labels_fixture.h"

namespace labels {
namespace {

TEST(LabelTextTest, FirstLineKeyAndPicturePath) {
  struct Case {
    const char* etk;
    const char* key;
    bool picture;
    const char* path;
  };
  const Case cases[] = {
      {"Anna Andersson\r\nStorgatan 1\r\n123 45 Bolviken", "Anna Andersson", false, ""},
      {"En mycket l\xE5ng f\xF6rsta rad som inte ryms\r\nrad 2",
       "En mycket l\xE5ng f\xF6rsta rad som ", false, ""},
      {"", "", false, ""},
      {"BITMAP/home/anna/logo.png", "BITMAP/home/anna/logo.png", true, "/home/anna/logo.png"},
      // Lower case counts; the path is everything after the word, blank included.
      {"bitmap /bilder/Logo.PNG", "bitmap /bilder/Logo.PNG", true, " /bilder/Logo.PNG"},
      // The named form: the name above "BITMAP" and the absolute path,
      // looked for before the word in the first line.
      {"Logga\r\nBITMAP/bilder/a.png", "Logga", true, "/bilder/a.png"},
      {"Firma Bitmapsson\r\nBITMAP/x.png", "Firma Bitmapsson", true, "/x.png"},
      {"Logga\r\nBITMAP/a.png\r\nrad 3", "Logga", true, "/a.png"},
      {"Firma Bitmapsson\r\nStorgatan 1", "Firma Bitmapsson", true, "sson"},
      // An address whose second line merely begins with the word is text.
      {"Anna\r\nBitmap AB", "Anna", false, ""},
      {"Anna\r\nbitmap/x.png", "Anna", false, ""},
      {"Anna\r\nBITMAP x.png", "Anna", false, ""},
      {"Anna\r\n\r\nBITMAP/x.png", "Anna", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.etk);
    EXPECT_EQ(LabelKey(c.etk), c.key);
    EXPECT_EQ(IsPictureLabel(c.etk), c.picture);
    EXPECT_EQ(PicturePath(c.etk), c.path);
  }
  EXPECT_EQ(StoredKey(""), "XXX");
}

TEST(LabelTextTest, APictureLabelKeepsItsNameCutToTheRoomThePathLeaves) {
  struct Case {
    const char* what;
    std::string name, path, text;
  };
  const std::string path200 = "/" + std::string(199, 'p');  // 200 + 6 + 2 = 208: 32 left
  const std::string path231 = "/" + std::string(230, 'p');  // 239: one left
  const Case cases[] = {
      {"a name", "Logga", "/bilder/a.png", "Logga\r\nBITMAP/bilder/a.png"},
      {"cut to 32", std::string(40, 'n'), path200, std::string(32, 'n') + "\r\nBITMAP" + path200},
      {"one character left", "Logga", path231, "L\r\nBITMAP" + path231},
      {"no room for a name", "Logga", path231 + "p", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = PictureLabelText(c.name, c.path);
    EXPECT_EQ(text, c.text);
    if (text.empty()) continue;
    EXPECT_LE(text.size(), 240u);
    EXPECT_EQ(PicturePath(text), c.path);
  }
}

TEST(LabelRecordTest, TheRecordIsStoredByteForByte) {
  TEtikettRec r;
  std::memset(&r, 0xAB, sizeof r);
  r.DataStatus = 0;
  r.Etk = "Anna\r\nBo";
  const auto* b = reinterpret_cast<const unsigned char*>(&r);
  EXPECT_EQ(b[4], 8);  // length byte
  EXPECT_EQ(std::memcmp(b + 5, "Anna\r\nBo", 8), 0);
  r.Etk = std::string(300, 'x');
  EXPECT_EQ(r.Etk.size(), 240u);
}

using LabelFileTest = LabelsFixture;

TEST_F(LabelFileTest, TheFileIsMadeOnceAndNeverReplaced) {
  OpenEtikettFile();
  ASSERT_TRUE(EtikettOpen);
  for (const char* ext : {".DAT", ".IX", ".DIA"})
    EXPECT_TRUE(std::filesystem::exists(dir.Path(std::string("Etikett") + ext))) << ext;
  EXPECT_EQ(EtikettFB->desc[0].Length, 248);
  std::int32_t rec = 0;
  EtikettBuf.Etk = "Anna";
  EtikettAdd(true, rec);
  ASSERT_TRUE(isam::IsamSuccess);
  CloseEtikettFile();

  OpenEtikettFile();
  ASSERT_TRUE(EtikettOpen);
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 1);
  CloseEtikettFile();

  // A damaged index: reported by the engine, nothing made anew.
  {
    std::ofstream ix(dir.Path("Etikett.IX"), std::ios::binary | std::ios::trunc);
    ix << "trasig";
  }
  const auto size = std::filesystem::file_size(dir.Path("Etikett.DAT"));
  OpenEtikettFile();
  EXPECT_FALSE(EtikettOpen);
  EXPECT_NE(isam::IsamError, 0);
  EXPECT_EQ(std::filesystem::file_size(dir.Path("Etikett.DAT")), size);
  EXPECT_EQ(std::filesystem::file_size(dir.Path("Etikett.IX")), 6u);
}

TEST_F(LabelFileTest, AFileOfAnotherRecordLengthIsRefused) {
  isam::KeyDescriptions keys{};
  keys[1].KeyLength = 30;
  isam::CreateFileBlock(EtikettFileName(), 100, 1, keys);
  ASSERT_TRUE(isam::IsamSuccess);
  OpenEtikettFile();
  EXPECT_FALSE(EtikettOpen);
  EXPECT_EQ(isam::IsamError, 10011);
}

TEST_F(LabelFileTest, RecordsKeysAndDeletion) {
  OpenEtikettFile();
  ASSERT_TRUE(EtikettOpen);
  std::int32_t empty = 0, anna = 0;
  EtikettBuf.Etk = "";
  EtikettAdd(true, empty);
  EtikettBuf.Etk = "Anna\r\nStorgatan 1";
  EtikettAdd(true, anna);
  ASSERT_TRUE(isam::IsamSuccess);
  // An empty label is stored as "XXX", under that key.
  EXPECT_EQ(FindEtikett("XXX"), empty);
  EXPECT_EQ(FindEtikett("Anna"), anna);

  std::int32_t rc = 0;
  bool exst = false, end = false;
  EtikettFixt(isam::ClearRtn, "", rc, exst, end);
  std::vector<std::string> listed;
  for (EtikettFixt(isam::NextRtn, "", rc, exst, end); !end;
       EtikettFixt(isam::NextRtn, "", rc, exst, end))
    if (exst) listed.push_back(EtikettBuf.Etk.str());
  EXPECT_EQ(listed, (std::vector<std::string>{"Anna\r\nStorgatan 1", "XXX"}));

  EtikettDel(isam::RcRtn, "", anna, true);
  EXPECT_TRUE(isam::IsamSuccess);
  EXPECT_EQ(shell::MyMsg.str(), "Etikett \"Anna\", raderad...");
  EXPECT_EQ(FindEtikett("Anna"), 0);
  // A slot already free is not deleted twice.
  EtikettDel(isam::RcRtn, "", anna, true);
  EXPECT_FALSE(isam::IsamSuccess);
  EtikettDel(isam::FindRtn, "XXX", 0, true);
  EXPECT_TRUE(isam::IsamSuccess);
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 0);
}

// Whatever the dialog checks, the file never keeps a record without its
// key: one could not be listed, changed or deleted again.
TEST_F(LabelFileTest, ARefusedKeyLeavesTheFileAsItWas) {
  OpenEtikettFile();
  ASSERT_TRUE(EtikettOpen);
  std::int32_t anna = 0, bo = 0;
  EtikettBuf.Etk = "Anna";
  EtikettAdd(true, anna);
  EtikettBuf.Etk = "Bo\r\nrad 2";
  EtikettAdd(true, bo);
  ASSERT_TRUE(isam::IsamSuccess);

  // A new label under a key the index holds: the record is given back.
  std::int32_t refused = 0;
  EtikettBuf.Etk = "Anna\r\nen annan Anna";
  EtikettAdd(true, refused);
  EXPECT_FALSE(isam::IsamSuccess);
  EXPECT_EQ(isam::IsamError, 10230);
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 2);

  // A label changed to a key another label has (the register took its own
  // key out first): its old text and key are put back.
  EtikettDel(isam::RcRtn, "", bo, false);
  ASSERT_TRUE(isam::IsamSuccess);
  EtikettBuf.Etk = "Anna\r\nrad 3";
  EtikettAdd(false, bo);
  EXPECT_FALSE(isam::IsamSuccess);
  EXPECT_EQ(isam::IsamError, 10230);
  EXPECT_EQ(EtikettBuf.Etk.str(), "Bo\r\nrad 2");

  // As the files hold it: both labels, each under its key, nothing more.
  CloseEtikettFile();
  OpenEtikettFile();
  ASSERT_TRUE(EtikettOpen);
  EXPECT_EQ(isam::UsedRecs(EtikettFB), 2);
  EXPECT_EQ(FindEtikett("Anna"), anna);
  EXPECT_EQ(FindEtikett("Bo"), bo);
  std::int32_t rc = bo;
  bool exst = false, end = false;
  EtikettFixt(isam::RcRtn, "", rc, exst, end);
  ASSERT_TRUE(exst);
  EXPECT_EQ(EtikettBuf.Etk.str(), "Bo\r\nrad 2");
  const isam::CheckReport check = isam::CheckFileBlock(EtikettFileName(), true);
  EXPECT_TRUE(check.sound()) << check.Text();
  EXPECT_EQ(check.records, 2);
}

TEST_F(LabelFileTest, TheRegisterIsFullAt299Labels) {
  OpenEtikettFile();
  ASSERT_TRUE(EtikettOpen);
  for (int i = 1; i <= 299; ++i) {
    EXPECT_FALSE(EtikettFull()) << i;
    std::int32_t rec = 0;
    EtikettBuf.Etk = "Etikett " + std::to_string(i);
    EtikettAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess) << i;
  }
  EXPECT_TRUE(EtikettFull());
  EXPECT_TRUE(EtikettBuf.Etk.empty());  // cleared for the new label
}

}  // namespace
}  // namespace labels
