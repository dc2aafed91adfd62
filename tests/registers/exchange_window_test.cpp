// "arkiv" -> "importera kartonger", "importera sändningar" and "exportera"
// from the main window: the file chosen, the preview of what will be added
// and refused, a real click on its buttons, and the files written.
#include "registers/exchange_window.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/codepage.h"
#include "base/messages.h"
#include "isam/access.h"
#include "registers/main_window.h"
#include "registers/pack_files.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace registers {
namespace {

// Reads the file as raw bytes, so the export's byte order mark and CRLF line ends are compared
// exactly as written; a missing file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ExchangeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared so that each test's check of the status message sees only text set during that test.
    shell::MyMsg = "";
    // The queued Yes answers any message box that creating the register files raises; the recorded
    // boxes are then cleared so each test counts only its own.
    host.box_answers = {platform::kResultYes};
    form.createFilesClick();
    ASSERT_TRUE(FilesOpen);
    host.boxes.clear();
  }
  // Writes the bytes unchanged into the temporary home and returns the full path for the scripted
  // file dialog to choose.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = home.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // The next modal windows: the file dialog chooses `path`; the preview is
  // kept in `preview` text and answered by a real click on `button`.
  void Script(const std::string& path, const char* button) {
    // Runs for each modal dialog in turn: the file dialog comes first, then the import preview.
    host.modal_script = [this, path, button](QDialog& d) {
      if (auto* files = dynamic_cast<QFileDialog*>(&d)) {
        files->selectFile(QString::fromStdString(path));
        return int(QDialog::Accepted);
      }
      auto* preview = dynamic_cast<TImportDlg*>(&d);
      EXPECT_NE(preview, nullptr);
      // Returning 0 keeps the script from dereferencing null when an unexpected dialog appears;
      // the EXPECT above has already recorded the failure.
      if (preview == nullptr) return 0;
      summary = preview->summaryLabel->text().toStdString();
      details = preview->detailsMemo->toPlainText().toStdString();
      importEnabled = preview->importButton->isEnabled();
      // Shown before the click so that the mouse click lands on a visible button, as a user's
      // would.
      preview->show();
      QTest::mouseClick(preview->findChild<QPushButton*>(button), Qt::LeftButton);
      return preview->result();
    };
  }
  // Counts the records in use in the file block, that is, the cartons or shipments stored.
  std::int32_t Live(isam::FileBlock* fb) { return isam::UsedRecs(fb); }

  // Members are built in declaration order, so the home, global state and host already exist when
  // the main window is constructed.
  test_support::TempHome home;
  test_support::GlobalState state;
  test_support::RecordingHost host;
  TMainForm form;
  std::string summary, details;
  bool importEnabled = false;
};

