#include "registers/main_window.h"

#include <unistd.h>
#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <ctime>

#include "base/codepage.h"
#include "base/dates.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "giro/giro_file.h"
#include "giro/giro_form_dialog.h"
#include "giro/giro_register.h"
#include "isam/access.h"
#include "labels/label_file.h"
#include "labels/label_register.h"
#include "platform/instance_lock.h"
#include "platform/qt_host.h"
#include "platform/qt_text.h"
#include "platform/qt_toolkit_texts.h"
#include "registers/carton_shipment_registers.h"
#include "registers/exchange_window.h"
#include "registers/pack_files.h"
#include "registers/repair.h"
#include "shell/frame.h"
#include "shell/info_bar.h"
#include "shell/scale.h"
#include "shell/splash.h"

namespace registers {

std::vector<std::string>* TMainForm::trace = nullptr;

namespace {

void Trace(const char* step) {
  if (TMainForm::trace != nullptr) TMainForm::trace->emplace_back(step);
}

QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The tool-button images: a carton (4) and a carton on its way (13).
QIcon ToolIcon(int image) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QColor carton(196, 150, 90);
  p.setPen(carton.darker(160));
  p.setBrush(carton);
  p.drawRect(4, 10, 18, 16);
  p.setBrush(carton.lighter(120));
  p.drawPolygon(QPolygon({QPoint(4, 10), QPoint(10, 4), QPoint(28, 4), QPoint(22, 10)}));
  p.setBrush(carton.darker(120));
  p.drawPolygon(QPolygon({QPoint(22, 10), QPoint(28, 4), QPoint(28, 20), QPoint(22, 26)}));
  if (image == 13) {
    p.setPen(QPen(QColor(0, 0, 128), 3));
    p.drawLine(2, 29, 30, 29);
    p.drawLine(24, 25, 30, 29);
  }
  return QIcon(pm);
}

// The bitmap of a giro menu item: the picture of the form on the left and
// the item's caption beside it, at the size the menu gives a picture item,
// so that stretched over the item it keeps its proportions.
QPixmap GiroItemBitmap(giro::Tgirotyp kind, const QString& caption) {
  const QSize size(shell::Scaled(150), shell::Scaled(34));
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  const QPixmap form = giro::GiroFormPixmap(kind, QSize(size.width() / 2, size.height() - 4));
  p.drawPixmap(2, 2, form);
  QFont f = p.font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 128));
  p.drawText(QRect(size.width() / 2 + 8, 0, size.width() / 2 - 8, size.height()),
             Qt::AlignVCenter | Qt::AlignLeft, caption);
  return pm;
}

// The registers as the clerk knows them, with their base names (Windows-1252).
std::string RegisterTitle(std::string_view base) {
  std::string what = "registret";
  if (base == "paket") what = "kartongregistret";
  if (base == "skicka") what = "s\xE4ndningsregistret";
  if (base == labels::kEtikettFileName) what = "etikettregistret";
  if (base == "giroP") what = "giroregistret f\xF6r plusgiro och postgiro";
  if (base == "giroB") what = "giroregistret f\xF6r bankgiro";
  return what + " (" + std::string(base) + ")";
}

std::string Capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(shell::SweUpCase(static_cast<unsigned char>(s[0])));
  return s;
}

// The engine's number and text of an error: "10122 Btree: ...".
std::string EngineReason(std::int32_t error) {
  return std::to_string(error) + " " + shell::msgtext(error).bytes();
}

constexpr const char* kRepairHint =
    "V\xE4lj \"reparera register\" i menyn \"arkiv\": registret byggs om fr\xE5n sin "
    "datafil, och de gamla filerna sparas som kopia.";
constexpr const char* kCreateHint =
    "V\xE4lj \"skapa nya\" i menyn \"arkiv\" f\xF6r att skapa det som saknas; "
    "befintliga register beh\xE5lls.";
constexpr const char* kNoRegistersHint =
    "Datamappen har inga register. Skapa dem med \"skapa nya\" i menyn \"arkiv\".";

void InfoBox(const std::string& win1252) {
  platform::host().MessageBox(
      "info", platform::Win1252ToUtf8(Win1252View(win1252)),
      platform::kFlagOk | platform::kFlagIconExclamation | platform::kFlagTopMost);
}

// Whether the last open found neither register in the data directory.
bool NoRegisters(const std::array<registers::PackFileState, 2>& state) {
  return std::none_of(state.begin(), state.end(),
                      [](const registers::PackFileState& r) { return r.open || r.existed; });
}

