/*
 * Builds and lays out the main window: a tinted client area with one randomly chosen background
 * picture, four two-field information bars, a row of buttons with a zoom edit and arrows, three
 * links, a wrapping three-field message bar at the bottom, and a register menu whose copy
 * AttachMenu merges into the menu bar. The constructor creates and connects the controls;
 * ProgramInit loads the configuration and completes the stored place and size, which
 * KvistFormCreate then scales and fits. PlaceControls recomputes every geometry on each resize and
 * each new message. ProgramExit writes zoom, place and size back.
 */
#include "shell/kvist_main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "config/maker.h"
#include "config/settings_dialog.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "shell/about.h"
#include "shell/data_directory_dialog.h"
#include "shell/frame.h"
#include "shell/hints.h"
#include "shell/info_bar.h"
#include "shell/keyboard.h"
#include "shell/link_label.h"
#include "shell/picture_menu.h"
#include "shell/scale.h"

namespace shell {

namespace {

// Design sizes in unscaled pixels; they pass through Scaled before use.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kBarHeight = 19;
constexpr int kEditWidth = 33;
constexpr int kUpDownWidth = 16;

std::mt19937& Random() {
  // Seeded once, from the clock, on first use.
  static std::mt19937 gen(
      static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  return gen;
}

QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

int ComputeFormScale(int screenWidth, int screenHeight, int savedZoom) {
  // r is the integer ratio of screen to design size; the scale is max(r / 3, 1) × 100, rounded: r
  // = 3 gives 100, r = 4 gives 133, r = 6 gives 200.
  int r = std::min(screenWidth / kDesignWidth, screenHeight / kDesignHeight);
  int scale = static_cast<int>(std::nearbyint(std::max(r / 3.0, 1.0) * 100.0));
  // A saved zoom in 100..kZoomMax overrides the computed scale; any other value, such as 0, is
  // ignored.
  if (savedZoom >= 100 && savedZoom <= kZoomMax) scale = savedZoom;
  return scale;
}

QRect FitToArea(QRect stored, QSize minimum, QRect available) {
  // The stored rectangle is first grown to the minimum; with no available area it is returned
  // unplaced.
  QRect r(stored.topLeft(), stored.size().expandedTo(minimum));
  if (available.isEmpty()) return r;
  r.setSize(r.size().boundedTo(available.size()));
  // Shrunk to fit, then pushed inside: with available (0, 0) sized 1920 × 1040, a stored left of
  // 1800 and width 400 become left 1920 − 400 = 1520.
  r.moveLeft(std::clamp(r.left(), available.left(), available.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), available.top(), available.bottom() + 1 - r.height()));
  return r;
}

TKvistMainForm::TKvistMainForm(QWidget* parent)
    : QMainWindow(parent),
      client_(new QWidget(this)),
      hints_(new THintRouter(this)),
      focusFrame_(new TFocusFrame(this)) {
  setObjectName(QStringLiteral("TKvistMainForm"));
  setCentralWidget(client_);
  client_->setAutoFillBackground(true);
  QPalette pal = client_->palette();
  pal.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));  // sky blue
  client_->setPalette(pal);

