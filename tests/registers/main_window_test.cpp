#include "registers/main_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/messages.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "giro/giro_register.h"
#include "platform/instance_lock.h"
#include "platform/printing/printer.h"
#include "platform/printing/qt_printer.h"
#include "registers/pack_files.h"
#include "shell/data_directory_dialog.h"
#include "shell/info_bar.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace registers {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::MyMsg = "";
    shell::LastShownMsg = "";
    TMainForm::trace = &steps;
  }
  void TearDown() override { TMainForm::trace = nullptr; }

  std::string DataDir() const { return home.docs() + "/BolvikenW6/data"; }

  test_support::TempHome home;
  test_support::GlobalState state;
  test_support::RecordingHost host;
  std::vector<std::string> steps;
};

TEST_F(MainWindowTest, TheGiroItemsOpenTheRegisterOfTheirKind) {
  TMainForm form;
  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  ASSERT_TRUE(FilesOpen);
  struct Case {
    QAction* item;
    giro::Tgirotyp kind;
    const char* file;
  };
  const Case cases[] = {{form.plusgiroMenu, giro::plusgiro, "/giroP.DAT"},
                        {form.postgiroMenu, giro::postgiro, "/giroP.DAT"},
                        {form.bankgiroMenu, giro::bankgiro, "/giroB.DAT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->text().toStdString());
    EXPECT_FALSE(c.item->icon().isNull());  // a picture of its form
    int opened = -1;
    host.modal_script = [&](QDialog& d) {
      auto* reg = dynamic_cast<giro::TEGiroRegForm*>(&d);
      EXPECT_NE(reg, nullptr);
      if (reg != nullptr) opened = reg->girokd;
      return 1;
    };
    const int before = host.CountLog("modal");
    c.item->trigger();
    EXPECT_EQ(host.CountLog("modal"), before + 1);
    EXPECT_EQ(opened, c.kind);
    EXPECT_TRUE(std::filesystem::exists(DataDir() + c.file));
    EXPECT_FALSE(giro::GiroOpen);
  }
}

TEST_F(MainWindowTest, StartInAnEmptyDirectoryThenCreateFiles) {
  TMainForm form;
  EXPECT_EQ(steps, (std::vector<std::string>{"ProgramInit", "PackInit", "OpenPackFiles",
                                             "KvistFormCreate"}));
  EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("BolvikenW64.2024 240416")));
  EXPECT_LE(form.windowTitle().size(), 76);
  EXPECT_EQ(config::ProgramIdent, "BolvikenW6");
  EXPECT_FALSE(FilesOpen);
  EXPECT_FALSE(form.tbPaket->isEnabled());
  EXPECT_FALSE(form.tbSkicka->isEnabled());
  EXPECT_FALSE(form.xregister->isEnabled());
  EXPECT_FALSE(form.etikettMenu->isEnabled());
  EXPECT_TRUE(form.mnuRegFakturor->isEnabled());
  form.mnuRegPaketClick();  // files closed: nothing happens
  EXPECT_EQ(host.CountLog("modal"), 0);

  // "skapa nya" answered No changes nothing.
  host.box_answers = {platform::kResultNo};
  form.createFilesClick();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "??");
  EXPECT_EQ(host.boxes[0].text, "Befintliga datafiler kommer att f\xC3\xB6rst\xC3\xB6ras. OK?");
  EXPECT_FALSE(FilesOpen);
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "/paket.DAT"));

  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  EXPECT_TRUE(FilesOpen);
  EXPECT_TRUE(std::filesystem::exists(DataDir() + "/paket.DAT"));
  EXPECT_TRUE(std::filesystem::exists(DataDir() + "/skicka.DAT"));
  EXPECT_TRUE(form.tbPaket->isEnabled());
  EXPECT_TRUE(form.xregister->isEnabled());

  steps.clear();
  form.FormDestroy();
  form.FormDestroy();  // once only
  EXPECT_EQ(steps, (std::vector<std::string>{"ClosePackFiles", "PackExit", "ProgramExit"}));
  EXPECT_TRUE(std::filesystem::exists(config::KonfigFilePath()));
}

