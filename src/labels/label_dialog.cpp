#include "labels/label_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

#include "base/codepage.h"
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

// The first character of `text` that Windows-1252 lacks, or an empty text.
QString FirstUnstorable(const QString& text) {
  for (char32_t c : text.toUcs4()) {
    if (c != 0 && platform::UnicodeToWin1252(c, '\0') == '\0') return QString::fromUcs4(&c, 1);
  }
  return {};
}

// The label memo: an input that would leave a text the record cannot hold is
// refused before it reaches the text, so nothing the clerk wrote is lost.
// Keys, input methods and pastes (the keyboard's, the menu's, the middle
// button's, a drop) are the ways text comes in.
class LabelMemo : public QPlainTextEdit {
 public:
  // `refusal`(text after, text inserted): why the input is refused, or empty.
  using Refusal = std::function<QString(const QString&, const QString&)>;
  LabelMemo(QWidget* parent, Refusal refusal, std::function<void(const QString&)> refuse)
      : QPlainTextEdit(parent), refusal_(std::move(refusal)), refuse_(std::move(refuse)) {}

  // The memo's size as designed; it may give up height down to its minimum
  // where a long message in the status line needs the room.
  QSize sizeHint() const override { return {shell::Scaled(360), shell::Scaled(140)}; }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!Admit(Typed(*e))) {
      e->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (!Admit(e->commitString())) {
      e->accept();
      return;
    }
    QPlainTextEdit::inputMethodEvent(e);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (source != nullptr && source->hasText() && !Admit(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
  }

 private:
  // What a key types: a line break for Return or Enter (with any modifier),
  // else its printable text; nothing for keys that edit or move.
  static QString Typed(const QKeyEvent& e) {
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return QStringLiteral("\n");
    const QString t = e.text();
    for (QChar c : t)
      if (!c.isPrint() && c != QLatin1Char('\t')) return {};
    return t;
  }
  // Whether `inserted`, put in place of the selection, leaves a text the
  // record holds.
  bool Admit(const QString& inserted) {
    if (inserted.isEmpty()) return true;
    const QTextCursor c = textCursor();
    QString after = toPlainText();
    after.replace(c.selectionStart(), c.selectionEnd() - c.selectionStart(), inserted);
    const QString why = refusal_(after, inserted);
    if (why.isEmpty()) return true;
    refuse_(why);
    return false;
  }

  Refusal refusal_;
  std::function<void(const QString&)> refuse_;
};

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
  etikettMemo = new LabelMemo(etikettGroupBox, &TEtikettDlg::MemoRefusal,
                              [this](const QString& why) { Refuse(why); });
  etikettMemo->setObjectName(QStringLiteral("etikettMemo"));
  etikettMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Hint(etikettMemo,
       "skriv in text för etiketten här, klicka på bildytan nedan för att ladda bild,");
  platform::FontSpec font;
  config::ApplyFontRec(config::EtikettInst.skrivare.mellan, font);
  etikettMemo->setFont(platform::QtPrinter::ToQFont(font));
  // Design sizes in pixels at FormScale 100; the fonts follow FormScale too.
  etikettMemo->setMinimumSize(shell::Scaled(360), shell::Scaled(60));

  pictureArea = new QLabel(etikettGroupBox);
  pictureArea->setObjectName(QStringLiteral("Image1"));
  pictureArea->setAlignment(Qt::AlignCenter);
  pictureArea->setFixedSize(shell::Scaled(360), shell::Scaled(120));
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

  statusLine = new QLabel(this);
  statusLine->setObjectName(QStringLiteral("StatusBar1"));
  statusLine->setTextFormat(Qt::PlainText);
  statusLine->setWordWrap(true);
  statusLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  statusLine->setFrameShape(QFrame::Panel);
  statusLine->setFrameShadow(QFrame::Sunken);
  // The dialog's width comes from its other controls; a long message takes
  // more lines, never a wider dialog.
  statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);

  auto* top = new QVBoxLayout(this);
  top->addWidget(etikettGroupBox, 1);
  top->addLayout(buttons);
  top->addWidget(statusLine);

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  connect(printbtn, &QPushButton::clicked, this, [this] { printbtnClick(); });

  tmpEtikett = EtikettBuf;
  ShowPicture();
  shell::ScaleForm(*this);
  // Two lines of the status line's font, so that a hint or a refusal of
  // two lines does not make the dialog jump; longer ones add lines.
  const QFontMetrics metrics(statusLine->font());
  statusLineHeight_ = 2 * metrics.lineSpacing() + 2 * statusLine->frameWidth() + metrics.descent();
  statusLine->setMinimumHeight(statusLineHeight_);
  // Sized by its layout, not frozen at one size: a message of more lines
  // makes the dialog taller.
  shell::FixSize(*this);
  etikettMemo->setPlainText(Shown(EtikettBuf.Etk));
}

