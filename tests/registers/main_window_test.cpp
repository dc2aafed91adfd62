/*
 * Exercises the program's main window, TMainForm, through a recording host that logs message boxes
 * and modal dialogs and answers them from scripted replies. The fixture gives each test a
 * temporary home and saved global state, and points the form's trace at a vector so tests can
 * compare the names of the start-up and shutdown steps. Most tests create the carton and shipment
 * registers with "skapa nya", damage index or data files on disk, and then check the boxes shown,
 * the message bar, which actions are enabled and which files exist. The last tests run
 * RunMainWindow whole to cover the single-instance lock, low memory and termination signals.
 */
#include "registers/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "base/messages.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "giro/giro_file.h"
#include "giro/giro_register.h"
#include "labels/label_file.h"
#include "labels/label_register.h"
#include "platform/instance_lock.h"
#include "platform/printing/printer.h"
#include "platform/printing/qt_printer.h"
#include "platform/qt_host.h"
#include "registers/pack_files.h"
#include "shell/data_directory_dialog.h"
#include "shell/info_bar.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace registers {
namespace {

// Members are built in declaration order, so the temporary home is in place before the global
// state and the recording host. The recording host is the host in use while a test runs;
// CreateFilesQuestionAnswersNoOnEnter swaps it out with SetHost and then puts it back.
class MainWindowTest : public ::testing::Test {
 protected:
  // Clearing both message globals keeps a message left by an earlier test out of this one.
  // Pointing the trace at steps lets every test compare the order of steps.
  void SetUp() override {
    shell::MyMsg = "";
    shell::LastShownMsg = "";
    TMainForm::trace = &steps;
  }
  // Resetting the static trace before steps is destroyed means nothing writes through a pointer to
  // a dead vector once the test is over.
  void TearDown() override { TMainForm::trace = nullptr; }

  // The data directory lies under the temporary home's documents folder and is named after the
  // program ident that StartInAnEmptyDirectoryThenCreateFiles checks.
  std::string DataDir() const { return home.docs() + "/BolvikenW6/data"; }

  // The two registers made by the program, with `cartons` cartons stored.
  void MakeRegisters(int cartons) {
    // A form of its own creates the files. An ASSERT inside this helper returns only from the
    // helper, so the calling test carries on after a failure here.
    TMainForm maker;
    // box_answers holds the replies the host gives to the next message boxes; here a single Yes
    // answers the question that comes before creating.
    host.box_answers = {platform::kResultYes};
    maker.createFilesClick();
    ASSERT_TRUE(FilesOpen);
    for (int i = 0; i < cartons; ++i) {
      // Clearing the buffer first keeps fields of the previous carton out of the next record, so
      // each carton carries only its name.
      packing::ClearPaketBuf();
      packing::PaketBuf.pnamn = "kartong";
      std::int32_t rec = 0;
      PaketAdd(true, rec);
      ASSERT_TRUE(isam::IsamSuccess);
    }
  }

