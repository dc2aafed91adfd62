/*
 * A dialog that edits the report and label settings held in `RapportInst`, `EtikettInst` and
 * `Global`. Each page has ten setting tabs. Moving to another tab saves the old setting (the page
 * fields go into memory and are written to that file slot) and then loads the new one from the
 * file and refills the page; if the load fails, the tab moves back. The printer, font and picture
 * actions first save the current setting, then change the in-memory record, then refill the page
 * from memory. Closing by any route saves both current settings and stores the page shown and the
 * computer name in `Global`.
 */
#include "config/settings_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "config/records.h"
#include "platform/host.h"
#include "platform/printing/printer.h"
#include "platform/printing/qt_printer.h"
#include "platform/qt_text.h"

namespace config {

namespace {

// Design sizes of the picture areas, before the zoom.
constexpr int kPictureWidth = 200;
constexpr int kPictureHeight = 120;
// The caption colour of the active tab and page.
const QColor kActiveCaption(Qt::red);

// The captions here are UTF-8 source literals, some with Swedish letters. This only converts them;
// there is no translation lookup.
QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The same text serves as the tooltip and the status tip. On hover the status tip reaches
// `event()` below and appears in the dialog's own status bar.
void Hint(QWidget* w, const char* text) {
  w->setToolTip(Tr(text));
  w->setStatusTip(Tr(text));
}

// Keeps indexes such as `tabs_[n - 1]` and `rapportnamn[n - 1]` in range: 0 becomes 1 and 12
// becomes 10.
int ClampedSetting(int n) {
  return std::clamp(n, 1, 10);
}

// The text a Windows-1252 field stores for `s`, cut to `n` characters.
std::string Stored(const QString& s, std::size_t n) {
  // Cut after conversion, so `n` counts stored Windows-1252 characters, one byte each, matching
  // the field's length.
  return platform::ToWin(s).substr(0, n).bytes();
}

// The printer a setting names: the device name of its device mode, or the
// setting's own device name when that is the longer form of it (the device
// mode keeps 31 characters of a name, the setting 80).
QString DeviceName(const TSkrivarRec& r) {
  // Example: the device mode holds a name that stops short, and the setting's own 80-character
  // name starts with those same characters and goes on; the own name is shown. An own name that
  // differs at its start loses to the device-mode name. An empty device-mode name gives an empty
  // result.
  const std::string mode =
      platform::DevModeDeviceName(std::vector<std::uint8_t>(r.devmode, r.devmode + kDevModeFixed));
  std::string name = mode;
  const std::string own = ZText(r.device);
  if (!mode.empty() && own.size() > mode.size() && own.compare(0, mode.size(), mode) == 0)
    name = own;
  // 63 characters, the maximum length of the read-only printer fields.
  return platform::FromWin(Win1252View(name).substr(0, 63));
}

bool IsPictureFile(const QString& path) {
  // Lowercased because the reader's formats are lowercase, so "BILD.JPG" matches "jpg". A file
  // without a suffix is refused whatever it contains.
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

// Built from the same format list that `IsPictureFile` checks, so the chooser offers exactly the
// suffixes that will be accepted.
QString PictureFilter() {
  QStringList patterns;
  for (const QByteArray& f : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(f);
  return Tr("Bilder (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(low, high);
  s->setAccelerated(true);
  return s;
}

// A spin field in a group captioned as the field.
QGroupBox* Grouped(QWidget* parent, const char* caption, QSpinBox* spin) {
  auto* g = new QGroupBox(Tr(caption), parent);
  auto* l = new QVBoxLayout(g);
  l->setContentsMargins(6, 2, 6, 4);
  l->addWidget(spin);
  return g;
}

// A field that shows a font sample at `points`: high enough for the tallest
// of the usual faces, so the dialog keeps its size from setting to setting.
QLineEdit* FontField(QWidget* parent, const char* name, int points);

QLineEdit* ReadOnlyField(QWidget* parent, const char* name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  e->setMaxLength(maxLength);
  // Click focus only, so the Tab key passes over these display fields.
  e->setFocusPolicy(Qt::ClickFocus);
  return e;
}

// Measures a bold sample in three faces and keeps the tallest, plus 10 pixels. The fixed height
// holds whatever font a setting shows.
QLineEdit* FontField(QWidget* parent, const char* name, int points) {
  QLineEdit* e = ReadOnlyField(parent, name, 80);
  int height = 0;
  for (const char* face : {"Liberation Mono", "Liberation Serif", "Liberation Sans"}) {
    QFont f(QString::fromLatin1(face));
    f.setPointSize(points);
    f.setBold(true);
    height = std::max(height, QFontMetrics(f).height());
  }
  e->setFixedHeight(height + 10);
  return e;
}

}  // namespace

// --- the setting tabs

TSettingTab::TSettingTab(std::function<QString()> caption, QWidget* parent)
    : QPushButton(parent), caption_(std::move(caption)) {
  // Auto-exclusive checkable buttons under one parent act as a radio group, so one tab stays
  // checked. Without auto-default, Enter keeps reaching the OK button, the dialog's default.
  setCheckable(true);
  setAutoExclusive(true);
  setAutoDefault(false);
}

// A tab is as wide as its caption up to about 28 characters; a longer name
// is cut with "..." and shown whole in the tab's hint.
QSize TSettingTab::sizeHint() const {
  // Measured in bold so that a tab does not need more width when it becomes the active one.
  QFont bold = font();  // the active tab's caption is bold
  bold.setBold(true);
  const QFontMetrics fm(bold);
  // Example: with an average character width of 7, a 300-pixel caption gives 314, clamped to 196
  // (28 × 7). A 20-pixel caption gives 34, raised to 70 (10 × 7).
  const int w = std::clamp(fm.horizontalAdvance(caption_()) + fm.averageCharWidth() * 2,
                           fm.averageCharWidth() * 10, fm.averageCharWidth() * 28);
  return {w, fm.height() + 10};
}

QSize TSettingTab::minimumSizeHint() const {
  const QFontMetrics fm(font());
  return {fm.averageCharWidth() * 6, fm.height() + 10};
}

void TSettingTab::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The style draws only the bevel. The caption is painted below, bold and red when checked, and
  // elided to the contents rectangle.
  option.text.clear();
  p.drawControl(QStyle::CE_PushButtonBevel, option);
  const QRect text = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  QFont f = font();
  f.setBold(isChecked());
  p.setFont(f);
  p.setPen(isChecked() ? kActiveCaption : palette().color(QPalette::ButtonText));
  const QString caption = QFontMetrics(f).elidedText(caption_(), Qt::ElideRight, text.width());
  p.drawText(text, Qt::AlignCenter, caption);
}

// The caption function is called afresh each time, so a name stored into `Global` shows after
// this. The tooltip carries the whole name that the painted caption may cut.
void TSettingTab::Refresh() {
  setToolTip(caption_());
  updateGeometry();
  update();
}

// Two rows of five: tab n goes to row (n-1)/5, column (n-1)%5, so tab 7 sits at row 1, column 1.
TSettingTabs::TSettingTabs(std::function<QString(int)> caption, QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  for (int n = 1; n <= 10; ++n) {
    auto* tab = new TSettingTab([caption, n] { return caption(n); }, this);
    tab->setObjectName(QStringLiteral("tab%1").arg(n));
    tabs_[n - 1] = tab;
    grid->addWidget(tab, (n - 1) / 5, (n - 1) % 5);
    connect(tab, &QPushButton::clicked, this, [this, n] { Select(n); });
  }
  for (int c = 0; c < 5; ++c) grid->setColumnStretch(c, 1);
  tabs_[0]->setChecked(true);
}

void TSettingTabs::SetCurrent(int n) {
  // Only moves the mark. `leaving` and `entered` are not called, so no setting is saved or loaded
  // here.
  current_ = ClampedSetting(n);
  tabs_[current_ - 1]->setChecked(true);
  Refresh();
}

void TSettingTabs::Refresh() {
  for (TSettingTab* t : tabs_) t->Refresh();
}

// Clicking the tab that is already current only re-marks it, with no save. Otherwise the old
// setting is saved by `leaving` before the mark moves, and `entered` loads n.
void TSettingTabs::Select(int n) {
  n = ClampedSetting(n);
  if (n == current_) {
    SetCurrent(n);
    return;
  }
  const int old = current_;
  if (leaving) leaving(old);
  SetCurrent(n);
  // Example: on tab 3, a click on 5 saves 3 and tries to load 5. If that read fails, memory still
  // holds setting 3, so the mark returns to 3 without another load.
  if (entered && !entered(n)) SetCurrent(old);
}

// --- the picture areas

TPictureBox::TPictureBox(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::StyledPanel);
}

// Only clickable boxes take keyboard focus, which `keyPressEvent` needs to activate them with
// Space, Return or Enter.
void TPictureBox::SetClickable(bool on) {
  clickable_ = on;
  setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

// Fires only when the release is inside the box, so dragging off before letting go cancels, as on
// a button.
void TPictureBox::mouseReleaseEvent(QMouseEvent* event) {
  if (clickable_ && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint()) && clicked)
    clicked();
}

void TPictureBox::keyPressEvent(QKeyEvent* event) {
  const int k = event->key();
  if (clickable_ && clicked && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
    clicked();
    return;
  }
  QLabel::keyPressEvent(event);
}

void TPictureBox::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  // A `QLabel` shows no focus of its own. A dotted frame one pixel inside marks the focused box.
  if (!hasFocus()) return;
  QPainter p(this);
  p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DotLine));
  p.drawRect(rect().adjusted(1, 1, -2, -2));
}