// The toolkit appends the application display name to every window title
// when one is set; the program's windows carry their captions alone.
TEST_F(MainWindowTest, WindowTitlesAreTheCaptionsAlone) {
  SetUpApplication();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  EXPECT_EQ(QGuiApplication::desktopFileName(), "bolviken");
  TMainForm form;
  const QString title = form.windowTitle();
  EXPECT_TRUE(title.startsWith(QStringLiteral("BolvikenW64.2024 240416"))) << title.toStdString();
  EXPECT_FALSE(title.contains(QChar(0x2014))) << title.toStdString();
}

TEST_F(MainWindowTest, CreatingAgainKeepsTheRecords) {
  {
    TMainForm form;
    host.box_answers = {platform::kResultYes};
    form.createFilesClick();
    packing::ClearPaketBuf();
    packing::PaketBuf.pnamn = "kvar";
    std::int32_t rec = 0;
    PaketAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess);
  }
  TMainForm form;
  EXPECT_TRUE(FilesOpen);  // opened at start now that the files exist
  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  EXPECT_EQ(isam::UsedRecs(PaketFB), 1);
}

TEST_F(MainWindowTest, InfoLeavesTheRecordLengthsInTheMessageBar) {
  TMainForm form;
  host.modal_script = [](QDialog&) { return 1; };
  form.infobuttonClick();
  EXPECT_EQ(host.CountLog("modal"), 1);
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("1=352 2=8680"));
}

TEST_F(MainWindowTest, DataDirectoryChangeReopensTheFilesThere) {
  TMainForm form;
  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  ASSERT_TRUE(FilesOpen);
  test_support::TempDir otherDir;
  const QString other = QString::fromStdString(otherDir.path());
  host.modal_script = [&](QDialog& d) {
    auto& dlg = dynamic_cast<shell::Tedatadir&>(d);
    dlg.SetListDirectory(other);
    dlg.okClick();
    return dlg.result();
  };
  form.buttonDataLibClick();
  EXPECT_FALSE(FilesOpen);  // no files in the new directory
  EXPECT_FALSE(form.tbPaket->isEnabled());
  EXPECT_EQ(form.datadirstatusbar->text(1), other);

  // Cancel changes nothing; going back finds the files again.
  host.modal_script = [](QDialog& d) {
    dynamic_cast<shell::Tedatadir&>(d).cancelClick();
    return d.result();
  };
  form.buttonDataLibClick();
  EXPECT_EQ(form.datadirstatusbar->text(1), other);
  QString back = QString::fromStdString(DataDir());
  host.modal_script = [&](QDialog& d) {
    auto& dlg = dynamic_cast<shell::Tedatadir&>(d);
    dlg.SetListDirectory(back);
    dlg.okClick();
    return dlg.result();
  };
  form.buttonDataLibClick();
  EXPECT_TRUE(FilesOpen);
  EXPECT_TRUE(form.tbPaket->isEnabled());
}

