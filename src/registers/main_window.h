// TMainForm: the packing program's main window over the frame's base window,
// with its tool bar and menus for the carton and shipment registers, creating
// new data files and quitting; and the program's entry: one instance only,
// the splash window while the main window is created, and a shutdown that
// runs once, in order, however the program is ended.
#pragma once

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/kvist_main_window.h"

namespace giro {
enum Tgirotyp : std::uint8_t;
}

namespace registers {

constexpr const char* kProgramIdentText = "BolvikenW64";
constexpr std::uint8_t kPackProgramNumber = 22;

class TMainForm : public shell::TKvistMainForm {
  Q_OBJECT

 public:
  // Runs FormCreate: configuration, engine, buffers, files, layout, menus.
  explicit TMainForm(QWidget* parent = nullptr);
  // Runs FormDestroy unless it already ran.
  ~TMainForm() override;

  void FormCreate();
  // 0 after a complete start; else the exit code the program ends with
  // (8: memory short at start), and the window is not to be shown.
  int StartExitCode() const { return startExitCode_; }
  // Files closed, buffers freed, engine stopped, configuration written; once.
  void FormDestroy();
  void UpdateMenus();

  void mnuRegPaketClick();
  void mnuRegSkickaClick();
  // "plusgiro", "postgiro", "bankgiro": the giro register of the kind
  // (giro/giro_register.h).
  void plusgiroMenuClick();
  void postgiroMenuClick() override;
  void bankgiroMenuClick() override;
  // "etikettregister": the label register (labels/label_register.h).
  void etikettMenuClick() override;
  // "skapa nya": asks first (with "Nej" as the default: files that exist are
  // named as destroyed), then creates each register none of whose files is
  // there and opens the others as they are; an information box tells which
  // were created, which were kept and which could not be opened.
  void createFilesClick();
  // Once the window is shown at start: a data directory without the
  // carton and shipment registers gets the offer to create them; a
  // register there that cannot be opened is named, with the way to repair.
  void CheckRegistersAtStart();
  // "reparera register": the files closed, every register (cartons,
  // shipments, labels, giro forms) rebuilt from its data file
  // (registers/repair.h), reopened, and the report in an information box.
  void repairFilesClick();
  // "exportera", "importera kartonger", "importera sändningar": the registers
  // to and from spreadsheet files (registers/exchange_window.h).
  void exportClick();
  void importCartonsClick();
  void importShipmentsClick();
  void infobuttonClick() override;
  void buttonDataLibClick() override;

  QToolBar* toolBar;
  QToolButton* tbPaket;
  QToolButton* tbSkicka;
  QMenu* arkiv;
  QAction* fileSeparator;
  QAction* createFilesItem;
  QAction* repairFilesItem;
  QAction* exchangeSeparator;
  QAction* exportItem;
  QAction* importCartonsItem;
  QAction* importShipmentsItem;
  QAction* quitSeparator;
  QAction* avsluta;
  QMenu* registerMenu;
  QAction* mnuRegFakturor;
  QAction* shipmentItem;

  // Records the steps of start-up and shutdown when set (tests).
  static std::vector<std::string>* trace;

 private:
  // The files closed and opened with creating; answers the report of what
  // was created, kept or could not be opened (Windows-1252), and whether
  // every register is open.
  bool CreatePackFiles(std::string* report);
  // An information box naming the carton and shipment registers that did
  // not open at the last OpenPackFiles; nothing when both are open. With
  // `missingToo` also a register that is not there at all.
  void ReportUnopenedRegisters(bool missingToo);
  // Whether the label or giro register of `base` opens (made when none of
  // its files is there); if not, an information box names it and points to
  // the repair.
  bool CheckLabelGiroRegister(const char* base, bool opens, std::int32_t error);
  // The giro register of `kind`, after CheckLabelGiroRegister of its file.
  void OpenCheckedGiroRegister(giro::Tgirotyp kind);

  bool destroyed_ = false;
  int startExitCode_ = 0;
};

// The application object's settings for the program's windows (icon, desktop
// file name); the titles of its windows stay exactly their captions.
void SetUpApplication();
// The program's entry: answers the exit code.
int RunPackProgram(int argc, char** argv);
// What the entry does once the application and its platform host exist:
// the single-instance lock "ZOD", the splash window, the main window and the
// event loop. Answers the exit code: 0, or the main window's StartExitCode
// when its start failed (the loop is then not entered).
int RunMainWindow(const std::vector<std::string>& params);

}  // namespace registers