// Shown for an end picture whose path is empty or not a file. Slot n (clamped to 0..4) picks the
// sky colour, a carton is drawn scaled to the size, and the number n sits in the lower right
// corner.
QPixmap BuiltInEndPicture(int n, QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  static const QColor kSky[5] = {QColor(0xA6, 0xCA, 0xF0), QColor(0xF5, 0xD9, 0x9A),
                                 QColor(0xB8, 0xE0, 0xB0), QColor(0xE8, 0xC0, 0xD8),
                                 QColor(0xD0, 0xD0, 0xE8)};
  const QColor sky = kSky[std::clamp(n, 0, 4)];
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, sky.lighter(120));
  g.setColorAt(1, sky.darker(110));
  p.fillRect(pm.rect(), g);
  // A carton on its way, drawn as the main window draws its cartons.
  const double s = std::min(size.width(), size.height()) / 100.0;
  // The carton spans w + d = 60·s across. Starting 30·s left of the centre places it roughly in
  // the middle.
  const QPointF at(size.width() / 2.0 - 30 * s, size.height() / 2.0 - 10 * s);
  const QColor carton(196, 150, 90);
  auto poly = [&](std::initializer_list<QPointF> pts, QColor c) {
    p.setBrush(c);
    p.setPen(QPen(carton.darker(170), 1));
    p.drawPolygon(QPolygonF(pts));
  };
  const double w = 44 * s, h = 34 * s, d = 16 * s;
  poly({at, at + QPointF(w, 0), at + QPointF(w, h), at + QPointF(0, h)}, carton);
  poly({at, at + QPointF(d, -d), at + QPointF(w + d, -d), at + QPointF(w, 0)}, carton.lighter(120));
  poly(
      {at + QPointF(w, 0), at + QPointF(w + d, -d), at + QPointF(w + d, h - d), at + QPointF(w, h)},
      carton.darker(120));
  p.setPen(QPen(QColor(0, 0, 128), std::max(1.0, 2 * s)));
  p.drawLine(at + QPointF(-10 * s, h + 8 * s), at + QPointF(w + d + 10 * s, h + 8 * s));
  QFont f;
  // At least 8 pixels, so the number stays legible in small boxes.
  f.setPixelSize(std::max(8, static_cast<int>(14 * s)));
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0, 0, 128));
  p.drawText(pm.rect().adjusted(4, 2, -4, -2), Qt::AlignRight | Qt::AlignBottom,
             QString::number(n));
  return pm;
}