  test_support::TempHome home;
  test_support::GlobalState state;
  test_support::RecordingHost host;
  std::vector<std::string> steps;
};

// For each giro item, one modal register dialog opens with the item's kind, and that register's
// data file exists afterwards.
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
  // Plusgiro and postgiro both expect giroP.DAT, so those two kinds share one file, while bankgiro
  // has its own.
  const Case cases[] = {{form.plusgiroMenu, giro::plusgiro, "/giroP.DAT"},
                        {form.postgiroMenu, giro::postgiro, "/giroP.DAT"},
                        {form.bankgiroMenu, giro::bankgiro, "/giroB.DAT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->text().toStdString());
    EXPECT_FALSE(c.item->icon().isNull());  // a picture of its form
    int opened = -1;
    // The modal script takes the place of the dialog's event loop: it records the kind the dialog
    // was built for and returns 1 as the dialog's result.
    host.modal_script = [&](QDialog& d) {
      auto* reg = dynamic_cast<giro::TEGiroRegForm*>(&d);
      EXPECT_NE(reg, nullptr);
      if (reg != nullptr) opened = reg->girokd;
      return 1;
    };
    // Counting the modal log entries before and after the trigger proves the trigger showed
    // exactly one dialog.
    const int before = host.CountLog("modal");
    c.item->trigger();
    EXPECT_EQ(host.CountLog("modal"), before + 1);
    EXPECT_EQ(opened, c.kind);
    EXPECT_TRUE(std::filesystem::exists(DataDir() + c.file));
    // Once the dialog has returned, the giro file is no longer open, so the item closes the file
    // together with the window.
    EXPECT_FALSE(giro::GiroOpen);
  }
}

TEST_F(MainWindowTest, StartInAnEmptyDirectoryThenCreateFiles) {
  TMainForm form;
  // Building the form runs these four steps in this order. In the fresh directory, OpenPackFiles
  // finds no registers and FilesOpen stays false.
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
  // mnuRegFakturor stays enabled with the files closed, unlike the carton, shipment, register and
  // label items.
  EXPECT_TRUE(form.mnuRegFakturor->isEnabled());
  form.mnuRegPaketClick();  // files closed: nothing happens
  EXPECT_EQ(host.CountLog("modal"), 0);

  // "skapa nya" answered No changes nothing.
  host.box_answers = {platform::kResultNo};
  // With a No reply, createFilesClick shows its one question and returns before writing any file,
  // so paket.DAT is still missing.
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
  // Calling FormDestroy twice checks that the shutdown steps are logged only once. Shutdown also
  // writes the configuration file.
  form.FormDestroy();
  form.FormDestroy();  // once only
  EXPECT_EQ(steps, (std::vector<std::string>{"ClosePackFiles", "PackExit", "ProgramExit"}));
  EXPECT_TRUE(std::filesystem::exists(config::KonfigFilePath()));
}

// The toolkit appends the application display name to every window title
// when one is set; the program's windows carry their captions alone.
TEST_F(MainWindowTest, WindowTitlesAreTheCaptionsAlone) {
  // After SetUpApplication, the display name equals the application name, yet the form's title
  // still begins with its own caption.
  SetUpApplication();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
  EXPECT_EQ(QGuiApplication::desktopFileName(), "bolviken");
  TMainForm form;
  const QString title = form.windowTitle();
  EXPECT_TRUE(title.startsWith(QStringLiteral("BolvikenW64.2024 240416"))) << title.toStdString();
}

// "skapa nya" asks with No as the default, creates only the registers that
// are not there, never creates over files that are there but do not open,
// and says which it created, which it kept and which it could not open.
TEST_F(MainWindowTest, CreateFilesKeepsWhatIsThereAndSaysWhatItDid) {
  struct Case {
    const char* name;
    int cartons;  // stored first (-1: no registers at all)
    std::function<void(const std::string&)> damage;
    std::vector<const char*> says;  // lines of the information box
    bool open;
    std::int32_t cartonsAfter;  // -1: the carton register is not open
  };
  // Four states of the data directory before "skapa nya": nothing at all, both registers with
  // cartons stored, the shipment files removed, and the carton index removed. Each case lists text
  // pieces that must all appear in the info box.
  const Case cases[] = {
      {"empty folder",
       -1,
       nullptr,
       {"Skapade: s\xC3\xA4ndningsregistret (skicka), kartongregistret (paket).\n"},
       true,
       0},
      {"both there",
       104,
       nullptr,
       {"Beh\xC3\xA5llna som de var: s\xC3\xA4ndningsregistret (skicka) med 0 s\xC3\xA4ndningar, "
        "kartongregistret (paket) med 104 kartonger.\n"},
       true,
       104},
      {"shipments gone",
       3,
       [](const std::string& d) {
         // Removing all three files makes the shipment register absent rather than damaged, so it
         // is created anew beside the kept carton register.
         for (const char* ext : {".DAT", ".IX", ".DIA"})
           std::filesystem::remove(d + "/skicka" + ext);
       },
       {"Skapade: s\xC3\xA4ndningsregistret (skicka).\n",
        "Beh\xC3\xA5llna som de var: kartongregistret (paket) med 3 kartonger.\n"},
       true,
       3},
      {"carton index lost",
       3,
       [](const std::string& d) { std::filesystem::remove(d + "/paket.IX"); },
       {"Beh\xC3\xA5llna som de var: s\xC3\xA4ndningsregistret (skicka) med 0 s\xC3\xA4ndningar.\n",
        "Kartongregistret (paket) kunde ej \xC3\xB6ppnas: ",
        "V\xC3\xA4lj \"reparera register\" i menyn \"arkiv\""},
       false,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty directory, because the previous case left its files there.
    std::filesystem::remove_all(DataDir());
    std::filesystem::create_directories(DataDir());
    if (c.cartons >= 0) MakeRegisters(c.cartons);
    if (c.damage) c.damage(DataDir());
    // The size of paket.DAT is kept as text, or as an empty string when the file is missing. This
    // lets the case that fails to open show that its data file was left untouched.
    const std::string datBefore =
        std::filesystem::exists(DataDir() + "/paket.DAT")
            ? std::to_string(std::filesystem::file_size(DataDir() + "/paket.DAT"))
            : "";
    TMainForm form;
    host.boxes.clear();
    host.box_answers = {platform::kResultYes};
    form.createFilesClick();
    // Every case shows exactly two boxes: the question, then the info box with the report.
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].caption, "??");
    EXPECT_EQ(host.boxes[0].text, "Befintliga datafiler kommer att f\xC3\xB6rst\xC3\xB6ras. OK?");
    // Only the low twelve bits of the flags are compared. They must hold Yes/No with the second
    // button as the default.
    EXPECT_EQ(host.boxes[0].flags & 0xFFF,
              unsigned(platform::kFlagYesNo | platform::kFlagDefaultButton2));
    EXPECT_EQ(host.boxes[1].caption, "info");
    for (const char* line : c.says)
      EXPECT_NE(host.boxes[1].text.find(line), std::string::npos) << line << "\n"
                                                                  << host.boxes[1].text;
    EXPECT_EQ(FilesOpen, c.open);
    EXPECT_EQ(form.tbPaket->isEnabled(), c.open);
    if (c.cartonsAfter >= 0) {
      // UsedRecs on the carton register must still give the count stored before, for example 104
      // after 104. This proves the existing register was kept, not created again.
      EXPECT_EQ(isam::UsedRecs(PaketFB), c.cartonsAfter);
    }
    // The data file of a register that did not open is left for the repair.
    if (!c.open) {
      EXPECT_EQ(std::to_string(std::filesystem::file_size(DataDir() + "/paket.DAT")), datBefore);
      EXPECT_FALSE(std::filesystem::exists(DataDir() + "/paket.IX"));
    }
    // The message bar keeps the first line.
    const std::string first = host.boxes[1].text.substr(0, host.boxes[1].text.find('\n'));
    EXPECT_EQ(form.messageBar->text(0).toStdString(), first);
  }
}

