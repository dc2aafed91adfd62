#include "labels/label_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "labels/label_sheet.h"
#include "platform/printing/qt_printer.h"
#include "platform/qt_text.h"
#include "report/writer.h"
#include "shell/scale.h"

namespace labels {

namespace {

constexpr std::size_t kMemoMax = 240;

QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

void Hint(QWidget* w, const char* text) {
  w->setToolTip(Tr(text));
  w->setStatusTip(Tr(text));
}

QString Shown(Win1252View etk) {
  QString t = platform::FromWin(etk);
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

QString DefaultPictureDialog(QWidget* owner, const QString& start) {
  QStringList patterns;
  for (const QByteArray& f : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(f);
  const QString filter = Tr("Bilder (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  return QFileDialog::getOpenFileName(owner, Tr("Öppna bild"), start, filter);
}

}  // namespace

// The memo's lines joined by CR LF, as stored.
std::string MemoStored(const QString& memo) {
  QString t = memo;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return platform::ToWin(t).bytes();
}

// A stored text cut to `n` characters without leaving half a line break.
std::string CutStored(std::string s, std::size_t n) {
  if (s.size() <= n) return s;
  s.resize(n);
  if (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

std::function<QString(QWidget*, const QString&)> TEtikettDlg::pictureChooser = DefaultPictureDialog;

TEtikettDlg::TEtikettDlg(QWidget* owner, std::int32_t rec)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), rec_(rec) {
  setObjectName(QStringLiteral("TEtikettDlg"));
  setWindowTitle(QStringLiteral("etikett"));

  etikettGroupBox = new QGroupBox(QStringLiteral("etikett"), this);
  etikettGroupBox->setObjectName(QStringLiteral("etikettGroupBox"));
  etikettMemo = new QPlainTextEdit(etikettGroupBox);
  etikettMemo->setObjectName(QStringLiteral("etikettMemo"));
  etikettMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Hint(etikettMemo,
       "skriv in text för etiketten här, klicka på bildytan nedan för att ladda bild,");
  platform::FontSpec font;
  config::ApplyFontRec(config::EtikettInst.skrivare.mellan, font);
  etikettMemo->setFont(platform::QtPrinter::ToQFont(font));
  etikettMemo->setMinimumSize(360, 140);

  pictureArea = new QLabel(etikettGroupBox);
  pictureArea->setObjectName(QStringLiteral("Image1"));
  pictureArea->setAlignment(Qt::AlignCenter);
  pictureArea->setFixedSize(360, 120);
  pictureArea->setFrameShape(QFrame::StyledPanel);
  pictureArea->setCursor(Qt::PointingHandCursor);
  Hint(pictureArea, "klicka för att välja bild för etikett");
  pictureArea->installEventFilter(this);

  auto* group = new QVBoxLayout(etikettGroupBox);
  group->addWidget(etikettMemo, 1);
  group->addWidget(pictureArea, 0, Qt::AlignHCenter);

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("BitBtn1"));
  okButton->setDefault(true);
  cancelButton = new QPushButton(QStringLiteral("Avbryt"), this);
  cancelButton->setObjectName(QStringLiteral("BitBtn2"));
  printbtn = new QPushButton(Tr("S&kriv"), this);
  printbtn->setObjectName(QStringLiteral("printbtn"));
  Hint(printbtn, "skriv ut valda etiketter");
  countEdit = new QSpinBox(this);
  countEdit->setObjectName(QStringLiteral("Edit1"));
  countEdit->setRange(0, 999);  // three characters
  countEdit->setValue(1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(printbtn);
  buttons->addWidget(countEdit);
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);

  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setSizeGripEnabled(false);

  auto* top = new QVBoxLayout(this);
  top->addWidget(etikettGroupBox, 1);
  top->addLayout(buttons);
  top->addWidget(statusBar);

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  connect(printbtn, &QPushButton::clicked, this, [this] { printbtnClick(); });
  connect(etikettMemo, &QPlainTextEdit::textChanged, this, [this] { LimitMemo(); });

  tmpEtikett = EtikettBuf;
  ShowPicture();
  adjustSize();
  shell::ScaleForm(*this);
  shell::FixSize(*this);
  etikettMemo->setPlainText(Shown(EtikettBuf.Etk));
}

std::string TEtikettDlg::MemoText() const {
  return CutStored(MemoStored(etikettMemo->toPlainText()), kMemoMax);
}

void TEtikettDlg::LimitMemo() {
  const std::string stored = MemoStored(etikettMemo->toPlainText());
  if (stored.size() <= kMemoMax) return;
  // Typing or pasting past 240 characters (a line break counts two) keeps
  // the first 240.
  const QSignalBlocker block(etikettMemo);
  etikettMemo->setPlainText(Shown(Win1252View(CutStored(stored, kMemoMax))));
  etikettMemo->moveCursor(QTextCursor::End);
}

void TEtikettDlg::ShowPicture() {
  const std::string_view etk = EtikettBuf.Etk.view();
  if (!IsPictureLabel(etk)) return;
  const std::string path = PicturePath(etk);
  const QString file = platform::FromWin(Win1252View(path));
  const QString refusal = Tr("kan ej ladda filen \"") + file + QLatin1Char('"');
  if (!QFileInfo::exists(file)) {
    shell::ErrBeep();
    statusBar->showMessage(refusal);
    return;
  }
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    statusBar->showMessage(refusal);
    return;
  }
  picture_ = QPixmap::fromImage(image);
  pictureArea->setPixmap(
      picture_.scaled(pictureArea->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TEtikettDlg::pictureAreaClick() {
  QString start;
  if (IsPictureLabel(EtikettBuf.Etk.view()))
    start = platform::FromWin(Win1252View(PicturePath(EtikettBuf.Etk.view())));
  const QString chosen = pictureChooser(this, start);
  if (!chosen.isEmpty()) {
    EtikettBuf.Etk = CutStored(
        "BITMAP" + platform::ToWin(QFileInfo(chosen).absoluteFilePath()).bytes(), kMemoMax);
    const QSignalBlocker block(etikettMemo);
    etikettMemo->setPlainText(Shown(EtikettBuf.Etk));
  }
  ShowPicture();
}

void TEtikettDlg::okButtonClick() {
  const std::string text = MemoText();
  // The key this label would be stored under, looked up before anything is
  // stored. While a label is changed its own key is out of the index, so an
  // unchanged key is no duplicate; a hit on its own record is none either.
  const std::string key = StoredKey(text);
  const std::int32_t found = EtikettOpen ? FindEtikett(key) : 0;
  if (found != 0 && found != rec_) {
    shell::ErrBeep();
    statusBar->showMessage(Tr(kDuplicateHead) + QLatin1Char('"') +
                           platform::FromWin(Win1252View(key)) + QLatin1Char('"') +
                           Tr(kDuplicateTail));
    return;
  }
  EtikettBuf.Etk = text;
  QDialog::accept();
}

void TEtikettDlg::cancelButtonClick() {
  EtikettBuf = tmpEtikett;
  QDialog::reject();
}

void TEtikettDlg::reject() {
  cancelButtonClick();
}

void TEtikettDlg::printbtnClick() {
  EtikettBuf.Etk = MemoText();
  const int n = countEdit->value();
  if (n <= 0) return;
  if (EtikettStart("etiketter", this)) {
    const std::string text = EtikettBuf.Etk.str();
    for (int i = 1; i <= n && !report::Aborted(); ++i) {
      report::ShowCount(i, n);
      EtikettPrint(DrawLabel, text, "", 0);
    }
  }
  EtikettStop();
  // Where the job went ("sparad som ..."), or why it did not go.
  if (Win1252String shown; shell::TakeStatusMsg(&shown))
    statusBar->showMessage(platform::FromWin(shown));
}

QString TEtikettDlg::StatusText() const {
  return statusBar->currentMessage();
}

bool TEtikettDlg::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (!tip.isEmpty()) statusBar->showMessage(tip);
    return true;
  }
  return QDialog::event(e);
}

bool TEtikettDlg::eventFilter(QObject* watched, QEvent* e) {
  if (watched == pictureArea && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    pictureAreaClick();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace labels