// --- the dialog

TEKonfigDlg::TEKonfigDlg(QWidget* owner, int zoom)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      zoom_(std::clamp(zoom, 100, 300)) {
  setObjectName(QStringLiteral("TEKonfigDlg"));
  setWindowTitle(Tr("inställningar"));
  if (zoom_ != 100) {
    QFont f = font();
    // Only a font sized in points is scaled. Example: zoom 150 turns 9 points into 13.5, and a
    // pixel-sized font keeps its size.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() * zoom_ / 100.0);
    setFont(f);
  }

  pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl1"));
  rapportPage = BuildRapportPage();
  etikettPage = BuildEtikettPage();
  pages->addTab(rapportPage, QStringLiteral("rapporter"));
  pages->addTab(etikettPage, QStringLiteral("etiketter"));
  pages->setTabToolTip(0, rapportPage->toolTip());
  pages->setTabToolTip(1, etikettPage->toolTip());

  auto* nameCaption = new QLabel(Tr("datornnamn"), this);
  datornamn = new QLineEdit(this);
  datornamn->setObjectName(QStringLiteral("datornamn"));
  datornamn->setMaxLength(31);
  nameCaption->setBuddy(datornamn);
  Hint(datornamn, "datornnamnet visas vid vissa utskrifter , filskapning mm,");
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  Hint(okButton, "acceptera ändringarna och återvänd");
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(nameCaption);
  bottom->addWidget(datornamn, 1);
  bottom->addSpacing(24);
  bottom->addWidget(okButton);

  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setSizeGripEnabled(false);

  auto* top = new QVBoxLayout(this);
  top->addWidget(pages);
  top->addLayout(bottom);
  top->addWidget(statusBar);
  // The dialog takes its layout's size and cannot be resized. Together with the fixed-height font
  // fields, it keeps one size from setting to setting.
  top->setSizeConstraint(QLayout::SetFixedSize);

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });

  // The selected settings and the page shown last.
  rapportTabs->SetCurrent(Global.rapportnr);
  etikettTabs->SetCurrent(Global.etikettnr);
  // A value of 2 opens the labels page. Any other value, including 0 from a damaged area, opens
  // the reports page.
  pages->setCurrentIndex(Global.forstasida == 2 ? 1 : 0);
  // Called by hand because the change signal fired during `addTab`, before the connection existed,
  // and `setCurrentIndex(0)` on page 0 emits nothing.
  PageChanged(pages->currentIndex());
  // A file that cannot be opened leaves memory as it is; the page shows it.
  if (!LoadRapport(rapportTabs->current())) FillRapportPage();
  if (!LoadEtikett(etikettTabs->current())) FillEtikettPage();
  RapportDlgButton1->setEnabled(false);
  etikettDlgBtn1->setEnabled(false);
  datornamn->setText(platform::FromWin(Global.datornamn));
  // Changes made here would be lost without a word: said on opening, and
  // again whenever the pointer leaves a control whose hint replaced it.
  notSaved_ = platform::FromWin(KonfigNotSavedText());
  if (!notSaved_.isEmpty()) statusBar->showMessage(notSaved_);
}