// The question of "skapa nya" in a real message box: Enter answers its
// default, "Nej", and nothing is created.
TEST_F(MainWindowTest, CreateFilesQuestionAnswersNoOnEnter) {
  // A real QtHost replaces the recording host so that a real QMessageBox appears. SetHost returns
  // the previous host, which is put back after the trigger.
  TMainForm form;
  platform::QtHost qt;
  platform::Host* recording = platform::SetHost(&qt);
  QString defaultButton;
  bool answered = false;
  // A timer of this test's own: it polls until the box is up, and goes with
  // the test, so that no call of it is left to fire in a later test.
  QTimer poll;
  poll.setInterval(10);
  // trigger blocks while the box runs its own nested event loop, so this timer fires inside that
  // loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Until the box is shown, the active modal widget may be null or hidden, so the poll waits for
    // a later tick.
    if (box == nullptr || !box->isVisible()) return;
    poll.stop();
    if (box->defaultButton() != nullptr) defaultButton = box->defaultButton()->text();
    // Return presses the box's default button, so the answer given is whatever default the box
    // carries.
    QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    answered = true;
  });
  poll.start();
  form.createFilesItem->trigger();
  // Stopping again here covers the case where the box never appeared and the poll is still
  // running.
  poll.stop();
  platform::SetHost(recording);
  EXPECT_TRUE(answered);
  EXPECT_EQ(defaultButton, QStringLiteral("Nej"));
  EXPECT_FALSE(FilesOpen);
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "/paket.DAT"));
  EXPECT_FALSE(std::filesystem::exists(DataDir() + "/skicka.DAT"));
}