  // Twelve picture labels that let mouse clicks through to the controls and stay hidden until
  // KvistFormCreate shows one.
  for (int k = 0; k < 12; ++k) {
    backgroundPictures[k] = new QLabel(client_);
    backgroundPictures[k]->setObjectName(QStringLiteral("bg_mainframe%1").arg(k + 1));
    backgroundPictures[k]->setScaledContents(true);
    backgroundPictures[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
    backgroundPictures[k]->hide();
  }

  // Three left-aligned wrapping fields; doStatusBar puts the newest message in field 0.
  messageBar = new TInfoBar(3, false, client_, true);
  messageBar->setObjectName(QStringLiteral("emainstatusbar1"));
  // Field 0 holds a fixed caption; ShowSettings fills field 1 of the bars it updates.
  auto infoBar = [&](const char* first, const char* hint) {
    auto* bar = new TInfoBar(2, true, client_);
    bar->setText(0, Tr(first));
    SetHint(bar, Tr(hint));
    return bar;
  };
  datadirstatusbar =
      infoBar("databibliotek", "databiblioteket för programmets filer och inställningar");
  PrEnvStatusbar =
      infoBar("rapportinställningar", "aktuell inställning för rapporter till skrivaren mm");
  etikettenvstatusbar =
      infoBar("etikettinställningar",
              "aktuella inställningar för utskrifter av etiketter och giroblanketter");
  datastatusbar = infoBar("aktuella data", "aktuell datainformation");

  auto button = [&](const char* caption, const char* hint) {
    auto* b = new QPushButton(Tr(caption), client_);
    SetHint(b, Tr(hint));
    return b;
  };
  buttonDataLib = button("datadir", "byt till mappen där datafilerna ska skapas eller finns");
  buttonKonfig = button("konfig", "konfigurera skrivare, fonter, etiketter mm");
  editbutton = button("editor", "starta en enkel texteditor för export och importfiler");
  infobutton = button("info", "lite information ");
  quitbutton = button("avsluta", "avluta programmet");

  EditFormScale = new QLineEdit(QStringLiteral("100"), client_);
  EditFormScale->setMaxLength(3);
  // The validator accepts zero to three digits, so an empty edit is allowed while typing.
  EditFormScale->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,3}")), EditFormScale));
  SetHint(EditFormScale,
          Tr("skala för fönsterstorlek 100 är normalskalan, omstart krävs för ändringen att "
             "utföras"));
  zoomSpin = new TUpDown(client_, EditFormScale, 100, kZoomMax, 10, 100);
  connect(EditFormScale, &QLineEdit::textEdited, this, [this](const QString& t) {
    bool ok = false;
    int v = t.toInt(&ok);
    // textEdited fires only on user edits, not on setText, so writing the position back makes no
    // loop; typing "1", "15", "150" moves the position only at 150.
    if (ok && v >= 100 && v <= kZoomMax) zoomSpin->setPosition(v);
  });

  // The links compute their address when clicked: the mail's subject names
  // ProgramIdent, which the program sets after this constructor.
  webLink =
      new TLinkLabel(QString::fromLatin1(config::kMakerWebHost), config::MakerWebUrl(), client_);
  webLink->setObjectName(QStringLiteral("Label1"));
  SetHint(webLink, Tr("gå till webbplatsen..."));
  webLink->clicked = [this] { webLinkClick(); };
  mailLink = new TLinkLabel(QString::fromLatin1(config::kMakerMailAddress), std::string(), client_);
  mailLink->setObjectName(QStringLiteral("Label2"));
  SetHint(mailLink, Tr("skicka email till..."));
  mailLink->clicked = [this] { mailLinkClick(); };
  manualLink = new TLinkLabel(Tr("manual och info"), config::MakerManualUrl(), client_);
  manualLink->setObjectName(QStringLiteral("Label5"));
  SetHint(manualLink, Tr("gå till manual eller mer information"));
  manualLink->clicked = [this] { manualLinkClick(); };