TEST_F(ExchangeWindowTest, ImportShowsWhatItAddsAndRefusesThenStoresOnClick) {
  // Header plus three rows: Sko and Stor are whole centimetres, while Tröja's "12,5" is refused,
  // giving 2 added and 1 refused.
  const std::string file = Write("kartonger.csv",
                                 "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\n"
                                 "Sko;30;20;10\n"
                                 "Tr\xC3\xB6ja;12,5;3;3\n"
                                 "Stor;60;40;40\n");
  Script(file, "cancelButton");
  form.importCartonsItem->trigger();
  EXPECT_EQ(summary, "2 kartonger l\xC3\xA4ggs till, 1 rad v\xC3\xA4gras.");
  EXPECT_NE(details.find("rad 2: Sko, 30\xC3\x97"
                         "20\xC3\x97"
                         "10 cm"),
            std::string::npos)
      << details;
  EXPECT_NE(details.find("rad 3: l\xC3\xA4ngden \"12,5\" \xC3\xA4r inte ett helt antal cm"),
            std::string::npos)
      << details;
  EXPECT_EQ(Live(PaketFB), 0);  // "avbryt": nothing stored
  EXPECT_EQ(platform::Win1252ToUtf8(shell::MyMsg), "Importen avbr\xC3\xB6ts, inget importerades");

  Script(file, "importButton");
  form.importCartonsItem->trigger();
  EXPECT_EQ(Live(PaketFB), 2);
  EXPECT_EQ(platform::Win1252ToUtf8(shell::MyMsg), "2 kartonger importerade");

  // The same file again: both cartons are matched, nothing can be added.
  Script(file, "cancelButton");
  // On the second run Sko and Stor match the stored cartons, so 0 are added and 2 already exist;
  // the Tröja row is still refused, and the import button stays disabled.
  form.importCartonsItem->trigger();
  EXPECT_EQ(summary, "0 kartonger l\xC3\xA4ggs till, 2 fanns redan, 1 rad v\xC3\xA4gras.");
  EXPECT_FALSE(importEnabled);
  // Nothing to add: the refusals head the details, with no blank line above.
  EXPECT_EQ(details.rfind("V\xC3\xA4gras (r\xC3\xA4ttas i filen och importeras igen):\n", 0), 0u)
      << details;

  // Shipments name the cartons just imported.
  Script(Write("s.csv", "Nr;Adress 1;Kartong;Antal\n1;Anna;Sko;2\n1;Anna;Stor;1\n"),
         "importButton");
  // Both rows carry Nr 1, so they form one shipment that names Sko and Stor.
  form.importShipmentsItem->trigger();
  EXPECT_EQ(summary, "1 s\xC3\xA4ndning l\xC3\xA4ggs till.");
  EXPECT_EQ(Live(SkickaFB), 1);
}

TEST_F(ExchangeWindowTest, AFileThatIsNotCsvIsRefusedWithItsLine) {
  // The quote opened before 30 is never closed, so the error reports row 2 in a message box and no
  // carton is stored.
  Script(Write("trasig.csv", "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\nSko;\"30;20;10\n"),
         "importButton");
  form.importCartonsItem->trigger();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("rad 2: felaktiga citattecken"), std::string::npos)
      << host.boxes[0].text;
  EXPECT_EQ(Live(PaketFB), 0);
}

TEST_F(ExchangeWindowTest, ExportWritesEveryRegisterThatHasFiles) {
  Script(Write("k.csv", "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\nSko;30;20;10\n"), "importButton");
  form.importCartonsItem->trigger();
  const std::string folder = home.path() + "/ut";
  std::filesystem::create_directory(folder);
  // For export the file dialog picks a folder rather than a file, so the script only sets its
  // directory before accepting.
  host.modal_script = [&](QDialog& d) {
    auto* files = dynamic_cast<QFileDialog*>(&d);
    EXPECT_NE(files, nullptr);
    if (files == nullptr) return 0;
    files->setDirectory(QString::fromStdString(folder));
    return int(QDialog::Accepted);
  };
  form.exportItem->trigger();
  // Sko's volume is 30×20×10 = 6000 cm³, written as 6 litres; weight and maximum load are empty
  // because the import had no such columns.
  EXPECT_EQ(ReadAll(folder + "/kartonger.csv"),
            "\xEF\xBB\xBFNr;Namn;L\xC3\xA4ngd (cm);Bredd (cm);H\xC3\xB6jd (cm);Volym (l);"
            "Vikt (g);Maxlast (kg);Ytterkartong;Denna sida upp\r\n"
            "0001;Sko;30;20;10;6;;;ja;nej\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder + "/sandningar.csv"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/etiketter.csv"));  // never made
  EXPECT_NE(platform::Win1252ToUtf8(shell::MyMsg).find("kartonger.csv, sandningar.csv"),
            std::string::npos);

  // Again: the files are there, and "Nej" keeps them.
  std::ofstream(folder + "/kartonger.csv", std::ios::trunc) << "mine";
  host.box_answers = {platform::kResultNo};
  form.exportItem->trigger();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "??");
  EXPECT_EQ(ReadAll(folder + "/kartonger.csv"), "mine");
}

}  // namespace
}  // namespace registers