// On a first start the empty data directory gets the offer to create the
// registers, Yes first; No leaves the way to do it in the message bar.
TEST_F(MainWindowTest, FirstStartOffersToCreateTheRegisters) {
  // Both replies are tried. Each run removes the directory and builds a new form, so the start
  // finds no registers.
  for (const int answer : {platform::kResultYes, platform::kResultNo}) {
    SCOPED_TRACE(answer);
    std::filesystem::remove_all(DataDir());
    TMainForm form;
    ASSERT_FALSE(FilesOpen);
    host.boxes.clear();
    host.box_answers = {answer};
    // The flag check below has no default-button bit, unlike the question of createFilesClick.
    form.CheckRegistersAtStart();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "??");
    EXPECT_EQ(host.boxes[0].text,
              "Datamappen har inga register \xC3\xA4n.\nSkapa registren f\xC3\xB6r kartonger och "
              "s\xC3\xA4ndningar nu?");
    EXPECT_EQ(host.boxes[0].flags & 0xFFF, unsigned(platform::kFlagYesNo));
    const bool yes = answer == platform::kResultYes;
    EXPECT_EQ(FilesOpen, yes);
    EXPECT_EQ(form.tbPaket->isEnabled(), yes);
    EXPECT_EQ(form.xregister->isEnabled(), yes);
    EXPECT_EQ(std::filesystem::exists(DataDir() + "/paket.DAT"), yes);
    EXPECT_EQ(form.messageBar->text(0).toStdString(),
              yes ? "Skapade: s\xC3\xA4ndningsregistret (skicka), kartongregistret (paket)."
                  : "Datamappen har inga register. Skapa dem med \"skapa nya\" i menyn \"arkiv\".");
    // Registers that are there are not offered again.
    host.boxes.clear();
    // A second check after Yes must show no box, because the registers now exist.
    if (yes) {
      form.CheckRegistersAtStart();
      EXPECT_TRUE(host.boxes.empty());
    }
  }
}

// A register that is there but does not open is named at start and after a
// change of data directory, with the way to repair it; the program offers
// no creating over it.
TEST_F(MainWindowTest, RegisterThatDoesNotOpenIsNamedWithTheWayToRepair) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* says;
    bool viaDirectoryChange;
  };
  // The file is opened for update without truncation, and six bytes are written at its start, so
  // it keeps its length and only its first bytes change. ASSERT_NE works here because the lambda
  // returns void.
  auto overwrite = [](const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fputs("trasig", f);
    std::fclose(f);
  };
  // In the first three cases a register exists but fails to open, and the message must point to
  // the repair. When the shipment files are removed instead, the message must point to "skapa nya"
  // and not to the repair.
  const Case cases[] = {
      {"carton index lost", [](const std::string& d) { std::filesystem::remove(d + "/paket.IX"); },
       "Kartongregistret (paket) kunde ej \xC3\xB6ppnas: ", false},
      {"carton index damaged", [&](const std::string& d) { overwrite(d + "/paket.IX"); },
       "Kartongregistret (paket) kunde ej \xC3\xB6ppnas: 10011 Btree: ", false},
      {"shipment index damaged", [&](const std::string& d) { overwrite(d + "/skicka.IX"); },
       "S\xC3\xA4ndningsregistret (skicka) kunde ej \xC3\xB6ppnas: 10011 Btree: ", true},
      {"shipments gone",
       [](const std::string& d) {
         for (const char* ext : {".DAT", ".IX", ".DIA"})
           std::filesystem::remove(d + "/skicka" + ext);
       },
       "S\xC3\xA4ndningsregistret (skicka) saknas i datamappen.\nV\xC3\xA4lj \"skapa nya\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DataDir());
    MakeRegisters(0);
    c.damage(DataDir());
    TMainForm form;
    host.boxes.clear();
    // In the case marked for it, the directory dialog is scripted to choose the same data
    // directory and press OK. The check then runs through buttonDataLibClick instead of
    // CheckRegistersAtStart.
    if (c.viaDirectoryChange) {
      const QString dir = QString::fromStdString(DataDir());
      host.modal_script = [&](QDialog& d) {
        auto& dlg = dynamic_cast<shell::Tedatadir&>(d);
        dlg.SetListDirectory(dir);
        dlg.okClick();
        // Returning the dialog's own result lets okClick decide the value the form receives.
        return dlg.result();
      };
      form.buttonDataLibClick();
      host.modal_script = nullptr;
    } else {
      form.CheckRegistersAtStart();
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "info");
    // A find result of 0 requires the message to begin with the expected text, not merely contain
    // it.
    EXPECT_EQ(host.boxes[0].text.find(c.says), 0u) << host.boxes[0].text;
    // Only the removed shipment register is reported without the repair hint.
    const bool gone = std::string(c.name) == "shipments gone";
    EXPECT_EQ(host.boxes[0].text.find("V\xC3\xA4lj \"reparera register\" i menyn \"arkiv\"") !=
                  std::string::npos,
              !gone)
        << host.boxes[0].text;
    EXPECT_EQ(form.messageBar->text(0).toStdString(),
              host.boxes[0].text.substr(0, host.boxes[0].text.find('\n')));
  }
}