  // The shared register menu; it is merged into the window's own menu.
  emainformmenu = new QMenu(this);
  emainformmenu->setObjectName(QStringLiteral("emainformmenu"));
  xregister = new TPictureMenu(QStringLiteral("xregister"), emainformmenu);
  emainformmenu->addMenu(xregister);
  xregister->setObjectName(QStringLiteral("xregister"));
  xregister->setToolTip(Tr("register för etikett- och giro- utskrifter"));
  // The title action carries the hint as its status tip, so hovering the title fills the hint
  // field.
  xregister->menuAction()->setStatusTip(xregister->toolTip());
  // THintRouter shows a menu item's short hint only when the menu's tool tips are visible.
  xregister->setToolTipsVisible(true);
  auto item = [&](const char* name, const char* caption, const char* hint) {
    QAction* a = xregister->addAction(Tr(caption));
    a->setObjectName(QString::fromLatin1(name));
    // An empty hint leaves the item with no tool tip or status tip.
    if (*hint != '\0') {
      a->setToolTip(Tr(hint));
      a->setStatusTip(Tr(hint));
    }
    return a;
  };
  plusgiroMenu = item("plusgiroMenu", "plusgiro", "blankett 2021.02|blankett 2021.2");
  postgiroMenu = item("postgiroMenu", "postgiro", "blankett 2021.01");
  bankgiroMenu = item("bankgiroMenu", "bankgiro", "");
  registerSeparator = xregister->addSeparator();
  registerSeparator->setObjectName(QStringLiteral("N9main"));
  etikettMenu = item("etikettMenu", "etikettregister", "adress- och bildregister");
  // The giro items show a picture (their icon; a program sets it).
  for (QAction* giro : {plusgiroMenu, postgiroMenu, bankgiroMenu})
    TPictureMenu::SetOwnerDrawn(giro);

  // Each register item runs its handler, then shows any pending message and brings the merged copy
  // up to date.
  connect(plusgiroMenu, &QAction::triggered, this, [this] {
    plusgiroMenuClick();
    xMyMsgUpdate();
  });
  connect(postgiroMenu, &QAction::triggered, this, [this] {
    postgiroMenuClick();
    xMyMsgUpdate();
  });
  connect(bankgiroMenu, &QAction::triggered, this, [this] {
    bankgiroMenuClick();
    xMyMsgUpdate();
  });
  connect(etikettMenu, &QAction::triggered, this, [this] {
    etikettMenuClick();
    xMyMsgUpdate();
  });
  connect(buttonDataLib, &QPushButton::clicked, this, [this] { buttonDataLibClick(); });
  connect(buttonKonfig, &QPushButton::clicked, this, &TKvistMainForm::buttonKonfigClick);
  connect(editbutton, &QPushButton::clicked, this, &TKvistMainForm::editbuttonClick);
  connect(infobutton, &QPushButton::clicked, this, [this] { infobuttonClick(); });
  connect(quitbutton, &QPushButton::clicked, this, &TKvistMainForm::avslutaClick);
  quitbutton->setFocus();

  hintField = MakeHintField(client_);
  // With this property ShowHintOf hides the field while there is no hint and grows it upward from
  // its bottom edge, as it lies over other controls.
  hintField->setProperty("shownWithHint", true);
  // It paints its own background, covering what lies under it.
  hintField->setAutoFillBackground(true);
  hintField->setMargin(2);
  hintField->hide();
  // F10 opens the first menu of the bar, as on other desktops; Alt and a
  // title's letter opens that menu.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this] {
    // Opens the first visible, enabled, non-separator title; an empty bar does nothing.
    for (QAction* a : menuBar()->actions()) {
      if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
        menuBar()->setActiveAction(a);
        return;
      }
    }
  });

  // The primary screen is read once, here; later scaling and fitting use these values.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    screen_ = s->size();
    available_ = s->availableGeometry();
  }
  // Unscaled until LayoutAndScale raises the minimum to the scaled design size.
  client_->setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);
}

TKvistMainForm::~TKvistMainForm() = default;

bool TKvistMainForm::ProgramInit(std::uint8_t program) {
  MyMsg = std::string("kvist programvara, version ") + VersionText + BuildStamp;
  // A failed configuration start stops here, before the window's place, slots or settings are
  // touched.
  if (!config::KonfigInit(program, true)) return false;
  config::TGlobalRec& g = config::Global;
  // The stored place counts only when left or top is nonzero; otherwise the window is sized but
  // not moved. A zero width or height falls back to the design size.
  hasPlace_ = g.left != 0 || g.top != 0;
  if (g.left == 0) g.left = x();
  if (g.top == 0) g.top = y();
  if (g.width == 0) g.width = kDesignWidth;
  if (g.height == 0) g.height = kDesignHeight;
  config::LoadProgramSlots();
  xMyMsgUpdate();
  ShowSettings();
  return true;
}