QWidget* TEKonfigDlg::BuildRapportPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("rapporter"));
  Hint(page, "inställningar för rapporter och utskrifter");

  // Report tab n shows `rapportnamn[n - 1]`: report names 1..10 sit at indexes 0..9.
  rapportTabs =
      new TSettingTabs([](int n) { return platform::FromWin(Global.rapportnamn[n - 1]); }, page);
  rapportTabs->setObjectName(QStringLiteral("TabControl1"));
  // When a load fails, `LoadFailed` reports it and answers false, so `Select` returns the mark to
  // the old tab.
  rapportTabs->leaving = [this](int n) { SaveRapport(n); };
  rapportTabs->entered = [this](int n) { return LoadRapport(n) || LoadFailed(n); };

  rapportnamn = new QLineEdit(page);
  rapportnamn->setObjectName(QStringLiteral("rapportnamn"));
  rapportnamn->setMaxLength(40);
  Hint(rapportnamn, "namn för inställningen");
  fottext = new QLineEdit(page);
  fottext->setObjectName(QStringLiteral("fottext"));
  fottext->setMaxLength(64);
  Hint(fottext, "fottext vid rapportutskrifter");
  RapportDlgButton2 = new QPushButton(QStringLiteral("skrivare"), page);
  RapportDlgButton2->setObjectName(QStringLiteral("RapportDlgButton2"));
  RaSkrivarval = ReadOnlyField(page, "RaSkrivarval", 63);
  Hint(RaSkrivarval, "visar vald skrivare för rapporten");
  RapportDlgButton1 = new QPushButton(QStringLiteral("utskriftsformat"), page);
  RapportDlgButton1->setObjectName(QStringLiteral("RapportDlgButton1"));
  Hint(RapportDlgButton1, "dialog för val av skirvare mm");

  auto* fields = new QGridLayout;
  auto caption = [&](const char* text, QWidget* buddy) {
    auto* l = new QLabel(Tr(text), page);
    l->setBuddy(buddy);
    return l;
  };
  fields->addWidget(caption("namn", rapportnamn), 0, 0);
  fields->addWidget(rapportnamn, 0, 1, 1, 3);
  fields->addWidget(caption("fottext", fottext), 1, 0);
  fields->addWidget(fottext, 1, 1, 1, 3);
  fields->addWidget(RapportDlgButton2, 2, 0);
  fields->addWidget(caption("skrivarval", RaSkrivarval), 2, 1);
  fields->addWidget(RaSkrivarval, 2, 2);
  fields->addWidget(RapportDlgButton1, 2, 3);
  fields->setColumnStretch(2, 1);

  auto* fonts = new QGroupBox(QStringLiteral("utskriftsfonter"), page);
  fonts->setObjectName(QStringLiteral("RaFontGroup"));
  auto* fontGrid = new QGridLayout(fonts);
  static const char* const kButtons[3] = {"RaBitBtnStorFont", "RaBitBtnMellanFont",
                                          "RaBitBtnLitenFont"};
  static const char* const kFields[3] = {"RaEditStorFont", "RaEditMellanFont", "RaEditLitenFont"};
  static const char* const kCaptions[3] = {"stor", "mellan", "liten"};
  for (int i = 0; i < 3; ++i) {
    RaBitBtnFont[i] = new QPushButton(QString::fromLatin1(kCaptions[i]), fonts);
    RaBitBtnFont[i]->setObjectName(QString::fromLatin1(kButtons[i]));
    Hint(RaBitBtnFont[i], "dialog för val av font");
    RaEditFont[i] = FontField(fonts, kFields[i], FontSamplePoints());
    fontGrid->addWidget(RaBitBtnFont[i], i, 0);
    fontGrid->addWidget(RaEditFont[i], i, 1);
    connect(RaBitBtnFont[i], &QPushButton::clicked, this, [this, i] { RapportFontClick(i); });
  }
  fontGrid->setColumnStretch(1, 1);

  RaKolumnEdit = Spin(page, "RaKolumnEdit", 1, 9);
  QGroupBox* columns = Grouped(page, "kolumner", RaKolumnEdit);
  Hint(columns, "antal kolumner för uppdelning av rapportens sida");
  Hint(RaKolumnEdit, "antal kolumner för uppdelning av rapportens sida");

  pictures = new QTabWidget(page);
  pictures->setObjectName(QStringLiteral("PrBildPages"));
  // Example: zoom 150 gives 300×180 picture boxes.
  const QSize pictureSize(kPictureWidth * zoom_ / 100, kPictureHeight * zoom_ / 100);
  for (int i = 0; i < 5; ++i) {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("bild%1").arg(i));
    PrBild[i] = new TPictureBox(tab);
    PrBild[i]->setObjectName(QStringLiteral("PrBild%1").arg(i));
    PrBild[i]->setFixedSize(pictureSize);
    // Slot 0 gets no check box and no size field. These stay null, so the code that reads them
    // only uses slots 1..4.
    cbAktiv[i] = nullptr;
    PrBildSize[i] = nullptr;
    auto* row = new QHBoxLayout(tab);
    row->addWidget(PrBild[i]);
    // Picture 0 is only shown; slots 1..4 can pick a file.
    if (i > 0) {
      PrBild[i]->SetClickable(true);
      Hint(PrBild[i], i == 3
                          ? "klicka för att välja bildfil"
                          : "avslutningsbild för rapporterna om plats finns kvar på sista sidan");
      PrBild[i]->clicked = [this, i] { PrBildClick(i); };
      cbAktiv[i] = new QCheckBox(QStringLiteral("aktiv"), tab);
      cbAktiv[i]->setObjectName(QStringLiteral("cbAktiv%1").arg(i));
      Hint(cbAktiv[i], "bilden aktiv för utskrift på rapporten");
      PrBildSize[i] = Spin(tab, "", 1, 9);
      PrBildSize[i]->setObjectName(QStringLiteral("PrBildSize%1").arg(i));
      QGroupBox* size = Grouped(tab, "storlek", PrBildSize[i]);
      Hint(size, "del av rapportens bredd som tilldelas bilden vid utskriften (1/n)");
      Hint(PrBildSize[i], "del av rapportens bredd som tilldelas bilden vid utskriften (1/n)");
      auto* side = new QVBoxLayout;
      side->addWidget(cbAktiv[i]);
      side->addWidget(size);
      side->addStretch(1);
      row->addLayout(side);
    }
    row->addStretch(1);
    pictures->addTab(tab, QStringLiteral("bild%1").arg(i));
  }
  // Opens on picture 1, the first one that can be changed.
  pictures->setCurrentIndex(1);

  connect(RapportDlgButton2, &QPushButton::clicked, this, [this] { RapportDlgButton2Click(); });

  auto* middle = new QHBoxLayout;
  middle->addWidget(fonts, 1);
  middle->addWidget(columns, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(rapportTabs);
  layout->addLayout(fields);
  layout->addLayout(middle);
  layout->addWidget(pictures);
  return page;
}

