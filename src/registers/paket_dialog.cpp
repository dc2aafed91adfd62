/*
 * Provides the shared pieces of the record dialogs and the carton dialog built from them. The
 * shared pieces are a dialog base with its own status line and OK/Avbryt row, labelled edit
 * fields, a read-only field look, a validator that folds line breaks into spaces, and number
 * parsers. TPaketDlgForm edits the shared PaketBuf in place. The constructor copies it to
 * tmpPaket, FormCreate fills the fields from it, and StoreCarton writes the fields back, refusing
 * dimensions whose product is zero or too large. OK stores and accepts; Avbryt, or any other
 * reject, puts the copy back. Leaving the name or a dimension field also stores, so the areas and
 * volume follow the typed sizes.
 */
#include "registers/paket_dialog.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "base/text.h"
#include "platform/qt_text.h"
#include "shell/scale.h"

namespace registers {

using packing::PaketBuf;

namespace {

QString Utf(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Record texts are Windows-1252 bytes; this turns them into a QString for the fields.
QString Win(std::string_view win1252) {
  return platform::FromWin(win1252);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared building blocks

TRecordDialog::TRecordDialog(QWidget* owner) : QDialog(owner) {
  // The status bar carries two texts: a permanent label for the dialog's own message, and a
  // temporary message used for hints.
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusMessage1 = new QLabel(StatusBar1);
  StatusMessage1->setObjectName(QStringLiteral("StatusMessage1"));
  StatusMessage1->setTextFormat(Qt::PlainText);
  StatusBar1->addWidget(StatusMessage1, 1);
}

// A hint being shown takes precedence; otherwise the dialog's own message is returned.
QString TRecordDialog::StatusText() const {
  const QString hint = StatusBar1->currentMessage();
  return hint.isEmpty() ? StatusMessage1->text() : hint;
}

QString TRecordDialog::StatusMessage() const {
  return StatusMessage1->text();
}

// Any hint is cleared so that the new message is visible at once instead of staying hidden behind
// it.
void TRecordDialog::ShowStatus(const QString& text) {
  StatusMessage1->setText(text);
  StatusBar1->clearMessage();
}

// OK is the default button, so Enter in a field means OK. The status bar is added after the button
// row, so it sits at the bottom of the dialog.
void TRecordDialog::AddButtonRow(QVBoxLayout* top, QPushButton*& ok, const char* ok_name,
                                 QPushButton*& cancel, const char* cancel_name) {
  ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::fromLatin1(ok_name));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Avbryt"), this);
  cancel->setObjectName(QString::fromLatin1(cancel_name));
  // Enter on the focused "Avbryt" is Avbryt: an auto-default button becomes
  // the default while it has the focus, and OK is the default again as soon
  // as the focus is back in a field.
  cancel->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  top->addWidget(StatusBar1);
}

bool TRecordDialog::event(QEvent* e) {
  // A dialog has no main window to take the hints, so it shows them itself,
  // over its message while the mouse is on a control; when the mouse leaves
  // (an empty hint) the message is back.
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (tip.isEmpty()) {
      StatusBar1->clearMessage();
    } else {
      StatusBar1->showMessage(tip);
    }
    // Returning true marks the hint as handled here.
    return true;
  }
  return QDialog::event(e);
}

// Puts the label above the edit in a box without margins. The label is named after the edit plus
// "Label" and has the edit as its buddy, which is how EditLabel finds it again. An empty hint sets
// neither a tooltip nor a status tip.
LabeledEdit MakeLabeledEdit(QWidget* parent, const QString& name, const QString& label,
                            const QString& hint) {
  auto* box = new QWidget(parent);
  auto* lay = new QVBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  auto* l = new QLabel(label, box);
  auto* e = new QLineEdit(box);
  e->setObjectName(name);
  l->setObjectName(name + QStringLiteral("Label"));
  l->setBuddy(e);
  if (!hint.isEmpty()) {
    e->setToolTip(hint);
    e->setStatusTip(hint);
  }
  lay->addWidget(l);
  lay->addWidget(e);
  return {box, e, l};
}

// Looks only at the direct children of the edit's parent. Gives null for a null edit, an edit
// without a parent, or when no label has the edit as its buddy.
QLabel* EditLabel(const QLineEdit* edit) {
  if (edit == nullptr || edit->parentWidget() == nullptr) return nullptr;
  for (QLabel* l : edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (l->buddy() == edit) return l;
  }
  return nullptr;
}

// With click focus only, Tab passes the field by. The base colour is set to the tooltip background
// in all three colour groups, so the field looks the same whether the window is active, inactive
// or disabled.
void SetReadOnlyField(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  QPalette p = edit->palette();
  const QColor tip = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Base, tip);
  }
  edit->setPalette(p);
}