void TKvistMainForm::KvistFormCreate() {
  LayoutAndScale();
  // The edit shows the scale in use, saved or computed.
  zoomSpin->setPosition(FormScale);
  // Picture numbers 1..11 pick labels 0..10.
  background_ = std::uniform_int_distribution<int>(1, 11)(Random());
  QLabel* bg = backgroundPictures[background_ - 1];
  bg->show();
  // Beneath every other child of the client area.
  bg->lower();
  // Placed again because LayoutAndScale ran while background_ was still 0, so no picture had been
  // made for the free area.
  PlaceControls();
  QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
}

// The window opens at the size the user left it (the stored width and height
// are the window's own, menu and tool bar included, as ProgramExit stores
// them), never smaller than the scaled design client area of 545 × 312 with
// the bars above it. The client area is scaled once: scaling its height a
// second time, and scaling a stored size that was already scaled, would make
// the window grow at every start.
void TKvistMainForm::LayoutAndScale() {
  FormScale = 100;
  int scale = ComputeFormScale(screen_.width(), screen_.height(), config::Global.zoom);
  FormScale = static_cast<std::int16_t>(scale);
  ScaleFont(*this);
  client_->setMinimumSize(Scaled(kDesignWidth), Scaled(kDesignHeight));
  // The window's minimum, menu bar included, once the client minimum has been scaled.
  const QSize minimum = minimumSizeHint().expandedTo(minimumSize());
  const config::TGlobalRec& g = config::Global;
  QRect r = FitToArea(QRect(g.left, g.top, g.width, g.height), minimum, available_);
  resize(r.size());
  if (hasPlace_) move(r.topLeft());
  PlaceControls();
}

QRect TKvistMainForm::FreeArea() const {
  int top = datastatusbar->geometry().bottom() + 1;
  int bottom = buttonDataLib->geometry().top();
  // Empty when the buttons have risen up to the information bars.
  return QRect(0, top, client_->width(), std::max(0, bottom - top));
}