QWidget* TEKonfigDlg::BuildEtikettPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("etiketter"));
  Hint(page, "inställningar för etiketter, upprepande rapporter, giroblanketter mm");

  // Label tab n shows `namn[n]`, because index 0 holds the serial setting's name.
  etikettTabs = new TSettingTabs([](int n) { return platform::FromWin(Global.namn[n]); }, page);
  etikettTabs->setObjectName(QStringLiteral("TabControl2"));
  etikettTabs->leaving = [this](int n) { SaveEtikett(n); };
  etikettTabs->entered = [this](int n) { return LoadEtikett(n) || LoadFailed(n); };

  etikettnamn = new QLineEdit(page);
  etikettnamn->setObjectName(QStringLiteral("etikettnamn"));
  etikettnamn->setMaxLength(40);
  Hint(etikettnamn, "namn för inställningen");
  etikettDlgBtn2 = new QPushButton(QStringLiteral("skrivare"), page);
  etikettDlgBtn2->setObjectName(QStringLiteral("etikettDlgBtn2"));
  EtSkrivarval = ReadOnlyField(page, "EtSkrivarval", 63);
  Hint(EtSkrivarval, "visar vald skrivare för etiketterna");
  etikettDlgBtn1 = new QPushButton(QStringLiteral("utskriftformat"), page);
  etikettDlgBtn1->setObjectName(QStringLiteral("etikettDlgBtn1"));

  auto* fields = new QGridLayout;
  auto* nameCaption = new QLabel(QStringLiteral("namn"), page);
  nameCaption->setBuddy(etikettnamn);
  auto* printerCaption = new QLabel(QStringLiteral("skrivarval"), page);
  printerCaption->setBuddy(EtSkrivarval);
  fields->addWidget(nameCaption, 0, 0);
  fields->addWidget(etikettnamn, 0, 1, 1, 3);
  fields->addWidget(etikettDlgBtn2, 1, 0);
  fields->addWidget(printerCaption, 1, 1);
  fields->addWidget(EtSkrivarval, 1, 2);
  fields->addWidget(etikettDlgBtn1, 1, 3);
  fields->setColumnStretch(2, 1);

  auto* fonts = new QGroupBox(QStringLiteral("utskriftsfonter"), page);
  fonts->setObjectName(QStringLiteral("EtFontGroup"));
  Hint(fonts,
       "vid etikettutskrifter gör programmet försök med att få plats med den i tur och ordning "
       "största,  mellersta  för att till slut välja den minsta texten");
  auto* fontGrid = new QGridLayout(fonts);
  static const char* const kButtons[3] = {"EtBitBtnStorFont", "EtBitBtnMellanFont",
                                          "EtBitBtnLitenFont"};
  static const char* const kFields[3] = {"EtEditStorFont", "EtEditMellanFont", "EtEditLitenFont"};
  static const char* const kCaptions[3] = {"stor", "mellan", "liten"};
  for (int i = 0; i < 3; ++i) {
    EtBitBtnFont[i] = new QPushButton(QString::fromLatin1(kCaptions[i]), fonts);
    EtBitBtnFont[i]->setObjectName(QString::fromLatin1(kButtons[i]));
    Hint(EtBitBtnFont[i], "dialog för val av font");
    EtEditFont[i] = FontField(fonts, kFields[i], FontSamplePoints());
    fontGrid->addWidget(EtBitBtnFont[i], i, 0);
    fontGrid->addWidget(EtEditFont[i], i, 1);
    connect(EtBitBtnFont[i], &QPushButton::clicked, this, [this, i] { EtikettFontClick(i); });
  }
  fontGrid->setColumnStretch(1, 1);

  // Lengths in tenths of a millimetre. Height, width and the pitches are
  // unsigned in the file, so they take no minus sign.
  EtYmarg = Spin(page, "EtYmarg", -999, 9999);
  EtXmarg = Spin(page, "EtXmarg", -999, 9999);
  EtYh = Spin(page, "EtYh", 0, 9999);
  EtXw = Spin(page, "EtXw", 0, 9999);
  EtYdeln = Spin(page, "EtYdeln", 0, 9999);
  EtXdeln = Spin(page, "EtXdeln", 0, 9999);
  // Copies start at 1, the record's own lower bound.
  Etcopies = Spin(page, "Etcopies", 1, 99);
  EtYn = Spin(page, "EtYn", 1, 99);
  EtXn = Spin(page, "EtXn", 1, 9);
  auto* sheet = new QGridLayout;
  const struct {
    const char* caption;
    QSpinBox* spin;
  } kSpins[9] = {{"topmarginal", EtYmarg}, {"vänstermarg", EtXmarg}, {"antal kopior", Etcopies},
                 {"etiketthöjd", EtYh},    {"etikettbredd", EtXw},   {"antal rader", EtYn},
                 {"raddelning", EtYdeln},  {"kolumndeln", EtXdeln},  {"antal kolumn", EtXn}};
  // Three groups per row in list order. Index 5, "antal rader", lands at row 1, column 2.
  for (int i = 0; i < 9; ++i)
    sheet->addWidget(Grouped(page, kSpins[i].caption, kSpins[i].spin), i / 3, i % 3);
  for (QSpinBox* length : {EtYmarg, EtXmarg, EtYh, EtXw, EtYdeln, EtXdeln})
    Hint(length, "i tiondels millimeter");

  connect(etikettDlgBtn2, &QPushButton::clicked, this, [this] { etikettDlgBtn2Click(); });

  auto* layout = new QVBoxLayout(page);
  layout->addWidget(etikettTabs);
  layout->addLayout(fields);
  layout->addWidget(fonts);
  layout->addLayout(sheet);
  layout->addStretch(1);
  return page;
}