std::string TEtikettDlg::MemoText() const {
  return CutStored(MemoStored(etikettMemo->toPlainText()), kMemoMax);
}

QString TEtikettDlg::MemoRefusal(const QString& after, const QString& inserted) {
  if (const QString c = FirstUnstorable(inserted); !c.isEmpty())
    return Tr(kNotStorableHead) + QLatin1Char('"') + c + QLatin1Char('"') + Tr(kNotStorableTail);
  if (MemoStored(after).size() > kMemoMax) return Tr(kTooLong);
  return {};
}

void TEtikettDlg::ShowPicture() {
  const std::string_view etk = EtikettBuf.Etk.view();
  if (!IsPictureLabel(etk)) return;
  const std::string path = PicturePath(etk);
  const QString file = platform::FromWin(Win1252View(path));
  const QString refusal = Tr("kan ej ladda filen \"") + file + QLatin1Char('"');
  if (!QFileInfo::exists(file)) {
    Refuse(refusal);
    return;
  }
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    ShowStatus(refusal);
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
    const QFileInfo file(chosen);
    const QString full = file.absoluteFilePath();
    const std::string path = platform::ToWin(full).bytes();
    // The memo's first line names the label, unless there is none or it is
    // the picture line of a label of earlier versions: then the file's name.
    std::string name(FirstLine(MemoStored(etikettMemo->toPlainText())));
    if (name.empty() || shell::SweUpperStr(name).find("BITMAP") != std::string::npos)
      name = platform::ToWin(file.fileName()).bytes();
    const std::string text = PictureLabelText(name, path);
    // A path the record cannot hold whole would name another file, or none.
    if (platform::FromWin(Win1252View(path)) != full || text.empty()) {
      Refuse(Tr(kPathRefused) + QLatin1Char('"') + full + QLatin1Char('"'));
      return;
    }
    EtikettBuf.Etk = text;
    etikettMemo->setPlainText(Shown(EtikettBuf.Etk));
  }
  ShowPicture();
}

void TEtikettDlg::okButtonClick() {
  // A text set other than by typing (none should be) is refused here too.
  if (const QString why = MemoRefusal(QString(), etikettMemo->toPlainText()); !why.isEmpty()) {
    Refuse(why);
    return;
  }
  const std::string text = MemoText();
  // The key this label would be stored under, looked up before anything is
  // stored. While a label is changed its own key is out of the index, so an
  // unchanged key is no duplicate; a hit on its own record is none either.
  const std::string key = StoredKey(text);
  const std::int32_t found = EtikettOpen ? FindEtikett(key) : 0;
  if (found != 0 && found != rec_) {
    Refuse(Tr(kDuplicateHead) + QLatin1Char('"') + platform::FromWin(Win1252View(key)) +
           QLatin1Char('"') + Tr(kDuplicateTail));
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
  if (const QString why = MemoRefusal(QString(), etikettMemo->toPlainText()); !why.isEmpty()) {
    Refuse(why);
    return;
  }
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
  if (Win1252String shown; shell::TakeStatusMsg(&shown)) ShowStatus(platform::FromWin(shown));
}

QString TEtikettDlg::StatusText() const {
  return status_;
}

void TEtikettDlg::ShowStatus(const QString& text) {
  status_ = text;
  // A path has no blanks to wrap at: it may wrap after each of its slashes
  // (a zero-width space there, shown as nothing).
  QString shown = text;
  shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  statusLine->setText(shown);
  // On the shown dialog the status line takes the lines the message needs:
  // the dialog grows by them (its layout keeps it at its size hint), or
  // where the window manager keeps its size the memo gives up the room.
  if (isVisible()) {
    statusLine->setMinimumHeight(
        std::max(statusLineHeight_, statusLine->heightForWidth(statusLine->width())));
  }
}

void TEtikettDlg::Refuse(const QString& text) {
  shell::ErrBeep();
  ShowStatus(text);
}

bool TEtikettDlg::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (!tip.isEmpty()) ShowStatus(tip);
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