void TKvistMainForm::PlaceControls() {
  // Right-anchored controls move by the client's extra width: a client 200 pixels wider than the
  // scaled design moves the links and the quit button 200 to the right.
  int dw = client_->width() - Scaled(kDesignWidth);  // extra width for right anchors
  webLink->move(Scaled(368) + dw, Scaled(32));
  mailLink->move(Scaled(364) + dw, Scaled(48));
  manualLink->move(Scaled(20) + dw, Scaled(32));
  for (TLinkLabel* l : {webLink, mailLink, manualLink}) l->adjustSize();

  int barHeight = Scaled(kBarHeight);
  int buttonHeight = Scaled(kButtonHeight);
  // The message bar keeps its proportions: the newest message double width.
  int w = client_->width() / (messageBar->count() + 1);
  // At client width 800: w = 200, giving fields of 400, 200 and 200.
  messageBar->setFieldWidth(0, 2 * w);
  for (int i = 1; i < messageBar->count(); ++i) messageBar->setFieldWidth(i, w);
  // A message too long for its field is shown whole: the bar grows upwards
  // and the row of buttons with it, and the window grows taller when the
  // space between the buttons and the information bars is used up.
  const int messageHeight = std::max(barHeight, messageBar->NeededHeight(client_->width()));
  messageBar->setGeometry(0, client_->height() - messageHeight, client_->width(), messageHeight);
  // Room from the button row's top to the client's bottom: with a bar height of 19, button height
  // of 25 and a one-row message, 19 × 3 / 2 + 25 + 0 = 28 + 25 = 53.
  const int below = barHeight * 3 / 2 + buttonHeight + (messageHeight - barHeight);
  // The buttons never rise above the bottom of the last information bar, at Scaled(160), plus 4
  // scaled pixels.
  const int lowestTop = Scaled(160) + barHeight + Scaled(4);
  // A stacked message raises the client's minimum height to the lowest button top plus the room
  // below it.
  client_->setMinimumHeight(std::max(Scaled(kDesignHeight), lowestTop + below));
  int top = std::max(lowestTop, client_->height() - below);
  int x = Scaled(16);
  for (QPushButton* b : {buttonDataLib, buttonKonfig, editbutton, infobutton}) {
    b->setGeometry(x, top, Scaled(kButtonWidth), buttonHeight);
    x += Scaled(kButtonWidth) + Scaled(16);
  }
  EditFormScale->setGeometry(x, top, Scaled(kEditWidth), buttonHeight);
  zoomSpin->setGeometry(x + Scaled(kEditWidth), top, Scaled(kUpDownWidth), buttonHeight);
  quitbutton->setGeometry(Scaled(450) + dw, top, Scaled(kButtonWidth), buttonHeight);

  // Design tops of the four information bars; each first field is 150 scaled pixels wide and the
  // second takes the rest.
  int tops[] = {64, 96, 128, 160};
  TInfoBar* bars[] = {datadirstatusbar, PrEnvStatusbar, etikettenvstatusbar, datastatusbar};
  for (int i = 0; i < 4; ++i) {
    bars[i]->setGeometry(0, Scaled(tops[i]), client_->width(), barHeight);
    bars[i]->setFieldWidth(0, Scaled(150));
  }
  const int hintHeight = std::max(hintField->minimumHeight(),
                                  hintField->heightForWidth(client_->width() - Scaled(32)));
  // Just above the button row, 16 scaled pixels in from each side; its height follows the wrapped
  // hint.
  hintField->setGeometry(Scaled(16), top - hintHeight - Scaled(2), client_->width() - Scaled(32),
                         hintHeight);
  hintField->raise();
  const QRect free = FreeArea();
  // Every label takes the free area, so whichever is shown fits.
  for (QLabel* bg : backgroundPictures) bg->setGeometry(free);
  // The picture is drawn for the area's own size rather than stretched.
  if (background_ > 0 && !free.isEmpty()) {
    QLabel* bg = backgroundPictures[background_ - 1];
    // The picture is made again only when the area's size has changed, not at every message or
    // move.
    if (bg->pixmap().size() != free.size()) bg->setPixmap(FramePicture(background_, free.size()));
  }
}

void TKvistMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  PlaceControls();
}

void TKvistMainForm::showEvent(QShowEvent* event) {
  // Titles present when the window is shown get letters; AttachMenu does it again for menus merged
  // later.
  AssignMnemonics(menuBar());
  QMainWindow::showEvent(event);
}

void TKvistMainForm::ProgramExit() {
  config::StoreProgramSlots();
  config::TGlobalRec& g = config::Global;
  // The position the arrows hold, which may differ from the scale in use until the next start.
  g.zoom = static_cast<std::int16_t>(zoomSpin->position());
  // The size the user left the window at; a maximised window stores the
  // size it goes back to. The place is that of the frame, as move() takes it.
  QRect normal = geometry();
  if (isMaximized() || isFullScreen()) normal = normalGeometry();
  // geometry() excludes the window frame and pos() includes it: a frame at (100, 50) with its
  // client at (108, 81) gives an offset of (8, 31), so the stored place is (100, 50).
  const QPoint frameOffset = geometry().topLeft() - pos();
  g.left = normal.left() - frameOffset.x();
  g.top = normal.top() - frameOffset.y();
  g.width = normal.width();
  g.height = normal.height();
  // Runs last, once Global holds the new values.
  config::KonfigExit();
}

void TKvistMainForm::KvistFormDestroy() {}

void TKvistMainForm::doStatusBar(Win1252View txt) {
  // An empty message leaves the bar as it is.
  if (txt.empty()) return;
  int n = messageBar->count();
  int w = messageBar->width() / (n + 1);
  // Older messages shift one field to the right, cut to 160 characters, and the oldest drops off:
  // "A", "B", "C" with a new "D" becomes "D", "A", "B".
  for (int i = n - 1; i >= 1; --i) {
    messageBar->setText(i, messageBar->text(i - 1).left(160));
    messageBar->setFieldWidth(i, w);
  }
  // The new text is cut to 160 bytes before conversion.
  QString t = platform::FromWin(txt.substr(0, 160));
  messageBar->setFieldWidth(0, 2 * w);
  messageBar->setText(0, t);
  messageBar->setToolTip(t);
  // A longer message may stack the bar, which moves the buttons and can raise the window's minimum
  // height.
  PlaceControls();
}

