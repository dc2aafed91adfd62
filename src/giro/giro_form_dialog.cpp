#include "giro/giro_form_dialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "giro/giro_print.h"
#include "platform/printing/qt_printer.h"
#include "platform/qt_text.h"
#include "shell/scale.h"

namespace giro {

namespace {

constexpr std::size_t kMessageTyped = 1201;
constexpr std::size_t kAddressTyped = 321;
constexpr int kFieldMax = 30;
constexpr int kLitteraMax = 2;
// Screen pixels per tenth of a millimetre of the form picture.
constexpr double kScale = 0.42;
// Comb boxes drawn left of a comb field's first box (its characters).
constexpr int kCombBoxes = 9;

QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

void Hint(QWidget* w, const char* text) {
  w->setToolTip(Tr(text));
  w->setStatusTip(Tr(text));
}

std::string Stored(const QString& memo) {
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

QString Shown(std::string_view text) {
  QString t = platform::FromWin(Win1252View(text));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Keeps a memo to `max` stored characters, typed or pasted.
void LimitMemo(QPlainTextEdit* memo, std::size_t max) {
  const std::string stored = Stored(memo->toPlainText());
  if (stored.size() <= max) return;
  const QSignalBlocker block(memo);
  memo->setPlainText(Shown(CutStored(stored, max)));
  memo->moveCursor(QTextCursor::End);
}

QFont FontOf(const config::TFontRec& r) {
  platform::FontSpec font;
  config::ApplyFontRec(r, font);
  return platform::QtPrinter::ToQFont(font);
}

// The rectangle on the picture of a box of the form.
QRect Scaled(int dx, int dy, int w, int h) {
  return QRect(static_cast<int>(dx * kScale), static_cast<int>(dy * kScale),
               std::max(1, static_cast<int>(w * kScale)),
               std::max(1, static_cast<int>(h * kScale)));
}

// The part of the picture a field's control covers: a text box's box, or a
// comb's boxes from its first (rightmost) box leftwards.
QRect FieldRect(const GiroField& f) {
  if (f.kind == GiroFieldKind::kTextBox) return Scaled(f.box.dx, f.box.dy, f.box.w, f.box.h);
  const int span = static_cast<int>(f.pitch * (kCombBoxes - 1));
  return Scaled(f.box.dx - span, f.box.dy, f.box.w + span, f.box.h);
}

// The extent of the form of `kind` in tenths of a millimetre: the label
// setting's cell, widened to every field box.
QSize FormExtent(Tgirotyp kind) {
  const config::TEtikettInstRec& s = config::EtikettInst;
  int w = std::max<int>(s.etikettbredd, 1850);
  int h = std::max<int>(s.etiketthojd, 1018);
  for (const GiroField& f : GiroFormFields(kind)) {
    w = std::max(w, f.box.dx + f.box.w);
    h = std::max(h, f.box.dy + f.box.h);
  }
  return {w, h};
}

// The picture of the pre-printed form under the dialog's controls.
class FormPicture : public QWidget {
 public:
  FormPicture(QWidget* parent, Tgirotyp kind) : QWidget(parent), kind_(kind) {
    setObjectName(QStringLiteral("formPicture"));
    const QSize e = FormExtent(kind);
    setFixedSize(Scaled(0, 0, e.width(), e.height()).size() + QSize(1, 1));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    PaintGiroForm(p, kind_, kScale);
  }

 private:
  Tgirotyp kind_;
};

}  // namespace

void PaintGiroForm(QPainter& p, Tgirotyp kind, double scale) {
  auto scaled = [scale](double dx, int dy, int w, int h) {
    return QRectF(dx * scale, dy * scale, w * scale, h * scale);
  };
  const QSize e = FormExtent(kind);
  p.fillRect(scaled(0, 0, e.width(), e.height()), QColor(0xFD, 0xF6, 0xE3));
  p.setPen(QPen(Qt::darkGray, 0));
  const config::TEtikettInstRec& s = config::EtikettInst;
  p.drawRect(scaled(0, 0, std::max<int>(s.etikettbredd, 1), std::max<int>(s.etiketthojd, 1)));
  p.setPen(QPen(QColor(0xB0, 0x60, 0x30), 0));
  for (const GiroField& f : GiroFormFields(kind)) {
    if (f.kind == GiroFieldKind::kTextBox) {
      p.drawRect(scaled(f.box.dx, f.box.dy, f.box.w, f.box.h));
      continue;
    }
    for (int i = 0; i < kCombBoxes; ++i)
      p.drawRect(scaled(f.box.dx - f.pitch * i, f.box.dy, f.box.w, f.box.h));
  }
}

QPixmap GiroFormPixmap(Tgirotyp kind, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::white);
  const QSize e = FormExtent(kind);
  QPainter p(&pixmap);
  PaintGiroForm(p, kind,
                std::min(static_cast<double>(size.width()) / e.width(),
                         static_cast<double>(size.height()) / e.height()));
  return pixmap;
}

TGiroFormDlg::TGiroFormDlg(QWidget* owner, Tgirotyp kind, const GiroDialogTexts& t,
                           std::int32_t rec)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      girokd(kind),
      rec_(rec) {
  setObjectName(Tr(t.object_name));
  setWindowTitle(Tr(t.caption));
  if (t.hint != nullptr) Hint(this, t.hint);

  formPicture = new FormPicture(this, kind);
  const QFont big = FontOf(config::EtikettInst.skrivare.stor);
  const QFont middle = FontOf(config::EtikettInst.skrivare.mellan);

  auto memo = [&](const char* name, Qt::Alignment align) {
    auto* m = new QPlainTextEdit(formPicture);
    m->setObjectName(Tr(name));
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFont(middle);
    QTextOption option = m->document()->defaultTextOption();
    option.setAlignment(align);
    m->document()->setDefaultTextOption(option);
    return m;
  };
  messageMemo = memo(t.message, Qt::AlignLeft);
  addressMemo = memo(t.address, Qt::AlignHCenter);
  auto edit = [&](const char* name, int max, bool isBig) {
    auto* e = new QLineEdit(formPicture);
    e->setObjectName(Tr(name));
    e->setMaxLength(max);
    e->setFont(isBig ? big : middle);
    return e;
  };
  giroEdit = edit(t.giro, kFieldMax, t.giro_big);
  payeeEdit = edit(t.payee, kFieldMax, true);
  litteraEdit = edit(t.littera, kLitteraMax, true);
  Hint(litteraEdit,
       "ange ev. littera för att skilja på flera blanketter med samma betalningsmottagare");
  accountEdit = edit(t.account, kFieldMax, false);
  if (t.reference != nullptr) referenceEdit = edit(t.reference, kFieldMax, true);
  amountSpin = new QSpinBox(formPicture);
  amountSpin->setObjectName(Tr(t.amount));
  amountSpin->setRange(0, t.amount_max);
  amountSpin->setSingleStep(5);
  amountSpin->setFont(big);
  Hint(amountSpin, "ange eventuell summa att betala i hela kronor");

  // Each control on its field's box; the payee's box holds the littera at
  // its right end.
  for (const GiroField& f : GiroFormFields(kind)) {
    QRect r = FieldRect(f);
    QWidget* w = nullptr;
    switch (f.value) {
      case GiroFieldValue::kGtxt:
        w = messageMemo;
        break;
      case GiroFieldValue::kGadrtxt:
        w = addressMemo;
        break;
      case GiroFieldValue::kTillG:
        w = giroEdit;
        break;
      case GiroFieldValue::kMottagare: {
        const int lw = std::max(36, r.width() / 6);
        litteraEdit->setGeometry(r.right() - lw + 1, r.top(), lw, r.height());
        r.setWidth(r.width() - lw - 2);
        w = payeeEdit;
        break;
      }
      case GiroFieldValue::kEgetKonto:
        w = accountEdit;
        break;
      case GiroFieldValue::kReferens:
        w = referenceEdit;
        break;
      case GiroFieldValue::kAmount:
        w = amountSpin;
        break;
    }
    if (w != nullptr) w->setGeometry(r);
  }

  auto* copies = new QGroupBox(QStringLiteral("kopior"), this);
  copies->setObjectName(QStringLiteral("GroupBox1"));
  copiesSpin = new QSpinBox(copies);
  copiesSpin->setObjectName(QStringLiteral("SpinEdit1"));
  copiesSpin->setRange(1, 99);
  copiesSpin->setValue(1);
  (new QHBoxLayout(copies))->addWidget(copiesSpin);

  okButton = new QPushButton(QStringLiteral("ok"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  Hint(okButton, "spara aktuell blankett i  registret och återvänd");
  cancelButton = new QPushButton(QStringLiteral("avbryt"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  printButton = new QPushButton(QStringLiteral("utskrift"), this);
  printButton->setObjectName(QStringLiteral("printButton"));
  Hint(printButton, "utskrift av akutell postgiroblankett till vald skrivare enligt antal kopior");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(copies);
  buttons->addWidget(printButton);
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);

  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setSizeGripEnabled(false);

  auto* top = new QVBoxLayout(this);
  top->addWidget(formPicture);
  top->addLayout(buttons);
  top->addWidget(statusBar);

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });
  connect(messageMemo, &QPlainTextEdit::textChanged, this,
          [this] { LimitMemo(messageMemo, kMessageTyped); });
  connect(addressMemo, &QPlainTextEdit::textChanged, this,
          [this] { LimitMemo(addressMemo, kAddressTyped); });

  tmpGiro = GiroBuf;
  LoadFields();
  adjustSize();
  shell::ScaleForm(*this);
  shell::FixSize(*this);
}

void TGiroFormDlg::LoadFields() {
  messageMemo->setPlainText(Shown(FieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt)));
  addressMemo->setPlainText(Shown(FieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt)));
  giroEdit->setText(platform::FromWin(GiroBuf.TillG));
  payeeEdit->setText(platform::FromWin(GiroBuf.Mottagare));
  litteraEdit->setText(platform::FromWin(GiroBuf.Lnr));
  accountEdit->setText(platform::FromWin(GiroBuf.EgetKonto));
  if (referenceEdit != nullptr) referenceEdit->setText(platform::FromWin(GiroBuf.Referens));
  // The amount as a whole number; anything else (or nothing) is 0.
  const std::string_view a = GiroBuf.AttBetala.view();
  int amount = 0;
  const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), amount);
  if (ec != std::errc() || end != a.data() + a.size()) amount = 0;
  amountSpin->setValue(amount);
}