// Opens the file for this one read. If the open fails, memory, `Global.rapportnr` and the page all
// keep the old setting.
bool TEKonfigDlg::LoadRapport(int n) {
  if (!OpenKonfigFile()) return false;
  const bool read = ReadRapportInst(n);
  CloseKonfigFile();
  // A file too short for slot n also leaves everything as it was.
  if (!read) return false;
  // Marks n as selected, so `KonfigExit` writes this setting back to slot n. The page is filled
  // from the tabs' current number, so the tabs must already stand on n, as `Select` and the
  // constructor ensure.
  Global.rapportnr = static_cast<std::uint8_t>(n);
  FillRapportPage();
  return true;
}

bool TEKonfigDlg::LoadEtikett(int n) {
  if (!OpenKonfigFile()) return false;
  const bool read = ReadEtikettInst(n);
  CloseKonfigFile();
  if (!read) return false;
  Global.etikettnr = static_cast<std::uint8_t>(n);
  FillEtikettPage();
  return true;
}

// Copies the edited fields into memory and writes slot n. Fonts, printer and picture paths are not
// read from the page: their own actions write them into `RapportInst`. Answers true even when the
// file cannot be opened; the change then lives in memory only.
bool TEKonfigDlg::SaveRapport(int n) {
  n = ClampedSetting(n);
  Global.rapportnr = static_cast<std::uint8_t>(n);
  RapportInst.fottext = Stored(fottext->text(), 64);
  Global.rapportnamn[n - 1] = Stored(rapportnamn->text(), 40);
  // The column count lives inside the printer setting, at offset 9592.
  RapportInst.skrivare.columns = RaKolumnEdit->value();
  // Only pictures 1..4 have controls.
  for (int i = 1; i <= 4; ++i) {
    RapportInst.bilder[i].divisor = PrBildSize[i]->value();
    RapportInst.bilder[i].active = cbAktiv[i]->isChecked() ? 1 : 0;
  }
  if (OpenKonfigFile()) {
    WriteRapportInst(n);
    CloseKonfigFile();
  }
  // Refreshed so that a renamed setting shows on its tab.
  rapportTabs->Refresh();
  return true;
}

bool TEKonfigDlg::SaveEtikett(int n) {
  n = ClampedSetting(n);
  Global.etikettnr = static_cast<std::uint8_t>(n);
  // `namn[n]`, not n-1, for the same reason as the tab captions.
  Global.namn[n] = Stored(etikettnamn->text(), 40);
  TEtikettInstRec& e = EtikettInst;
  e.topmarginal = EtYmarg->value();
  e.vanstermarg = EtXmarg->value();
  // The spin ranges of 0..9999 fit the unsigned 16-bit fields. The margins are signed 32-bit and
  // may be negative.
  e.etiketthojd = static_cast<std::uint16_t>(EtYh->value());
  e.etikettbredd = static_cast<std::uint16_t>(EtXw->value());
  e.raddelning = static_cast<std::uint16_t>(EtYdeln->value());
  e.kolumndelning = static_cast<std::uint16_t>(EtXdeln->value());
  e.antalkopior = Etcopies->value();
  e.antalrader = static_cast<std::uint16_t>(EtYn->value());
  e.antalkolumn = static_cast<std::uint16_t>(EtXn->value());
  if (OpenKonfigFile()) {
    WriteEtikettInst(n);
    CloseKonfigFile();
  }
  etikettTabs->Refresh();
  return true;
}

void TEKonfigDlg::FillRapportPage() {
  const int n = rapportTabs->current();
  const TRapportInstRec& r = RapportInst;
  // The name comes from `Global` for the tab's number; everything else comes from `RapportInst`.
  rapportnamn->setText(platform::FromWin(Global.rapportnamn[n - 1]));
  fottext->setText(platform::FromWin(r.fottext));
  RaSkrivarval->setText(DeviceName(r.skrivare));
  // Cursor at 0, so a long printer name shows from its start.
  RaSkrivarval->setCursorPosition(0);
  ShowFont(RaEditFont[0], r.skrivare.stor);
  ShowFont(RaEditFont[1], r.skrivare.mellan);
  ShowFont(RaEditFont[2], r.skrivare.liten);
  RaKolumnEdit->setValue(r.skrivare.columns);
  for (int i = 1; i <= 4; ++i) {
    cbAktiv[i]->setChecked(r.bilder[i].active != 0);
    PrBildSize[i]->setValue(r.bilder[i].divisor);
  }
  for (int i = 0; i < 5; ++i) ShowPicture(i);
  rapportTabs->Refresh();
  // Shows any message left by a picture that failed to load or by the printer dialog.
  ShowStatusMsg();
}