void TKvistMainForm::xMyMsgUpdate() {
  Win1252String shown;
  // Shows the pending message when TakeStatusMsg gives one, then keeps the merged menu in step.
  if (TakeStatusMsg(&shown)) doStatusBar(shown);
  AttachMenu();
}

void TKvistMainForm::AttachMenu() {
  // Merging is idempotent: the copies are made once and afterwards only follow
  // the enabled state of the items they copy.
  QMenuBar* bar = menuBar();
  for (QAction* source : emainformmenu->actions()) {
    // An action with no name is known by its submenu's name; its copy gets that name plus "Copy".
    QString name = source->objectName().isEmpty() && source->menu() != nullptr
                       ? source->menu()->objectName()
                       : source->objectName();
    QMenu* existing = bar->findChild<QMenu*>(name + QStringLiteral("Copy"));
    if (existing != nullptr) {
      // An existing copy only follows enabled states, item by item in the same order.
      existing->setEnabled(source->menu() != nullptr ? source->menu()->isEnabled()
                                                     : source->isEnabled());
      existing->menuAction()->setEnabled(existing->isEnabled());
      const QList<QAction*> copies = existing->actions();
      const QList<QAction*> originals = source->menu()->actions();
      for (int i = 0; i < copies.size() && i < originals.size(); ++i) {
        copies[i]->setEnabled(originals[i]->isEnabled());
      }
      continue;
    }
    // A plain action without a submenu is not copied.
    if (source->menu() == nullptr) continue;
    auto* copy = new TPictureMenu(source->menu()->title(), bar);
    bar->addMenu(copy);
    copy->setObjectName(name + QStringLiteral("Copy"));
    copy->setToolTip(source->menu()->toolTip());
    copy->menuAction()->setStatusTip(source->statusTip());
    copy->setToolTipsVisible(true);
    copy->setEnabled(source->menu()->isEnabled());
    for (QAction* a : source->menu()->actions()) {
      if (a->isSeparator()) {
        copy->addSeparator()->setObjectName(a->objectName() + QStringLiteral("Copy"));
        continue;
      }
      QAction* c = copy->addAction(a->icon(), a->text());
      c->setObjectName(a->objectName() + QStringLiteral("Copy"));
      c->setShortcut(a->shortcut());
      c->setCheckable(a->isCheckable());
      c->setChecked(a->isChecked());
      c->setEnabled(a->isEnabled());
      c->setToolTip(a->toolTip());
      c->setStatusTip(a->statusTip());
      TPictureMenu::SetOwnerDrawn(c, TPictureMenu::IsOwnerDrawn(a));
      // Triggering a copy triggers the original, so the original's connected handlers run.
      connect(c, &QAction::triggered, a, &QAction::trigger);
    }
    // showEvent has already assigned mnemonics, so a copy added to a shown window gets its letters
    // here.
    if (isVisible()) AssignMnemonics(bar);
  }
}

void TKvistMainForm::ShowSettings() {
  const config::TGlobalRec& g = config::Global;
  datadirstatusbar->setText(1, platform::FromWin(Win1252View::Field(g.datadir)));
  QString report;
  // rapportnr counts from 1: values 1..10 pick names 0..9, and any other value leaves the field
  // empty.
  if (g.rapportnr >= 1 && g.rapportnr <= 10)
    report = platform::FromWin(g.rapportnamn[g.rapportnr - 1]);
  PrEnvStatusbar->setText(1, report);
  QString label;
  // etikettnr indexes the names directly; above 10 the field is empty.
  if (g.etikettnr <= 10) label = platform::FromWin(g.namn[g.etikettnr]);
  etikettenvstatusbar->setText(1, label);
}