TEST_F(MainWindowTest, InfoLeavesTheRecordLengthsInTheMessageBar) {
  TMainForm form;
  // The info dialog is answered at once; afterwards, field 0 of the message bar holds the text
  // checked below.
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
  // The fresh temporary directory has no registers, so switching to it closes the open files and
  // opens none.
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
  // Field 1 of the data-directory status bar shows the path that was chosen.
  EXPECT_EQ(form.datadirstatusbar->text(1), other);

  // Cancel changes nothing; going back finds the files again.
  host.modal_script = [](QDialog& d) {
    // cancelClick sets the dialog's result, and the form keeps the directory it had.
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
  // Choosing the first directory again opens the registers made at the start of the test.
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
  // A second form starts over the damaged files. FilesOpen is false, yet the repair item stays
  // enabled.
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
  // For each register, the report must contain its line of rebuild counts and a line naming a copy
  // whose name starts with the register's base name.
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
  // After the rebuild, the second carton stored, "Stor", is found again under key 0002, and the
  // one shipment under 0001.
  PaketFixt(isam::FindRtn, "0002", rc, exists, end);
  EXPECT_TRUE(exists);
  EXPECT_EQ(packing::PaketBuf.pnamn, "Stor");
  SkickaFixt(isam::FindRtn, "0001", rc, exists, end);
  EXPECT_TRUE(exists);
  EXPECT_EQ(packing::SkickaBuf.adr[0], "Kund AB");

  // Files another holder has open are left alone, and the box says so.
  isam::FileBlock* other = nullptr;
  // The form's files are closed and a separate file block opens paket. The repair therefore finds
  // that register held by another holder and leaves it alone.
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
  // The other block is released only after the checks, so it holds the file through the whole
  // repair.
  isam::CloseFileBlock(other);
}

// A label or giro register whose index is damaged: its menu item names the
// register and the way to repair it instead of opening the window, and the
// repair from the menu rebuilds it like the carton and shipment registers.
TEST_F(MainWindowTest, DamagedLabelOrGiroRegisterIsNamedThenRepaired) {
  struct Case {
    const char* base;
    // A pointer to a QAction member of TMainForm, so that each case triggers its own item on the
    // single form.
    QAction* TMainForm::*item;
    std::function<void()> store;  // stores one record in the register
    const char* line;             // its line in the register window
  };
  const Case cases[] = {
      {"Etikett", &TMainForm::etikettMenu,
       [] {
         labels::OpenEtikettFile(true);
         labels::EtikettBuf.Etk = "Kund AB\r\nGatan 1";
         std::int32_t rec = 0;
         labels::EtikettAdd(true, rec);
         ASSERT_TRUE(isam::IsamSuccess);
         labels::CloseEtikettFile();
       },
       "Kund AB"},
      {"giroB", &TMainForm::bankgiroMenu,
       [] {
         giro::OpenGiroFile(giro::bankgiro, true);
         giro::GiroBuf.Mottagare = "Elverket";
         giro::GiroBuf.TillG = "5050-1055";
         std::int32_t rec = 0;
         giro::GiroAdd(true, rec);
         ASSERT_TRUE(isam::IsamSuccess);
         giro::CloseGiroFile();
       },
       "5050-1055....... Elverket"},
  };
  TMainForm form;
  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  ASSERT_TRUE(FilesOpen);
  std::vector<std::string> lines;
  // The script collects every line of whichever register dialog opens. lines stays empty when no
  // dialog opens.
  host.modal_script = [&](QDialog& d) {
    auto& reg = dynamic_cast<regform::TERegFormDlg&>(d);
    for (int i = 0; i < reg.LineCount(); ++i) lines.push_back(reg.LineText(i));
    return 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    c.store();
    // The register's index is overwritten in place, as in the earlier tests, after one record has
    // been stored.
    std::FILE* f = std::fopen((DataDir() + "/" + c.base + ".IX").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fputs("trasig", f);
    std::fclose(f);

    host.boxes.clear();
    lines.clear();
    (form.*c.item)->trigger();
    EXPECT_TRUE(lines.empty());  // no register window
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "info");
    const std::string& text = host.boxes[0].text;
    // The message names the register by its base name in parentheses.
    EXPECT_NE(text.find(std::string(" (") + c.base + ") kunde ej \xC3\xB6ppnas: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("V\xC3\xA4lj \"reparera register\" i menyn \"arkiv\""), std::string::npos)
        << text;

    host.boxes.clear();
    form.repairFilesItem->trigger();
    ASSERT_EQ(host.boxes.size(), 1u);
    const std::string& report = host.boxes[0].text;
    EXPECT_NE(report.find(std::string(c.base) +
                          ": 1 platser l\xC3\xA4sta, 1 poster byggda, 0 raderade, 0 lagda undan\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(std::string("  kopia: ") + c.base + "-kopia-"), std::string::npos);
    EXPECT_EQ(form.messageBar->text(0), QStringLiteral("Registren reparerade"));

    host.boxes.clear();
    (form.*c.item)->trigger();
    // After the repair, the item opens the window again without a box, and the one stored record
    // shows as its line.
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(lines, std::vector<std::string>{c.line});
  }
}

// The label item of the "xregister" menu as the clerk reaches it: the menu
// opened with a click on the menu bar, the item chosen with a click or with
// the arrow keys and Enter. It opens the label register over the label file.
TEST_F(MainWindowTest, LabelItemOfTheRegisterMenuOpensTheLabelRegister) {
  TMainForm form;
  host.box_answers = {platform::kResultYes};
  form.createFilesClick();
  ASSERT_TRUE(FilesOpen);
  // A label is stored first and its file closed again, so the menu item itself must open the file.
  labels::OpenEtikettFile(true);
  labels::EtikettBuf.Etk = "Kund AB\r\nGatan 1";
  std::int32_t rec = 0;
  labels::EtikettAdd(true, rec);
  ASSERT_TRUE(isam::IsamSuccess);
  labels::CloseEtikettFile();

  // The form must be shown and active so that real mouse and key events reach the menu bar.
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QMenuBar* bar = form.menuBar();
  // The menu and item in the bar are looked up by the object names xregisterCopy and
  // etikettMenuCopy, not through the form's xregister and etikettMenu members.
  QMenu* menu = bar->findChild<QMenu*>(QStringLiteral("xregisterCopy"));
  ASSERT_NE(menu, nullptr);
  QAction* item = nullptr;
  for (QAction* a : menu->actions()) {
    if (a->objectName() == QStringLiteral("etikettMenuCopy")) item = a;
  }
  ASSERT_NE(item, nullptr);

  enum class Way { kClick, kKeys };
  for (const Way way : {Way::kClick, Way::kKeys}) {
    SCOPED_TRACE(way == Way::kClick ? "click" : "keys");
    std::vector<std::string> lines;
    bool fileOpen = false;
    int windows = 0;
    host.modal_script = [&](QDialog& d) {
      ++windows;
      auto* reg = dynamic_cast<labels::TEEtikettRegForm*>(&d);
      EXPECT_NE(reg, nullptr);
      if (reg == nullptr) return 0;
      fileOpen = labels::EtikettOpen;
      for (int i = 0; i < reg->LineCount(); ++i) lines.push_back(reg->LineText(i));
      return 1;
    };
    // The click lands at the centre of the menu's title, mapped from bar coordinates to window
    // coordinates.
    const QPoint title = bar->actionGeometry(menu->menuAction()).center();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, bar->mapTo(&form, title));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    QWindow* popup = menu->windowHandle();
    ASSERT_NE(popup, nullptr);
    if (way == Way::kClick) {
      QTest::mouseClick(popup, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    } else {
      // Down is pressed at most eight times until the item is active, so a change in the menu's
      // order fails the assertion instead of looping forever.
      for (int i = 0; i < 8 && menu->activeAction() != item; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
      ASSERT_EQ(menu->activeAction(), item);
      QTest::keyClick(popup, Qt::Key_Return);
    }
    // The dialog may open only after the event that chose the item has been handled, so the test
    // waits up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows > 0; }, 2000));
    // Exactly one window for each way shows that the click or the Enter key did not also fire a
    // second trigger.
    EXPECT_EQ(windows, 1);
    // fileOpen was read while the dialog ran, so it shows the label file is open during the
    // window.
    EXPECT_TRUE(fileOpen);
    EXPECT_EQ(lines, std::vector<std::string>{"Kund AB"});
    EXPECT_FALSE(labels::EtikettOpen);  // closed with the window
    EXPECT_FALSE(menu->isVisible());
  }
}

TEST_F(MainWindowTest, PrintedFilesGoToTheProgramsTextFolder) {
  // The printer hooks are installed before the program names itself.
  config::ProgramIdent = "krfdata";
  config::InstallPrinterHooks();
  TMainForm form;
  auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer());
  ASSERT_NE(qt, nullptr);
  EXPECT_EQ(qt->PdfFolder(), home.docs() + "/BolvikenW6/text");
  // Removing the hooks keeps this printer setup out of later tests.
  config::SetPrinterHooks(nullptr);
}

TEST_F(MainWindowTest, SecondStartIsRefused) {
  // Holding the lock named ZOD as a running instance would, RunMainWindow returns 0 after one info
  // box and runs no step.
  platform::InstanceLock running(QStringLiteral("ZOD"));
  ASSERT_TRUE(running.TryLock());
  EXPECT_EQ(RunMainWindow({}), 0);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "info");
  EXPECT_EQ(host.boxes[0].text, "kvist k\xC3\xB6rs redan");
  EXPECT_TRUE(steps.empty());
}

TEST_F(MainWindowTest, MemoryShortageAtStartEndsWithCode8) {
  // A host that reports a free address space of 1000 makes start-up stop after ProgramInit with
  // code 8.
  platform::MemoryStatus m;
  m.free_address_space = 1000;
  host.memory = m;
  EXPECT_EQ(RunMainWindow({}), 8);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Minnesbrist!!");
  // Nothing after the configuration's start ran, and nothing was shut down.
  EXPECT_EQ(steps, (std::vector<std::string>{"ProgramInit"}));
  // No configuration folder for the program was written, and isam was never started.
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/config/BolvikenW6"));
  EXPECT_FALSE(isam::IsamStarted());
}

TEST_F(MainWindowTest, TerminationSignalShutsDownInOrder) {
  // Whether the signal comes during start-up or in the running loop, the
  // shutdown runs once and in order.
  QTimer::singleShot(50, [] { std::raise(SIGTERM); });
  // The steps after KvistFormCreate match those of FormDestroy in
  // StartInAnEmptyDirectoryThenCreateFiles, and each is logged once.
  EXPECT_EQ(RunMainWindow({"/net"}), 0);
  EXPECT_EQ(steps,
            (std::vector<std::string>{"ProgramInit", "PackInit", "OpenPackFiles", "KvistFormCreate",
                                      "ClosePackFiles", "PackExit", "ProgramExit"}));
  EXPECT_TRUE(std::filesystem::exists(config::KonfigFilePath()));
}

TEST_F(MainWindowTest, TerminationSignalDuringStartUpStillShutsDown) {
  // Fires at the splash window's first events, before the loop runs.
  QTimer::singleShot(0, [] { std::raise(SIGTERM); });
  // Even with the signal raised before the loop, the exit code is 0 and all seven steps run once,
  // in order.
  EXPECT_EQ(RunMainWindow({}), 0);
  EXPECT_EQ(steps,
            (std::vector<std::string>{"ProgramInit", "PackInit", "OpenPackFiles", "KvistFormCreate",
                                      "ClosePackFiles", "PackExit", "ProgramExit"}));
}

}  // namespace
}  // namespace registers