void TEKonfigDlg::FillEtikettPage() {
  const int n = etikettTabs->current();
  const TEtikettInstRec& e = EtikettInst;
  etikettnamn->setText(platform::FromWin(Global.namn[n]));
  EtSkrivarval->setText(DeviceName(e.skrivare));
  EtSkrivarval->setCursorPosition(0);
  ShowFont(EtEditFont[0], e.skrivare.stor);
  ShowFont(EtEditFont[1], e.skrivare.mellan);
  ShowFont(EtEditFont[2], e.skrivare.liten);
  EtYmarg->setValue(e.topmarginal);
  EtXmarg->setValue(e.vanstermarg);
  // A spin box clamps what it receives: a stored 12000 shows as 9999 and is saved as 9999.
  EtYh->setValue(e.etiketthojd);
  EtXw->setValue(e.etikettbredd);
  EtYdeln->setValue(e.raddelning);
  EtXdeln->setValue(e.kolumndelning);
  Etcopies->setValue(e.antalkopior);
  EtYn->setValue(e.antalrader);
  EtXn->setValue(e.antalkolumn);
  etikettTabs->Refresh();
  ShowStatusMsg();
}

void TEKonfigDlg::ShowFont(QLineEdit* field, const TFontRec& font) {
  platform::FontSpec fontSpec;
  ApplyFontRec(font, fontSpec);
  QFont f = platform::QtPrinter::ToQFont(fontSpec);
  f.setPointSize(FontSamplePoints());
  field->setFont(f);
  QPalette pal = field->palette();
  // The colour is stored as 0x00BBGGRR. Example: 0x000080FF gives red 255, green 128, blue 0.
  pal.setColor(QPalette::Text,
               QColor(font.color & 0xFF, (font.color >> 8) & 0xFF, (font.color >> 16) & 0xFF));
  field->setPalette(pal);
  // Reads as (size) "face name". The sample itself is drawn at `FontSamplePoints()`, not at the
  // stored size, so every field fits the same height.
  field->setText(QStringLiteral("(%1) \"").arg(font.size) + platform::FromWin(font.name) +
                 QLatin1Char('"'));
  field->setCursorPosition(0);
}

int TEKonfigDlg::FontSamplePoints() const {
  // Twelve points scaled by the zoom: 150 gives 18, 125 gives 15.
  return static_cast<int>(std::lround(12.0 * zoom_ / 100.0));
}

void TEKonfigDlg::ShowPicture(int i) {
  TPictureBox* box = PrBild[i];
  const std::string path = ZText(RapportInst.bilder[i].path);
  const QString file = platform::FromWin(Win1252View(path));
  // An empty path, or one that is not an existing file, falls through to the built-in picture.
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
      shell::MyMsg = "kan ej ladda filen \"" + path + "\"";
      box->clear();
      return;
    }
    // Scaled 4 pixels smaller than the box to clear its frame, keeping the aspect ratio.
    box->setPixmap(QPixmap::fromImage(image).scaled(box->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                    Qt::SmoothTransformation));
    return;
  }
  box->setPixmap(BuiltInEndPicture(i, box->size() - QSize(4, 4)));
}

// A setting that cannot be read is not switched to: the tab stays on the
// setting that memory and the page hold, so that the next save cannot write
// them over setting n.
bool TEKonfigDlg::LoadFailed(int n) {
  shell::ErrBeep();
  const std::string file = "\"" + platform::Utf8ToWin1252(KonfigFilePath()).bytes() + "\"";
  // The file is opened again only to tell the two causes apart.
  if (OpenKonfigFile()) {
    // The file opens but ends before the slot of setting n.
    CloseKonfigFile();
    shell::MyMsg = "kan ej l\xE4sa inst\xE4llning " + std::to_string(n) + " ur filen " + file;
  } else {
    shell::MyMsg = "kan ej \xF6ppna filen " + file;
  }
  ShowStatusMsg();
  // False keeps `Select` from leaving the mark on n.
  return false;
}

void TEKonfigDlg::ShowStatusMsg() {
  // The box is updated only when `TakeStatusMsg` answers true with a text.
  if (Win1252String shown; shell::TakeStatusMsg(&shown))
    statusBar->showMessage(platform::FromWin(shown));
}

void TEKonfigDlg::RapportDlgButton2Click() {
  // Saved first because `FillRapportPage` afterwards rewrites the page from memory and would drop
  // unsaved edits. A printer choice stays in memory until the next save: a tab change or closing.
  SaveRapport(rapportTabs->current());
  eprintersetupdialog(this, RapportInst.skrivare);
  FillRapportPage();
}

void TEKonfigDlg::etikettDlgBtn2Click() {
  SaveEtikett(etikettTabs->current());
  eprintersetupdialog(this, EtikettInst.skrivare);
  FillEtikettPage();
}