TEST_F(MainWindowTest, RepairFromTheMenuBringsDamagedRegistersBack) {
  {
    TMainForm form;
    host.box_answers = {platform::kResultYes};
    form.createFilesClick();
    for (const char* name : {"Liten", "Stor"}) {
      packing::ClearPaketBuf();
      packing::PaketBuf.pnamn = name;
      std::int32_t rec = 0;
      PaketAdd(true, rec);
    }
    ClearSkickaBuf();
    packing::SkickaBuf.adr[0] = "Kund AB";
    std::int32_t rec = 0;
    SkickaAdd(true, rec);
    ASSERT_TRUE(isam::IsamSuccess);
  }
  // One index file lost, the other overwritten: the next start cannot open
  // the registers.
  std::filesystem::remove(DataDir() + "/paket.IX");
  {
    std::FILE* f = std::fopen((DataDir() + "/skicka.IX").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fputs("trasig", f);
    std::fclose(f);
  }
  TMainForm form;
  ASSERT_FALSE(FilesOpen);
  EXPECT_FALSE(form.tbPaket->isEnabled());
  EXPECT_EQ(form.repairFilesItem->text(), QStringLiteral("reparera register"));
  EXPECT_TRUE(form.repairFilesItem->isEnabled());
  host.boxes.clear();

  form.repairFilesItem->trigger();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "info");
  const std::string& text = host.boxes[0].text;
  for (const char* line :
       {"paket: 2 platser l\xC3\xA4sta, 2 poster byggda, 0 raderade, 0 lagda undan\n",
        "skicka: 1 platser l\xC3\xA4sta, 1 poster byggda, 0 raderade, 0 lagda undan\n",
        "  kopia: paket-kopia-", "  kopia: skicka-kopia-"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_TRUE(FilesOpen);
  EXPECT_TRUE(form.tbPaket->isEnabled());
  EXPECT_TRUE(form.xregister->isEnabled());
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("Registren reparerade"));
  std::int32_t rc = 0;
  bool exists = false;
  bool end = false;
  PaketFixt(isam::FindRtn, "0002", rc, exists, end);
  EXPECT_TRUE(exists);
  EXPECT_EQ(packing::PaketBuf.pnamn, "Stor");
  SkickaFixt(isam::FindRtn, "0001", rc, exists, end);
  EXPECT_TRUE(exists);
  EXPECT_EQ(packing::SkickaBuf.adr[0], "Kund AB");

  // Files another holder has open are left alone, and the box says so.
  isam::FileBlock* other = nullptr;
  ClosePackFiles();
  isam::OpenFileBlock(other, PackFileName("paket"));
  ASSERT_TRUE(isam::IsamSuccess);
  host.boxes.clear();
  form.repairFilesClick();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(
      host.boxes[0].text.find("paket: ej reparerad, filerna anv\xC3\xA4nds av ett annat program"),
      std::string::npos)
      << host.boxes[0].text;
  EXPECT_EQ(form.messageBar->text(0), QStringLiteral("Registren kunde ej repareras"));
  EXPECT_FALSE(FilesOpen);
  EXPECT_FALSE(form.tbPaket->isEnabled());
  isam::CloseFileBlock(other);
}

TEST_F(MainWindowTest, PrintedFilesGoToTheProgramsTextFolder) {
  // The printer hooks are installed before the program names itself.
  config::ProgramIdent = "krfdata";
  config::InstallPrinterHooks();
  TMainForm form;
  auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer());
  ASSERT_NE(qt, nullptr);
  EXPECT_EQ(qt->PdfFolder(), home.docs() + "/BolvikenW6/text");
  config::SetPrinterHooks(nullptr);
}

TEST_F(MainWindowTest, SecondStartIsRefused) {
  platform::InstanceLock running(QStringLiteral("ZOD"));
  ASSERT_TRUE(running.TryLock());
  EXPECT_EQ(RunMainWindow({}), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "info");
  EXPECT_EQ(host.boxes[0].text, "kvist k\xC3\xB6rs redan");
  EXPECT_TRUE(steps.empty());
}

TEST_F(MainWindowTest, MemoryShortageAtStartEndsWithCode8) {
  platform::MemoryStatus m;
  m.free_address_space = 1000;
  host.memory = m;
  EXPECT_EQ(RunMainWindow({}), 8);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Minnesbrist!!");
  // Nothing after the configuration's start ran, and nothing was shut down.
  EXPECT_EQ(steps, (std::vector<std::string>{"ProgramInit"}));
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/config/BolvikenW6"));
  EXPECT_FALSE(isam::IsamStarted());
}

TEST_F(MainWindowTest, TerminationSignalShutsDownInOrder) {
  // Whether the signal comes during start-up or in the running loop, the
  // shutdown runs once and in order.
  QTimer::singleShot(50, [] { std::raise(SIGTERM); });
  EXPECT_EQ(RunMainWindow({"/net"}), 0);
  EXPECT_EQ(steps,
            (std::vector<std::string>{"ProgramInit", "PackInit", "OpenPackFiles", "KvistFormCreate",
                                      "ClosePackFiles", "PackExit", "ProgramExit"}));
  EXPECT_TRUE(std::filesystem::exists(config::KonfigFilePath()));
}

TEST_F(MainWindowTest, TerminationSignalDuringStartUpStillShutsDown) {
  // Fires at the splash window's first events, before the loop runs.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  EXPECT_EQ(RunMainWindow({}), 0);
  EXPECT_EQ(steps,
            (std::vector<std::string>{"ProgramInit", "PackInit", "OpenPackFiles", "KvistFormCreate",
                                      "ClosePackFiles", "PackExit", "ProgramExit"}));
}

}  // namespace
}  // namespace registers