// The pattern is anchored, so it must match the whole text. An empty pattern turns the pattern
// check off, and a negative max_value turns the range check off.
SingleLineValidator::SingleLineValidator(QObject* parent, const QString& pattern, int max_value)
    : QValidator(parent),
      pattern_(QRegularExpression::anchoredPattern(pattern)),
      has_pattern_(!pattern.isEmpty()),
      max_value_(max_value) {}

// Each run of break characters becomes one space, and runs at the start or end are dropped. The
// cursor moves with the text. Example: "ab\r\ncd\n" with the cursor at 4 (after "\r\n") becomes
// "ab cd" with the cursor at 3, just before "c". A cursor at the very end stays at the end.
QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
  auto is_break = [](QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  };
  QString out;
  out.reserve(input.size());
  int new_pos = -1;
  for (qsizetype i = 0; i < input.size();) {
    // The cursor's new place is taken before the character it stands in front of is copied.
    if (i == pos) new_pos = static_cast<int>(out.size());
    if (!is_break(input[i])) {
      out += input[i++];
      continue;
    }
    qsizetype j = i;
    while (j < input.size() && is_break(input[j])) ++j;
    if (i > 0 && j < input.size()) out += QLatin1Char(' ');
    // A cursor inside a run of breaks, or just after one, lands where the run's output ends.
    if (pos > i && pos <= j) new_pos = static_cast<int>(out.size());
    i = j;
  }
  if (new_pos < 0) new_pos = static_cast<int>(out.size());
  input = out;
  pos = new_pos;
  if (has_pattern_ && !pattern_.match(input).hasMatch()) return Invalid;
  // An empty text passes the range check, so a field can be cleared.
  if (max_value_ >= 0 && !input.isEmpty()) {
    bool ok = false;
    const long long v = input.toLongLong(&ok);
    if (!ok || v < 0 || v > max_value_) return Invalid;
  }
  return Acceptable;
}

void SetSingleLine(QLineEdit* edit) {
  // The validator is parented to the edit, so it goes away with the edit.
  edit->setValidator(new SingleLineValidator(edit));
}

void SetDigitsOnly(QLineEdit* edit) {
  edit->setValidator(new SingleLineValidator(edit, QStringLiteral("[0-9]*")));
}

void SetCountOnly(QLineEdit* edit) {
  edit->setValidator(new SingleLineValidator(edit, QStringLiteral("[0-9]*"), kMaxCount));
}

// ParseInt32 lets a sign and surrounding blanks through; anything below zero or above kMaxCount is
// refused here.
std::optional<std::int32_t> ParseCount(const QString& text) {
  const auto n = ParseInt32(text);
  if (!n || *n < 0 || *n > kMaxCount) return std::nullopt;
  return n;
}