// The first line of a report, for the message bar.
std::string FirstLine(const std::string& text) {
  return text.substr(0, std::min(text.find('\n'), std::size_t{160}));
}

// A termination signal ends the program through the event loop, so that the
// shutdown writes the configuration as a normal quit does. The handler only
// writes a byte into a pipe; the event loop reads it. A signal that comes
// before the loop runs is remembered, and the loop is then not entered.
int g_signal_pipe[2] = {-1, -1};
bool g_quit_requested = false;

void OnSignal(int) {
  char c = 1;
  ssize_t n = ::write(g_signal_pipe[1], &c, 1);
  (void)n;
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed || ::pipe(g_signal_pipe) != 0) return;
  installed = true;
  auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char c = 0;
    ssize_t n = ::read(g_signal_pipe[0], &c, 1);
    (void)n;
    g_quit_requested = true;
    // quit ends only the application's own loop (and does nothing before it
    // runs): a modal box of the start (the question in an empty data folder)
    // runs a loop of its own and is closed here, so that the start goes on to
    // its shutdown instead of waiting.
    for (int n = 0; n < 8; ++n) {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->close()) break;
    }
    QCoreApplication::quit();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : shell::TKvistMainForm(parent) {
  setObjectName(QStringLiteral("TMainForm"));
  setWindowTitle(QStringLiteral("bolviken"));

  toolBar = addToolBar(QStringLiteral("ToolBar1"));
  toolBar->setObjectName(QStringLiteral("ToolBar1"));
  toolBar->setMovable(false);
  toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto tool = [&](const char* name, int image, const char* caption, const char* hint) {
    auto* b = new QToolButton(toolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(ToolIcon(image));
    b->setText(Tr(caption));
    b->setToolTip(Tr(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(120);  // wider when the caption needs it
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    toolBar->addWidget(b);
    return b;
  };
  tbPaket = tool("tbPaket", 4, "paketregister", "ytterpaket register");
  tbSkicka = tool("tbSkicka", 13, "skicka paket", "packa paket register");
  connect(tbPaket, &QToolButton::clicked, this, &TMainForm::mnuRegPaketClick);
  connect(tbSkicka, &QToolButton::clicked, this, &TMainForm::mnuRegSkickaClick);

  QMenuBar* bar = menuBar();
  arkiv = bar->addMenu(QStringLiteral("arkiv"));
  arkiv->setObjectName(QStringLiteral("arkiv"));
  fileSeparator = arkiv->addSeparator();
  createFilesItem = arkiv->addAction(QStringLiteral("skapa nya"));
  createFilesItem->setObjectName(QStringLiteral("filvrd1"));
  repairFilesItem = arkiv->addAction(QStringLiteral("reparera register"));
  repairFilesItem->setObjectName(QStringLiteral("reparera1"));
  exchangeSeparator = arkiv->addSeparator();
  exportItem = arkiv->addAction(QStringLiteral("exportera"));
  exportItem->setObjectName(QStringLiteral("exportera1"));
  importCartonsItem = arkiv->addAction(QStringLiteral("importera kartonger"));
  importCartonsItem->setObjectName(QStringLiteral("importerakartonger1"));
  importShipmentsItem = arkiv->addAction(QString::fromUtf8("importera sändningar"));
  importShipmentsItem->setObjectName(QStringLiteral("importerasandningar1"));
  quitSeparator = arkiv->addSeparator();
  avsluta = arkiv->addAction(QStringLiteral("avsluta"));
  avsluta->setObjectName(QStringLiteral("avsluta"));
  registerMenu = bar->addMenu(QStringLiteral("register"));
  registerMenu->setObjectName(QStringLiteral("register1"));
  mnuRegFakturor = registerMenu->addAction(ToolIcon(4), QStringLiteral("paketregister"));
  mnuRegFakturor->setObjectName(QStringLiteral("mnuRegFakturor"));
  shipmentItem = registerMenu->addAction(QStringLiteral("skicka paket"));
  shipmentItem->setObjectName(QStringLiteral("packapaket1"));
  connect(createFilesItem, &QAction::triggered, this, &TMainForm::createFilesClick);
  connect(repairFilesItem, &QAction::triggered, this, &TMainForm::repairFilesClick);
  connect(exportItem, &QAction::triggered, this, &TMainForm::exportClick);
  connect(importCartonsItem, &QAction::triggered, this, &TMainForm::importCartonsClick);
  connect(importShipmentsItem, &QAction::triggered, this, &TMainForm::importShipmentsClick);
  connect(avsluta, &QAction::triggered, this, &TMainForm::closeExecute);
  connect(mnuRegFakturor, &QAction::triggered, this, &TMainForm::mnuRegPaketClick);
  connect(shipmentItem, &QAction::triggered, this, &TMainForm::mnuRegSkickaClick);
  // The base's plus giro item calls the base's own (non-virtual) handler:
  // this window's handler takes its place.
  disconnect(plusgiroMenu, &QAction::triggered, this, nullptr);
  connect(plusgiroMenu, &QAction::triggered, this, [this] {
    plusgiroMenuClick();
    xMyMsgUpdate();
  });
  // Each giro item shows a picture of its form with the item's caption.
  plusgiroMenu->setIcon(GiroItemBitmap(giro::plusgiro, plusgiroMenu->text()));
  postgiroMenu->setIcon(GiroItemBitmap(giro::postgiro, postgiroMenu->text()));
  bankgiroMenu->setIcon(GiroItemBitmap(giro::bankgiro, bankgiroMenu->text()));

  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
}

void TMainForm::FormCreate() {
  config::ProgramIdent = std::string_view(kProgramIdentText).substr(0, 10);
  std::string build = std::string(" Qt ") + qVersion() + " " + __DATE__;
  std::string caption =
      std::string(kProgramIdentText) + shell::VersionText + shell::BuildStamp + build.substr(0, 48);
  setWindowTitle(QString::fromLatin1(caption.substr(0, 76)));
  // A start that runs out of memory stops here; RunMainWindow then ends the
  // program with the code, and nothing that was not started is shut down.
  Trace("ProgramInit");
  if (!ProgramInit(kPackProgramNumber)) {
    startExitCode_ = 8;
    destroyed_ = true;
    return;
  }
  Trace("PackInit");
  if (!PackInit()) {
    PackExit();  // stops the engine; the configuration is not written
    startExitCode_ = 8;
    destroyed_ = true;
    return;
  }
  Trace("OpenPackFiles");
  OpenPackFiles(false);
  Trace("KvistFormCreate");
  KvistFormCreate();
  UpdateMenus();
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  Trace("ClosePackFiles");
  ClosePackFiles();
  Trace("PackExit");
  PackExit();
  Trace("ProgramExit");
  ProgramExit();
  KvistFormDestroy();
}

void TMainForm::UpdateMenus() {
  bool open = FilesOpen;
  for (QAction* a : {postgiroMenu, plusgiroMenu, bankgiroMenu, etikettMenu}) a->setEnabled(open);
  xregister->setEnabled(open);
  xregister->menuAction()->setEnabled(open);
  tbSkicka->setEnabled(open);
  for (QAction* a : {exportItem, importCartonsItem, importShipmentsItem}) a->setEnabled(open);
  tbPaket->setEnabled(open);
  datastatusbar->setText(1, QString());
  xMyMsgUpdate();
}

void TMainForm::mnuRegPaketClick() {
  if (FilesOpen) OpenPaketRegister(this);
  UpdateMenus();
}

void TMainForm::mnuRegSkickaClick() {
  if (FilesOpen) OpenSkickaRegister(this);
  UpdateMenus();
}

bool TMainForm::CheckLabelGiroRegister(const char* base, bool opens, std::int32_t error) {
  if (opens) return true;
  // The register window would only leave the engine's number in the
  // message bar: the box names the register and the way to repair it.
  const std::string first =
      Capitalised(RegisterTitle(base)) + " kunde ej \xF6ppnas: " + EngineReason(error);
  InfoBox(first + "\n" + kRepairHint);
  shell::MyMsg = first.substr(0, 160);
  return false;
}

void TMainForm::OpenCheckedGiroRegister(giro::Tgirotyp kind) {
  giro::OpenGiroFile(kind, true);
  const bool opens = giro::GiroOpen;
  const std::int32_t error = isam::IsamError;
  giro::CloseGiroFile();
  const std::string base = std::string("giro") + giro::GiroFileLetter(kind);
  if (CheckLabelGiroRegister(base.c_str(), opens, error)) giro::OpenGiroReg(this, kind);
}

void TMainForm::plusgiroMenuClick() {
  if (FilesOpen) OpenCheckedGiroRegister(giro::plusgiro);
  UpdateMenus();
}

void TMainForm::postgiroMenuClick() {
  if (FilesOpen) OpenCheckedGiroRegister(giro::postgiro);
  UpdateMenus();
}

void TMainForm::bankgiroMenuClick() {
  if (FilesOpen) OpenCheckedGiroRegister(giro::bankgiro);
  UpdateMenus();
}

void TMainForm::etikettMenuClick() {
  if (FilesOpen) {
    labels::OpenEtikettFile(true);
    const bool opens = labels::EtikettOpen;
    const std::int32_t error = isam::IsamError;
    labels::CloseEtikettFile();
    if (CheckLabelGiroRegister(labels::kEtikettFileName, opens, error)) {
      labels::OpenEtikettReg(this);
    }
  }
  UpdateMenus();
}

bool TMainForm::CreatePackFiles(std::string* report) {
  ClosePackFiles();
  OpenPackFiles(true);
  std::string created, kept, failed;
  bool repair = false;
  bool allOpen = true;
  auto add = [](std::string& list, const std::string& item) {
    list += (list.empty() ? "" : ", ") + item;
  };
  for (const PackFileState& r : PackFilesState()) {
    allOpen = allOpen && r.open;
    const std::string title = RegisterTitle(r.base);
    if (r.created) {
      add(created, title);
    } else if (r.open) {
      const bool cartons = std::string_view(r.base) == "paket";
      const std::int32_t n = isam::UsedRecs(cartons ? PaketFB : SkickaFB);
      const char* noun =
          cartons ? (n == 1 ? "kartong" : "kartonger") : (n == 1 ? "s\xE4ndning" : "s\xE4ndningar");
      add(kept, title + " med " + std::to_string(n) + " " + noun);
    } else if (r.existed) {
      failed += Capitalised(title) + " kunde ej \xF6ppnas: " + EngineReason(r.error) + "\n";
      repair = true;
    } else {
      failed += Capitalised(title) + " kunde ej skapas: " + EngineReason(r.error) + "\n";
    }
  }
  std::string text;
  if (!created.empty()) text += "Skapade: " + created + ".\n";
  if (!kept.empty()) text += "Beh\xE5llna som de var: " + kept + ".\n";
  text += failed;
  if (repair) text += std::string(kRepairHint) + "\n";
  *report = text;
  return allOpen;
}

void TMainForm::createFilesClick() {
  shell::MyMsg = shell::msgtext(504);
  // The question warns that files are destroyed: a hasty Enter answers No.
  const int answer = platform::host().MessageBox(
      "??", platform::Win1252ToUtf8(Win1252View(shell::MyMsg.view())),
      platform::kFlagYesNo | platform::kFlagDefaultButton2 | platform::kFlagTopMost);
  if (answer == platform::kResultYes) {
    std::string report;
    CreatePackFiles(&report);
    InfoBox(report);
    shell::MyMsg = FirstLine(report);
  }
  UpdateMenus();
}

void TMainForm::ReportUnopenedRegisters(bool missingToo) {
  if (!EngineStarted) return;  // the engine's start reported its own failure
  std::string text;
  bool repair = false;
  bool create = false;
  for (const PackFileState& r : PackFilesState()) {
    if (r.open) continue;
    const std::string title = Capitalised(RegisterTitle(r.base));
    if (r.existed) {
      text += title + " kunde ej \xF6ppnas: " + EngineReason(r.error) + "\n";
      repair = true;
    } else if (missingToo) {
      text += title + " saknas i datamappen.\n";
      create = true;
    }
  }
  if (text.empty()) return;
  if (repair) text += std::string(kRepairHint) + "\n";
  if (create) text += std::string(kCreateHint) + "\n";
  InfoBox(text);
  shell::MyMsg = FirstLine(text);
}

void TMainForm::CheckRegistersAtStart() {
  if (!EngineStarted) return;
  const std::array<PackFileState, 2> state = PackFilesState();
  if (NoRegisters(state)) {
    // A first start (or an empty folder chosen before): nothing there can be
    // destroyed, so Yes is the default.
    const std::string question =
        "Datamappen har inga register \xE4n.\nSkapa registren f\xF6r kartonger och "
        "s\xE4ndningar nu?";
    const int answer =
        platform::host().MessageBox("??", platform::Win1252ToUtf8(Win1252View(question)),
                                    platform::kFlagYesNo | platform::kFlagTopMost);
    if (answer == platform::kResultYes) {
      std::string report;
      if (!CreatePackFiles(&report)) InfoBox(report);
      shell::MyMsg = FirstLine(report);
    } else {
      shell::MyMsg = kNoRegistersHint;
    }
  } else {
    ReportUnopenedRegisters(true);
  }
  UpdateMenus();
}

void TMainForm::repairFilesClick() {
  // Register windows are modal, so none is open when this menu runs; should
  // one be, its files must not be rebuilt under it.
  if (QApplication::activeModalWidget() != nullptr) {
    shell::ErrBeep();
    doStatusBar("St\xE4ng registerf\xF6nstret f\xF6rst"_w1252);
    return;
  }
  ClosePackFiles();
  shell::PushCursor();
  const RepairReport report =
      RepairRegisters(std::string(config::Global.datadir,
                                  strnlen(config::Global.datadir, sizeof config::Global.datadir)),
                      RegisterRepairTable(), std::time(nullptr));
  shell::PopCursor();
  OpenPackFiles(false);
  // The report is longer than a status message: the information box gets it whole.
  platform::host().MessageBox(
      "info", platform::Win1252ToUtf8(Win1252View(report.Text())),
      platform::kFlagOk | platform::kFlagIconExclamation | platform::kFlagTopMost);
  shell::MyMsg = report.ok() ? "Registren reparerade" : "Registren kunde ej repareras";
  UpdateMenus();
}

void TMainForm::exportClick() {
  if (FilesOpen) ExportRegisters(this);
  UpdateMenus();
}

void TMainForm::importCartonsClick() {
  if (FilesOpen) ImportRegister(this, exchange::Register::kCartons);
  UpdateMenus();
}

void TMainForm::importShipmentsClick() {
  if (FilesOpen) ImportRegister(this, exchange::Register::kShipments);
  UpdateMenus();
}

void TMainForm::buttonDataLibClick() {
  ClosePackFiles();
  xMyMsgUpdate();
  shell::TKvistMainForm::buttonDataLibClick();
  OpenPackFiles(false);
  const std::array<PackFileState, 2> state = PackFilesState();
  if (EngineStarted && NoRegisters(state)) {
    shell::MyMsg = kNoRegistersHint;
  } else {
    ReportUnopenedRegisters(true);
  }
  UpdateMenus();
}

void TMainForm::infobuttonClick() {
  shell::TKvistMainForm::infobuttonClick();
  shell::MyMsg = "1=" + shell::IntRight(sizeof(packing::PaketRec), 3) +
                 " 2=" + shell::IntRight(sizeof(packing::SkickaRec), 3);
  xMyMsgUpdate();
}

int RunMainWindow(const std::vector<std::string>& params) {
  platform::InstanceLock lock(QStringLiteral("ZOD"));
  if (!lock.TryLock()) {
    platform::host().MessageBox("info", "kvist k\xC3\xB6rs redan", platform::kFlagOk);
    return 0;
  }
  g_quit_requested = false;
  InstallSignalHandlers();
  isam::SetCommandLine(params);
  shell::UpdateClock();
  config::InstallPrinterHooks();

  auto* splash = new shell::TSplashScreen;
  splash->show();
  splash->repaint();
  QCoreApplication::processEvents();
  TMainForm* form = nullptr;
  try {
    form = new TMainForm;
  } catch (...) {
    delete splash;
    throw;
  }
  delete splash;
  if (form->StartExitCode() != 0) {
    const int rc = form->StartExitCode();
    delete form;
    lock.Unlock();
    return rc;
  }
  // Logging out or a termination signal quits the loop; the shutdown then
  // runs as after a normal quit (deleting the window runs it when the loop
  // was never entered).
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &TMainForm::FormDestroy);
  form->show();
  QCoreApplication::processEvents();
  if (!g_quit_requested) form->CheckRegistersAtStart();
  int rc = g_quit_requested ? 0 : QApplication::exec();
  delete form;
  lock.Unlock();
  return rc;
}

void SetUpApplication() {
  // No application display name: the toolkit would append it to every
  // window title (" — name"), and the titles are the windows' own captions.
  // The desktop file name ties the windows to the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("bolviken"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("bolviken"), ToolIcon(4)));
}

int RunPackProgram(int argc, char** argv) {
  QApplication app(argc, argv);
  SetUpApplication();
  // The toolkit's own texts (message-box buttons, standard dialogs) in Swedish.
  platform::InstallToolkitTexts();
  platform::QtHost host;
  platform::Host* previous = platform::SetHost(&host);
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  int rc = RunMainWindow(params);
  platform::SetHost(previous);
  return rc;
}

}  // namespace registers