void TKvistMainForm::infoExecute() {
  shell::infoExecute(this, config::ProgramIdent);
}

void TKvistMainForm::infobuttonClick() {
  infoExecute();
}

void TKvistMainForm::buttonKonfigClick() {
  {
    config::TEKonfigDlg dialog(this, FormScale);
    platform::host().ShowModal(dialog);
  }
  ShowSettings();
  xMyMsgUpdate();
}

namespace {

// The text of a start code as the message bar words it (Windows-1252).
std::string StartFailureText(int code) {
  switch (code) {
    case platform::kStartNoResources:
      return "The system is out of memory or resources.";
    case platform::kStartNotFound:
      return "The specified file was not found.";
    case platform::kStartPathNotFound:
      return "The specified path was not found.";
    case platform::kStartNotExecutable:
      return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    default:
      // Any other code shows a fixed text followed by IntZero(code, 3).
      return "ok\xE4nt fel nummer " + IntZero(code, 3);
  }
}

}  // namespace

// The editor "editkvist" is the family's own; where it is not installed the
// desktop's text editor stands in. A program that is there but cannot be
// started is reported without trying the other.
void TKvistMainForm::editbuttonClick() {
  platform::StartResult r = platform::host().StartProgram("editkvist");
  if (!r.started && (r.code == platform::kStartNotFound || r.code == platform::kStartPathNotFound))
    r = platform::host().StartTextEditor();
  // r describes the last attempt, whose program the message names between quotes.
  if (!r.started) {
    ErrBeep();
    doStatusBar(Win1252View("winexecfel: " + StartFailureText(r.code) + "\"") +
                platform::Utf8ToWin1252(r.program) + "\""_w1252);
  }
  xMyMsgUpdate();
}

// A link that opens nothing is a refused action: a beep, and the message bar
// says what could not be opened (the desktop tells why on standard error).
void TKvistMainForm::doTheClick(std::string_view ss, Win1252View what) {
  if (platform::host().OpenUrl(ss)) return;
  ErrBeep();
  // Without a description, the address itself is named.
  const Win1252String named = what.empty() ? platform::Utf8ToWin1252(ss) : Win1252String(what);
  doStatusBar("Kan ej \xF6ppna "_w1252 + named);
}

void TKvistMainForm::webLinkClick() {
  // The address is built anew at each click.
  const std::string url = config::MakerWebUrl();
  doTheClick(url, "webbplatsen "_w1252 + platform::Utf8ToWin1252(url));
}

void TKvistMainForm::manualLinkClick() {
  const std::string url = config::MakerManualUrl();
  doTheClick(url, "manualen "_w1252 + platform::Utf8ToWin1252(url));
}

void TKvistMainForm::mailLinkClick() {
  // ProgramIdent is converted to UTF-8 for the mail address, read at click time.
  doTheClick(config::MakerMailUrl(platform::Win1252ToUtf8(config::ProgramIdent)),
             "e-post till "_w1252 + Win1252View(std::string_view(config::kMakerMailAddress)));
}

void TKvistMainForm::buttonDataLibClick() {
  config::TGlobalRec& g = config::Global;
  QString dir = platform::FromWin(Win1252View::Field(g.datadir));
  // ChooseDir leaves dir empty on Cancel, so the stored directory changes only on OK.
  ChooseDir(this, Tr("Välj bibliotek"), dir);
  if (!dir.isEmpty()) {
    // The root keeps its separator: a data directory is never stored empty.
    if (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    // "/home/x/" is stored as "/home/x" while "/" stays "/"; the Windows-1252 text is cut to one
    // byte less than the field, keeping room for a terminating zero.
    const Win1252String win = platform::ToWin(dir).substr(0, sizeof g.datadir - 1);
    // The whole field is cleared first, so no tail of a longer earlier name remains.
    std::memset(g.datadir, 0, sizeof g.datadir);
    std::memcpy(g.datadir, win.bytes().data(), win.size());
  }
  ShowSettings();
}

}  // namespace shell