// The pattern check comes first, so "" or "12a" give nothing with out_of_range left false. A text
// that matches the pattern but fails toInt can only be beyond 32 bits, for example "99999999999",
// and that sets out_of_range.
std::optional<std::int32_t> ParseInt32(const QString& text, bool* out_of_range) {
  if (out_of_range != nullptr) *out_of_range = false;
  static const QRegularExpression kWhole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
  if (!kWhole.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  if (!ok) {
    if (out_of_range != nullptr) *out_of_range = true;
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

// Accepts forms such as "1.", ".5" and "2e3", but not "e3" or a decimal comma. An overflow such as
// "1e999" is refused by the ok flag or by the finiteness check.
std::optional<double> ParseReal(const QString& text) {
  static const QRegularExpression kReal(
      QStringLiteral("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
  if (!kReal.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// ---------------------------------------------------------------------------
// The carton dialog

TPaketDlgForm::TPaketDlgForm(QWidget* owner, bool add)
    : TRecordDialog(owner), adding(add), tmpPaket(PaketBuf) {
  // tmpPaket keeps PaketBuf as it was when the dialog opened; Avbryt puts it back, undoing any
  // stores made on focus-out.
  setObjectName(QStringLiteral("TPaketDlgForm"));
  setWindowTitle(QStringLiteral("kartong"));
  // Fixed dialog border, no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  top->addLayout(grid);

  auto lnr = MakeLabeledEdit(this, QStringLiteral("edlnr"), Utf("löpnummer"), Utf("löpnummer"));
  edlnr = lnr.edit;
  SetReadOnlyField(edlnr);
  SetDigitsOnly(edlnr);
  edlnr->setMaxLength(4);

  auto name = MakeLabeledEdit(this, QStringLiteral("edName"), Utf("paketnamn"), Utf("paketnamn"));
  edName = name.edit;
  edName->setMaxLength(30);
  SetSingleLine(edName);

  auto len = MakeLabeledEdit(this, QStringLiteral("edLength"), Utf("längd cm"),
                             Utf("paketets längd i cm"));
  edLength = len.edit;
  auto wid =
      MakeLabeledEdit(this, QStringLiteral("edwidth"), Utf("bredd cm"), Utf("paketets bredd i cm"));
  edwidth = wid.edit;
  auto hei =
      MakeLabeledEdit(this, QStringLiteral("edheight"), Utf("höjd cm"), Utf("paketets höjd i cm"));
  edheight = hei.edit;
  // The dimensions start at "1"; when an existing carton is edited, ShowCarton replaces them.
  for (QLineEdit* e : {edLength, edwidth, edheight}) {
    SetDigitsOnly(e);
    e->setText(QStringLiteral("1"));
  }

  grid->addWidget(lnr.box, 0, 0);
  grid->addWidget(name.box, 0, 1, 1, 2);
  grid->addWidget(len.box, 1, 0);
  grid->addWidget(wid.box, 1, 1);
  grid->addWidget(hei.box, 1, 2);

  gbAnmavg = new QGroupBox(Utf("paketuppgifter"), this);
  gbAnmavg->setObjectName(QStringLiteral("gbAnmavg"));
  auto* gbl = new QGridLayout(gbAnmavg);
  // The areas and the volume are derived by DeriveBox and only shown, never typed.
  auto a1 = MakeLabeledEdit(gbAnmavg, QStringLiteral("edArea1"), Utf("area1 cm²"), Utf("l x b"));
  auto a2 = MakeLabeledEdit(gbAnmavg, QStringLiteral("edArea2"), Utf("area2 cm²"), Utf("l x h"));
  auto a3 = MakeLabeledEdit(gbAnmavg, QStringLiteral("edArea3"), Utf("area3 cm²"), Utf("b x h"));
  auto vol = MakeLabeledEdit(gbAnmavg, QStringLiteral("edVol"), Utf("volym L"), Utf("volym"));
  edArea1 = a1.edit;
  edArea2 = a2.edit;
  edArea3 = a3.edit;
  edVol = vol.edit;
  for (QLineEdit* e : {edArea1, edArea2, edArea3, edVol}) SetReadOnlyField(e);
  SetDigitsOnly(edArea3);
  gbl->addWidget(a1.box, 0, 0);
  gbl->addWidget(a2.box, 0, 1);
  gbl->addWidget(a3.box, 1, 0);
  gbl->addWidget(vol.box, 1, 1);
  top->addWidget(gbAnmavg);

  AddButtonRow(top, okButton, "okButton", cancelButton, "cancelButton");

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  // "On exit" of the name and dimension fields: the focus leaving them.
  for (QLineEdit* e : {edName, edLength, edwidth, edheight}) e->installEventFilter(this);

  FormCreate();
}

// The size is measured after the texts are filled in, then scaled and fixed, so the fixed size
// fits the filled fields.
void TPaketDlgForm::FormCreate() {
  edlnr->setText(Win(PaketBuf.Lnr.view()));
  edName->setText(Win(PaketBuf.pnamn.view()));
  ShowCarton();
  adjustSize();
  shell::ScaleForm(*this);
  shell::FixSize(*this);
}

void TPaketDlgForm::ShowCarton() {
  // When adding, the buffer's box is not shown: the dimensions stay "1" and the derived fields
  // stay empty.
  if (adding) return;
  const packing::BoxRec& b = PaketBuf.box;
  edLength->setText(Win(shell::IntZero(b.len, 0)));
  edwidth->setText(Win(shell::IntZero(b.width, 0)));
  edheight->setText(Win(shell::IntZero(b.height, 0)));
  edArea1->setText(Win(shell::RealZero0(b.area[0], 0)));
  edArea2->setText(Win(shell::RealZero0(b.area[1], 0)));
  edArea3->setText(Win(shell::RealZero0(b.area[2], 0)));
  edVol->setText(Win(shell::RealZero2(b.volume, 0)));
}

// A field whose text is not a whole number, such as an empty one, counts as 1. The zero test
// multiplies in 64 bits, so for example 30, 0, 10 is refused with kZeroText. DeriveBox runs on a
// trial copy, so a refusal leaves PaketBuf's box untouched; a refusal shows a message, beeps and
// returns false.
bool TPaketDlgForm::ReadDimensions(std::int32_t& l, std::int32_t& w, std::int32_t& h) {
  l = 1;
  w = 1;
  h = 1;
  bool too_large = false;
  auto read = [&too_large](const QLineEdit* e, std::int32_t& v) {
    bool out = false;
    if (auto n = ParseInt32(e->text(), &out)) v = *n;
    too_large = too_large || out;
  };
  read(edLength, l);
  read(edwidth, w);
  read(edheight, h);
  const char* refusal = nullptr;
  if (std::int64_t{l} * w * h == 0) {
    refusal = kZeroText;
  } else {
    // The products are stored as 32-bit whole numbers first: a dimension text
    // beyond 32 bits, or a product beyond them, cannot be stored.
    packing::BoxRec trial{};
    trial.len = l;
    trial.width = w;
    trial.height = h;
    if (too_large || !packing::DeriveBox(trial)) refusal = kTooLargeText;
  }
  if (refusal != nullptr) {
    ShowStatus(Utf(refusal));
    shell::ErrBeep();
    return false;
  }
  return true;
}

bool TPaketDlgForm::StoreCarton() {
  // The number and name are stored before the dimensions are read, so they are kept even when the
  // dimensions are refused.
  PaketBuf.Lnr = platform::ToWin(edlnr->text());
  PaketBuf.pnamn = platform::ToWin(edName->text());
  std::int32_t l = 1, w = 1, h = 1;
  if (!ReadDimensions(l, w, h)) return false;
  packing::BoxRec& b = PaketBuf.box;
  b.len = l;
  b.height = h;
  b.width = w;
  packing::DeriveBox(b);  // ReadDimensions made sure the products fit
  edArea1->setText(Win(shell::RealZero0(b.area[0], 0)));
  edArea2->setText(Win(shell::RealZero0(b.area[1], 0)));
  edArea3->setText(Win(shell::RealZero2(b.area[2], 0)));
  edVol->setText(Win(shell::RealZero2(b.volume, 0)));
  return true;
}

// The dialog stays open when StoreCarton refuses. closed_ is set before accepting, so the focus
// leaving a field as the dialog closes does not store again.
void TPaketDlgForm::okButtonClick() {
  if (!StoreCarton()) return;
  closed_ = true;
  QDialog::accept();
}

void TPaketDlgForm::cancelButtonClick() {
  PaketBuf = tmpPaket;
  closed_ = true;
  QDialog::reject();
}

// Escape and every other reject go through Avbryt, so the copy in tmpPaket is always restored.
void TPaketDlgForm::reject() {
  cancelButtonClick();
}

// Installed on the name and dimension fields only; the event is always passed on after any store.
bool TPaketDlgForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && !closed_) {
    // Only a move of the focus inside the dialog is an exit from the field;
    // the window losing the focus (another window, the dialog closing) is not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) StoreCarton();
  }
  return TRecordDialog::eventFilter(watched, e);
}

}  // namespace registers
