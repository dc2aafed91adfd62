// The settings dialog on a real configuration file in a private home: what
// reaches the file when, the picture chooser, the font and printer buttons,
// the label fields' limits and the drawing of the tabs.
#include "config/settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "config/maker.h"
#include "config/printer_settings.h"
#include "konfig_fixture.h"
#include "platform/printing/recording_printer.h"

namespace config_test {
namespace {

using config::TEKonfigDlg;

class SettingsDialogTest : public KonfigFixture {
 protected:
  void SetUp() override {
    KonfigFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer_);
    ASSERT_TRUE(config::KonfigInit(config::kPackProgram, true));
  }
  void TearDown() override {
    platform::SetPrinterObject(previous_);
    KonfigFixture::TearDown();
  }

  config::TRapportInstRec RapportSlot(int n) const {
    config::TRapportInstRec r;
    std::ifstream in(FilePath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(config::kRapportBase + (n - 1) * sizeof r));
    in.read(reinterpret_cast<char*>(&r), sizeof r);
    return r;
  }
  config::TEtikettInstRec EtikettSlot(int n) const {
    config::TEtikettInstRec e;
    std::ifstream in(FilePath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(config::kEtikettBase + (n - 1) * sizeof e));
    in.read(reinterpret_cast<char*>(&e), sizeof e);
    return e;
  }
  // Overwrites a slot of the file with zeros.
  void ZeroSlot(std::size_t offset, std::size_t size) const {
    std::fstream f(FilePath(), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    const std::vector<char> zeros(size, 0);
    f.write(zeros.data(), static_cast<std::streamsize>(size));
  }
  // Selects report setting n and label setting m as the program would have them.
  void Select(int n, int m) {
    ASSERT_TRUE(config::OpenKonfigFile());
    config::ReadRapportInst(n);
    config::ReadEtikettInst(m);
    config::CloseKonfigFile();
    config::Global.rapportnr = static_cast<std::uint8_t>(n);
    config::Global.etikettnr = static_cast<std::uint8_t>(m);
  }

  // Writes the report setting in memory into slot n of the file.
  void StoreRapport(int n) {
    ASSERT_TRUE(config::OpenKonfigFile());
    config::WriteRapportInst(n);
    config::CloseKonfigFile();
  }

  platform::RecordingPrinter printer_;
  platform::Printer* previous_ = nullptr;
};

TEST_F(SettingsDialogTest, SwitchingTabsWritesTheOldSettingBeforeTheNewIsShown) {
  // Setting 5 in the file has a footer of its own.
  Select(5, 1);
  config::RapportInst.fottext = "fem";
  StoreRapport(5);
  Select(3, 1);

  TEKonfigDlg dlg(nullptr);
  EXPECT_EQ(dlg.pages->currentIndex(), 0);
  EXPECT_EQ(dlg.rapportTabs->current(), 3);
  EXPECT_EQ(dlg.rapportnamn->text(), QStringLiteral("Courier.st\u00e5ende"));
  dlg.rapportnamn->setText(QStringLiteral("tredje"));
  dlg.fottext->setText(QStringLiteral("#tre#"));
  dlg.RaKolumnEdit->setValue(4);
  dlg.cbAktiv[2]->setChecked(true);

  // What the file holds for setting 3 at the moment setting 5 appears.
  std::string slot3WhenFiveShown;
  QObject::connect(dlg.fottext, &QLineEdit::textChanged, [&](const QString& t) {
    if (t == QStringLiteral("fem")) slot3WhenFiveShown = RapportSlot(3).fottext.str();
  });
  dlg.show();
  QTest::mouseClick(dlg.rapportTabs->tab(5), Qt::LeftButton);

  EXPECT_EQ(slot3WhenFiveShown, "#tre#");
  EXPECT_EQ(dlg.rapportTabs->current(), 5);
  EXPECT_EQ(config::Global.rapportnr, 5);
  EXPECT_EQ(config::RapportInst.fottext.str(), "fem");
  EXPECT_EQ(dlg.fottext->text(), QStringLiteral("fem"));
  const config::TRapportInstRec three = RapportSlot(3);
  EXPECT_EQ(three.skrivare.columns, 4);
  EXPECT_EQ(three.bilder[2].active, 1);
  EXPECT_EQ(config::Global.rapportnamn[2].str(), "tredje");
  EXPECT_EQ(RapportSlot(5).fottext.str(), "fem");

  // The arrow keys move between the tabs the same way.
  dlg.fottext->setText(QStringLiteral("#fem igen#"));
  QApplication::setActiveWindow(&dlg);
  dlg.rapportTabs->tab(5)->setFocus();
  QTest::keyClick(dlg.rapportTabs->tab(5), Qt::Key_Left);
  EXPECT_EQ(dlg.rapportTabs->current(), 4);
  EXPECT_EQ(RapportSlot(5).fottext.str(), "#fem igen#");
  EXPECT_EQ(config::Global.rapportnr, 4);
}

TEST_F(SettingsDialogTest, EveryWayOfClosingWritesTheSelectedSettings) {
  struct Case {
    const char* how;
    std::function<void(TEKonfigDlg&)> close;
  };
  const Case cases[] = {
      {"OK", [](TEKonfigDlg& d) { QTest::mouseClick(d.okButton, Qt::LeftButton); }},
      {"Escape", [](TEKonfigDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
      {"window closed", [](TEKonfigDlg& d) { d.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Select(3, 4);
    config::Global.forstasida = 1;
    host_.modal_script = [&](QDialog& d) {
      auto& dlg = dynamic_cast<TEKonfigDlg&>(d);
      // Nothing is changed; the slots in the file are destroyed behind the
      // dialog's back, so only the closing can bring them back.
      ZeroSlot(config::kRapportBase + 2 * sizeof(config::TRapportInstRec),
               sizeof(config::TRapportInstRec));
      ZeroSlot(config::kEtikettBase + 3 * sizeof(config::TEtikettInstRec),
               sizeof(config::TEtikettInstRec));
      dlg.pages->setCurrentIndex(1);
      dlg.datornamn->setText(QStringLiteral("packbordet"));
      dlg.show();
      c.close(dlg);
      return dlg.result();
    };
    {
      TEKonfigDlg dlg(nullptr);
      platform::host().ShowModal(dlg);
      EXPECT_FALSE(dlg.isVisible());
    }
    const config::TRapportInstRec r = RapportSlot(3);
    EXPECT_EQ(std::memcmp(&r, &config::RapportInst, sizeof r), 0);
    EXPECT_EQ(r.fottext.str(), config::MakerFooter());
    const config::TEtikettInstRec e = EtikettSlot(4);
    EXPECT_EQ(std::memcmp(&e, &config::EtikettInst, sizeof e), 0);
    EXPECT_EQ(e.antalkolumn, 2);  // "Löpande 2x12 I"
    EXPECT_EQ(config::Global.forstasida, 2);
    EXPECT_EQ(config::Global.datornamn.str(), "packbordet");
  }
}

// A small picture file, and a file of the same name pattern that is none.
void WritePicture(const std::string& path) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

TEST_F(SettingsDialogTest, PictureChooserStoresAPictureAndCancelRemovesIt) {
  const std::string png = home_.path() + "/logo.png";
  const std::string text = home_.path() + "/notes.txt";
  const std::string broken = home_.path() + "/broken.jpg";
  WritePicture(png);
  std::ofstream(text) << "not a picture";
  std::ofstream(broken) << "not a picture either";
  Select(1, 1);
  config::SetZText(config::RapportInst.bilder[2].path, broken);
  StoreRapport(1);

  TEKonfigDlg dlg(nullptr);
  // A picture file that cannot be loaded is named in the status line.
  EXPECT_EQ(dlg.statusBar->currentMessage(),
            QString::fromStdString("kan ej ladda filen \"" + broken + "\""));

  // The chooser starts at the entry's file; a file that is no picture opens
  // it again; a picture is stored.
  std::vector<QString> starts;
  std::vector<std::string> picks = {text, png};
  host_.modal_script = [&](QDialog& d) {
    auto& chooser = dynamic_cast<QFileDialog&>(d);
    starts.push_back(chooser.directory().absolutePath());
    chooser.selectFile(QString::fromStdString(picks.front()));
    picks.erase(picks.begin());
    return int(QDialog::Accepted);
  };
  QApplication::setActiveWindow(&dlg);
  dlg.PrBild[2]->setFocus();
  QTest::keyClick(dlg.PrBild[2], Qt::Key_Space);
  EXPECT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts.front(), QString::fromStdString(home_.path()));
  EXPECT_EQ(config::ZText(config::RapportInst.bilder[2].path), png);
  EXPECT_FALSE(dlg.PrBild[2]->pixmap().isNull());
  // The path reached memory after the setting was written; the file gets it
  // with the next save.
  EXPECT_EQ(config::ZText(RapportSlot(1).bilder[2].path), broken);

  // Cancelling removes the picture: the built-in picture is shown again.
  host_.modal_script = [](QDialog&) { return int(QDialog::Rejected); };
  QTest::mouseClick(dlg.PrBild[2], Qt::LeftButton);
  EXPECT_EQ(config::ZText(config::RapportInst.bilder[2].path), "");
  EXPECT_EQ(dlg.statusBar->currentMessage(), QStringLiteral("bild 2 borttagen"));
  EXPECT_EQ(dlg.PrBild[2]->pixmap().toImage(),
            config::BuiltInEndPicture(2, dlg.PrBild[2]->pixmap().size()).toImage());
  dlg.okButtonClick();
  EXPECT_EQ(config::ZText(RapportSlot(1).bilder[2].path), "");
}

TEST_F(SettingsDialogTest, FontAndPrinterButtonsChangeTheSetting) {
  Select(1, 1);
  config::RapportInst.skrivare.mellan.color = 0x0000FF;  // red
  StoreRapport(1);
  TEKonfigDlg dlg(nullptr);
  EXPECT_EQ(dlg.RaEditFont[1]->text(), QStringLiteral("(11) \"Arial\""));
  EXPECT_EQ(dlg.RaEditFont[1]->font().pointSize(), 12);

  // Cancelling the font dialog changes nothing; the footer typed before the
  // button is in the file while the dialog is up.
  dlg.fottext->setText(QStringLiteral("#ny#"));
  std::string footerWhileChoosing;
  host_.modal_script = [&](QDialog& d) {
    EXPECT_NE(dynamic_cast<QFontDialog*>(&d), nullptr);
    footerWhileChoosing = RapportSlot(1).fottext.str();
    return int(QDialog::Rejected);
  };
  const config::TFontRec before = config::RapportInst.skrivare.mellan;
  dlg.RaBitBtnFont[1]->click();
  EXPECT_EQ(footerWhileChoosing, "#ny#");
  EXPECT_EQ(std::memcmp(&before, &config::RapportInst.skrivare.mellan, sizeof before), 0);

  // Accepted as it starts, the face keeps the name the setting gives it,
  // though the dialog shows the face that stands for it.
  QString shownFace;
  host_.modal_script = [&](QDialog& d) {
    shownFace = dynamic_cast<QFontDialog&>(d).currentFont().family();
    return int(QDialog::Accepted);
  };
  dlg.RaBitBtnFont[1]->click();
  EXPECT_EQ(config::RapportInst.skrivare.mellan.name.str(), "Arial");
  EXPECT_EQ(shownFace, QFontInfo(QFont(QStringLiteral("Arial"))).family());

  host_.modal_script = [](QDialog& d) {
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPointSize(20);
    f.setItalic(true);
    dynamic_cast<QFontDialog&>(d).setCurrentFont(f);
    return int(QDialog::Accepted);
  };
  dlg.RaBitBtnFont[1]->click();
  const config::TFontRec& chosen = config::RapportInst.skrivare.mellan;
  EXPECT_EQ(chosen.name.str(), "Liberation Serif");
  EXPECT_EQ(chosen.size, 20);
  EXPECT_EQ(chosen.height, -27);
  EXPECT_EQ(chosen.style, 2);
  EXPECT_EQ(chosen.color, 0x0000FF);  // the font dialog chooses no colour
  EXPECT_EQ(dlg.RaEditFont[1]->text(), QStringLiteral("(20) \"Liberation Serif\""));
  EXPECT_TRUE(dlg.RaEditFont[1]->font().italic());
  EXPECT_EQ(dlg.RaEditFont[1]->palette().color(QPalette::Text), QColor(Qt::red));

  // The printer button: the printer dialog's choice is the setting's printer.
  printer_.dialog_script = [](platform::RecordingPrinter& p) {
    p.SetPrinter("PDF", "Qt PDF", "PDF:", platform::BuildDevMode("PDF", {}, {}));
    return true;
  };
  dlg.pages->setCurrentIndex(1);
  dlg.etikettDlgBtn2->click();
  EXPECT_EQ(dlg.EtSkrivarval->text(), QStringLiteral("PDF"));
  EXPECT_EQ(config::ZText(config::EtikettInst.skrivare.device), "PDF");
  EXPECT_EQ(dlg.RaSkrivarval->text(), QString());  // the report setting keeps none
}

TEST_F(SettingsDialogTest, LabelFieldsTakeTheirRangesAndNoNegativeLengths) {
  Select(1, 1);
  TEKonfigDlg dlg(nullptr);
  dlg.pages->setCurrentIndex(1);
  dlg.show();
  struct Case {
    QSpinBox* spin;
    const char* typed;
    int value;
  };
  const Case cases[] = {
      {dlg.EtYmarg, "-50", -50}, {dlg.EtXmarg, "-1000", -100}, {dlg.EtYh, "-50", 50},
      {dlg.EtXw, "-7", 7},       {dlg.EtYdeln, "-0", 0},       {dlg.EtXdeln, "12345", 1234},
      {dlg.Etcopies, "0", 1},    {dlg.EtYn, "120", 12},        {dlg.EtXn, "10", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spin->objectName().toStdString());
    c.spin->setFocus();
    c.spin->selectAll();
    QTest::keyClicks(c.spin, QString::fromLatin1(c.typed));
    c.spin->interpretText();
    EXPECT_EQ(c.spin->value(), std::max(c.value, c.spin->minimum()));
  }
  dlg.okButtonClick();
  const config::TEtikettInstRec e = EtikettSlot(1);
  EXPECT_EQ(e.topmarginal, -50);
  EXPECT_EQ(e.vanstermarg, -100);
  EXPECT_EQ(e.etiketthojd, 50);
  EXPECT_EQ(e.etikettbredd, 7);
  EXPECT_EQ(e.raddelning, 0);
  EXPECT_EQ(e.kolumndelning, 1234);
  EXPECT_EQ(e.antalkopior, 1);
  EXPECT_EQ(e.antalrader, 12);
  EXPECT_EQ(e.antalkolumn, 1);
}

// Whether `image` has a clearly red pixel inside `r`.
bool HasRed(const QImage& image, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
    }
  return false;
}

TEST_F(SettingsDialogTest, TabsShowTheSettingNamesAndTheActiveOnesInRed) {
  Select(2, 7);
  TEKonfigDlg dlg(nullptr);
  dlg.show();
  const QImage tabs = dlg.rapportTabs->grab().toImage();
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const QRect r = dlg.rapportTabs->tab(n)->geometry();
    EXPECT_EQ(HasRed(tabs, r), n == 2);
  }
  // A name changed in the page is the tab's caption once it is saved.
  dlg.rapportnamn->setText(QStringLiteral("Etiketter A4"));
  QTest::mouseClick(dlg.rapportTabs->tab(6), Qt::LeftButton);
  EXPECT_EQ(config::Global.rapportnamn[1].str(), "Etiketter A4");
  const QImage after = dlg.rapportTabs->grab().toImage();
  EXPECT_FALSE(HasRed(after, dlg.rapportTabs->tab(2)->geometry()));
  EXPECT_TRUE(HasRed(after, dlg.rapportTabs->tab(6)->geometry()));

  EXPECT_EQ(dlg.pages->tabBar()->tabTextColor(0), QColor(Qt::red));
  dlg.pages->setCurrentIndex(1);
  EXPECT_EQ(dlg.pages->tabBar()->tabTextColor(1), QColor(Qt::red));
  EXPECT_NE(dlg.pages->tabBar()->tabTextColor(0), QColor(Qt::red));
  EXPECT_EQ(dlg.etikettTabs->current(), 7);
  EXPECT_EQ(dlg.etikettnamn->text(), QStringLiteral("L\u00f6pande 1x8"));
}

TEST_F(SettingsDialogTest, ASettingThatCannotBeReadIsNotSwitchedTo) {
  Select(3, 1);
  TEKonfigDlg dlg(nullptr);
  dlg.fottext->setText(QStringLiteral("#kvar#"));
  std::filesystem::remove(FilePath());
  QTest::mouseClick(dlg.rapportTabs->tab(5), Qt::LeftButton);
  // The tab, the page and memory stay with setting 3, with what was typed.
  EXPECT_EQ(dlg.rapportTabs->current(), 3);
  EXPECT_EQ(config::Global.rapportnr, 3);
  EXPECT_EQ(dlg.fottext->text(), QStringLiteral("#kvar#"));
  EXPECT_EQ(config::RapportInst.fottext.str(), "#kvar#");
  EXPECT_EQ(host_.tones.size(), 1u);
  EXPECT_TRUE(
      dlg.statusBar->currentMessage().startsWith(QStringLiteral("kan ej \u00f6ppna filen")));
}

// A file that opens but ends before the slot of the setting switched to: the
// read fails as for a file that will not open, and the tab stays, so that the
// setting shown is not saved over the other setting's slot.
TEST_F(SettingsDialogTest, AFileTooShortForTheSettingIsNotSwitchedTo) {
  struct Case {
    const char* page;
    std::size_t cut;  // the file ends 100 bytes into slot 5 of the page
  };
  const Case cases[] = {
      {"rapporter", config::kRapportBase + 4 * sizeof(config::TRapportInstRec) + 100},
      {"etiketter", config::kEtikettBase + 4 * sizeof(config::TEtikettInstRec) + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    shell::LastShownMsg = "";  // the status line shows a message again in each case
    ASSERT_TRUE(config::KonfigInit(config::kPackProgram, true));
    Select(3, 3);
    TEKonfigDlg dlg(nullptr);
    const bool rapport = std::string(c.page) == "rapporter";
    dlg.pages->setCurrentIndex(rapport ? 0 : 1);
    (rapport ? dlg.fottext : dlg.etikettnamn)->setText(QStringLiteral("kvar"));
    fs::resize_file(FilePath(), c.cut);
    dlg.show();
    QTest::mouseClick((rapport ? dlg.rapportTabs : dlg.etikettTabs)->tab(5), Qt::LeftButton);

    EXPECT_EQ((rapport ? dlg.rapportTabs : dlg.etikettTabs)->current(), 3);
    EXPECT_EQ(rapport ? config::Global.rapportnr : config::Global.etikettnr, 3);
    EXPECT_EQ(dlg.statusBar->currentMessage(),
              QStringLiteral("kan ej l\u00e4sa inst\u00e4llning 5 ur filen \"") +
                  QString::fromStdString(FilePath()) + QStringLiteral("\""));
    dlg.close();
    // Closing wrote setting 3 where it belongs, and nothing over slot 5.
    if (rapport) {
      EXPECT_EQ(fs::file_size(FilePath()), c.cut);
      EXPECT_EQ(RapportSlot(3).fottext.str(), "kvar");
    } else {
      EXPECT_EQ(config::Global.namn[3].str(), "kvar");
      EXPECT_EQ(EtikettSlot(5).kolumndelning, 930);  // "Löpande 2x12 II", not setting 3's 1060
    }
    fs::remove(FilePath());
  }
}

// A settings file the clerk may only read: the dialog says on opening that
// changes cannot be saved; with a file that can be written it says nothing.
TEST_F(SettingsDialogTest, AReadOnlyFileIsSaidWhenTheDialogOpens) {
  {
    TEKonfigDlg dlg(nullptr);
    EXPECT_EQ(dlg.statusBar->currentMessage(), QString());
  }
  fs::permissions(FilePath(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const std::vector<unsigned char> before = FileBytes();
  {
    Unprivileged user;
    ASSERT_TRUE(user.ok());
    TEKonfigDlg dlg(nullptr);
    EXPECT_EQ(dlg.statusBar->currentMessage(),
              QStringLiteral("inst\u00e4llningarna kan inte sparas: filen \"") +
                  QString::fromStdString(FilePath()) + QStringLiteral("\" \u00e4r skrivskyddad"));
    // A control's hint takes the status line while the pointer is on it;
    // when the pointer leaves, the warning is back.
    const QString warning = dlg.statusBar->currentMessage();
    QStatusTipEvent onControl(QStringLiteral("namn f\u00f6r inst\u00e4llningen"));
    QApplication::sendEvent(&dlg, &onControl);
    EXPECT_NE(dlg.statusBar->currentMessage(), warning);
    QStatusTipEvent left{QString()};
    QApplication::sendEvent(&dlg, &left);
    EXPECT_EQ(dlg.statusBar->currentMessage(), warning);
    dlg.fottext->setText(QStringLiteral("ny"));
    dlg.show();
    QTest::mouseClick(dlg.okButton, Qt::LeftButton);
    EXPECT_EQ(config::RapportInst.fottext.str(), "ny");  // kept in memory for the run
  }
  EXPECT_TRUE(FileBytes() == before);
}

// A settings file that cannot be opened at all when the dialog opens (here a
// folder stands at its place): both pages show the settings memory holds, a
// switch of setting is refused, and closing keeps the edits in memory (the
// program's exit tries the file again) without making anything at the path.
TEST_F(SettingsDialogTest, AFileThatCannotBeOpenedLeavesTheSettingsInMemory) {
  Select(3, 7);
  fs::remove(FilePath());
  fs::create_directory(FilePath());

  TEKonfigDlg dlg(nullptr);
  EXPECT_EQ(dlg.rapportTabs->current(), 3);
  EXPECT_EQ(dlg.etikettTabs->current(), 7);
  EXPECT_EQ(dlg.rapportnamn->text(), QStringLiteral("Courier.st\u00e5ende"));
  EXPECT_EQ(dlg.etikettnamn->text(), QStringLiteral("L\u00f6pande 1x8"));
  EXPECT_EQ(dlg.EtXn->value(), 1);
  EXPECT_EQ(dlg.EtYn->value(), 8);
  EXPECT_TRUE(dlg.statusBar->currentMessage().startsWith(
      QStringLiteral("inst\u00e4llningarna kan inte sparas: filen")));

  dlg.pages->setCurrentIndex(1);
  dlg.show();
  dlg.EtYn->setValue(9);
  QTest::mouseClick(dlg.etikettTabs->tab(2), Qt::LeftButton);
  EXPECT_EQ(dlg.etikettTabs->current(), 7);
  EXPECT_EQ(dlg.EtYn->value(), 9);
  EXPECT_TRUE(
      dlg.statusBar->currentMessage().startsWith(QStringLiteral("kan ej \u00f6ppna filen")));

  QTest::mouseClick(dlg.okButton, Qt::LeftButton);
  EXPECT_EQ(config::Global.etikettnr, 7);
  EXPECT_EQ(config::EtikettInst.antalrader, 9);
  EXPECT_EQ(config::Global.namn[7].str(), "L\xF6pande 1x8");
  EXPECT_EQ(config::Global.rapportnr, 3);
  EXPECT_EQ(config::Global.rapportnamn[2].str(),
            "Courier.st\xE5"
            "ende");
  EXPECT_EQ(config::Global.forstasida, 2);
  EXPECT_TRUE(fs::is_directory(FilePath()));
  EXPECT_TRUE(fs::is_empty(FilePath()));
}

}  // namespace
}  // namespace config_test