std::string TGiroFormDlg::MessageText() const {
  return CutStored(Stored(messageMemo->toPlainText()), kGtxtSize - 1);
}

std::string TGiroFormDlg::AddressText() const {
  return CutStored(Stored(addressMemo->toPlainText()), kGadrtxtSize - 1);
}

void TGiroFormDlg::StoreFields() {
  SetFieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt, MessageText());
  SetFieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt, AddressText());
  GiroBuf.TillG = platform::ToWin(giroEdit->text());
  GiroBuf.Mottagare = platform::ToWin(payeeEdit->text());
  GiroBuf.EgetKonto = platform::ToWin(accountEdit->text());
  if (referenceEdit != nullptr) GiroBuf.Referens = platform::ToWin(referenceEdit->text());
  GiroBuf.Lnr = platform::ToWin(litteraEdit->text());
  GiroBuf.AttBetala = std::to_string(amountSpin->value());
}

void TGiroFormDlg::Refuse(const QString& text) {
  shell::ErrBeep();
  statusBar->showMessage(text);
  QApplication::beep();
}

void TGiroFormDlg::okButtonClick() {
  const std::string payee = platform::ToWin(payeeEdit->text()).substr(0, kFieldMax).bytes();
  const std::string littera = platform::ToWin(litteraEdit->text()).substr(0, kLitteraMax).bytes();
  // The key as it will be stored (an empty payee becomes "XXX"): while a
  // form is changed its own key is out of the index, so an unchanged key is
  // no duplicate; a hit on its own record is none either.
  const std::string key = StoredGiroKey(payee, littera);
  const std::int32_t found = GiroOpen ? FindGiro(key) : 0;
  if (found != 0 && found != rec_) {
    Refuse(Tr(kDuplicateHead) + QLatin1Char('"') + platform::FromWin(Win1252View(key)) +
           QLatin1Char('"') + Tr(kDuplicateTail));
    return;
  }
  if (!shell::Mod10Ok(platform::ToWin(giroEdit->text()).bytes()) ||
      !shell::Mod10Ok(platform::ToWin(accountEdit->text()).bytes())) {
    Refuse(Tr(kBadGiro));
    return;
  }
  StoreFields();
  QDialog::accept();
}

void TGiroFormDlg::cancelButtonClick() {
  GiroBuf = tmpGiro;
  QDialog::reject();
}

void TGiroFormDlg::reject() {
  cancelButtonClick();
}

void TGiroFormDlg::printButtonClick() {
  StoreFields();
  PrintGiroCopies(girokd, copiesSpin->value(), this);
  // Where the job went ("sparad som ..."), or why it did not go.
  if (Win1252String shown; shell::TakeStatusMsg(&shown))
    statusBar->showMessage(platform::FromWin(shown));
}

QString TGiroFormDlg::StatusText() const {
  return statusBar->currentMessage();
}

bool TGiroFormDlg::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (!tip.isEmpty()) statusBar->showMessage(tip);
    return true;
  }
  return QDialog::event(e);
}

}  // namespace giro