void TEKonfigDlg::ChooseFont(TFontRec& font, const std::function<void()>& save) {
  QFontDialog dialog(this);
  platform::FontSpec fontSpec;
  ApplyFontRec(font, fontSpec);
  // The dialog lists the faces installed; a setting names a face as the
  // original platform does ("Arial"), which stands for the face that is
  // really used ("Liberation Sans"). The dialog starts on that face, and a
  // face left as it was keeps the setting's name.
  QFont current = platform::QtPrinter::ToQFont(fontSpec);
  const QString used = QFontInfo(current).family();
  current.setFamily(used);
  dialog.setCurrentFont(current);
  // Saved before the dialog for the same reason: the refill after it rewrites the page from
  // memory.
  save();
  if (platform::host().ShowModal(dialog) != QDialog::Accepted) return;
  const QFont chosen = dialog.currentFont();
  platform::FontSpec picked = platform::QtPrinter::FromQFont(chosen);
  // Example: the setting names face X, which maps to installed face Y. If the dialog still shows Y
  // when confirmed, X is kept; choosing face Z stores Z's name.
  if (chosen.family() == used) picked.name = font.name.str();
  // The font dialog chooses face, size and style; the colour and the
  // character set stay the setting's.
  picked.charset = font.charset;
  picked.color = font.color;
  // Stores 2 for fixed pitch and otherwise 0, the default; 1, variable pitch, is not set from
  // here.
  picked.pitch = QFontInfo(chosen).fixedPitch() ? 2 : 0;
  StoreFontRec(picked, font);
}

void TEKonfigDlg::RapportFontClick(int which) {
  TSkrivarRec& s = RapportInst.skrivare;
  TFontRec* fonts[3] = {&s.stor, &s.mellan, &s.liten};
  // The index is clamped to 0..2, so it always names one of the three fonts.
  ChooseFont(*fonts[std::clamp(which, 0, 2)], [this] { SaveRapport(rapportTabs->current()); });
  FillRapportPage();
}

void TEKonfigDlg::EtikettFontClick(int which) {
  TSkrivarRec& s = EtikettInst.skrivare;
  TFontRec* fonts[3] = {&s.stor, &s.mellan, &s.liten};
  ChooseFont(*fonts[std::clamp(which, 0, 2)], [this] { SaveEtikett(etikettTabs->current()); });
  FillEtikettPage();
}

void TEKonfigDlg::PrBildClick(int i) {
  // Only pictures 1..4 take a file.
  if (i < 1 || i > 4) return;
  SaveRapport(rapportTabs->current());
  TBildRec& entry = RapportInst.bilder[i];
  QString start = platform::FromWin(Win1252View(ZText(entry.path)));
  for (;;) {
    QFileDialog dialog(this, Tr("Öppna bild"), QString(), PictureFilter());
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    if (!start.isEmpty()) {
      dialog.setDirectory(QFileInfo(start).absolutePath());
      dialog.selectFile(QFileInfo(start).fileName());
    } else {
      // Without a picture the chooser starts in the pictures folder rather
      // than in the data directory, the current folder.
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
      dialog.setDirectory(QFileInfo(folder).isDir() ? folder : QDir::homePath());
    }
    const bool picked = platform::host().ShowModal(dialog) == QDialog::Accepted &&
                        !dialog.selectedFiles().isEmpty();
    if (!picked) {
      // Cancelling removes the picture; the status line says so.
      if (entry.path[0] != '\0') shell::MyMsg = "bild " + std::to_string(i) + " borttagen";
      // Cleared even when it was already empty. The message appears only when a picture was
      // removed.
      SetZText(entry.path, "");
      break;
    }
    const QString file = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // A file that is no picture the program reads: choose again.
    if (!IsPictureFile(file)) {
      shell::ErrBeep();
      // The chooser reopens in the same folder with the refused file selected.
      start = file;
      continue;
    }
    const std::string stored = platform::ToWin(file).bytes();
    // A path that the setting cannot hold whole would name another file.
    if (stored.size() >= kTextField || platform::FromWin(Win1252View(stored)) != file) {
      shell::ErrBeep();
      shell::MyMsg = "kan ej spara s\xF6kv\xE4gen \"" + stored + "\"";
      break;
    }
    SetZText(entry.path, stored);
    break;
  }
  // The new path is only in memory until the next save.
  FillRapportPage();
}

// Both saves answer true, so this never refuses a close.
bool TEKonfigDlg::FormCloseQuery() {
  const bool rapport = SaveRapport(rapportTabs->current());
  const bool etikett = SaveEtikett(etikettTabs->current());
  return rapport && etikett;
}

void TEKonfigDlg::okButtonClick() {
  accept();
}

// `done` is the common end of OK, Escape and the close button, since each of them runs through
// `accept` or `reject`. Every way out therefore saves both settings.
void TEKonfigDlg::done(int r) {
  if (!FormCloseQuery()) return;
  // Page index 1, the labels page, is stored as 2; the reports page as 1. The constructor reads
  // this back.
  Global.forstasida = pages->currentIndex() == 1 ? 2 : 1;
  // The computer name reaches `Global` only here, on closing.
  Global.datornamn = Stored(datornamn->text(), 31);
  QDialog::done(r);
}

void TEKonfigDlg::PageChanged(int index) {
  QTabBar* bar = pages->tabBar();
  // Colours the caption of the shown page red and the others in the normal window text colour.
  for (int i = 0; i < bar->count(); ++i)
    bar->setTabTextColor(i, i == index ? kActiveCaption : palette().color(QPalette::WindowText));
}

bool TEKonfigDlg::event(QEvent* e) {
  // Status tips from child controls travel up to this dialog and are shown in its own status bar.
  // An empty tip, sent when the pointer leaves a control, brings back the not-saved text instead
  // of clearing the bar.
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (!tip.isEmpty())
      statusBar->showMessage(tip);
    else if (!notSaved_.isEmpty())
      statusBar->showMessage(notSaved_);
    return true;
  }
  return QDialog::event(e);
}

}  // namespace config
