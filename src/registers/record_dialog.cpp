/*
 * Builds the parts the record dialogs share. The status line's label holds the dialog's message,
 * and Qt's temporary status message carries the hint under the mouse. The constructor makes the
 * status line, AddButtonRow places it at the dialog's foot, and event() feeds it the hints.
 * Validation takes line breaks out first, then checks a pattern and a numeric range; ParseCount
 * builds on ParseInt32.
 */
#include "registers/record_dialog.h"

#include <QEvent>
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

namespace registers {

TRecordDialog::TRecordDialog(QWidget* owner) : QDialog(owner) {
  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setSizeGripEnabled(false);
  messageLabel = new QLabel(statusBar);
  messageLabel->setObjectName(QStringLiteral("StatusMessage1"));
  messageLabel->setTextFormat(Qt::PlainText);
  // The label is added as a normal widget, not a permanent one, so a temporary message from
  // showMessage hides it and clearMessage brings it back; that is how a hint covers the message.
  statusBar->addWidget(messageLabel, 1);
}

QString TRecordDialog::StatusText() const {
  const QString hint = statusBar->currentMessage();
  return hint.isEmpty() ? messageLabel->text() : hint;
}

QString TRecordDialog::StatusMessage() const {
  return messageLabel->text();
}

void TRecordDialog::ShowStatus(const QString& text) {
  messageLabel->setText(text);
  // Clearing the temporary message as well shows the new text at once, even while a hint covers
  // the line.
  statusBar->clearMessage();
}

void TRecordDialog::AddButtonRow(QVBoxLayout* top, QPushButton*& ok, const char* okName,
                                 QPushButton*& cancel, const char* cancelName) {
  ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QString::fromLatin1(okName));
  ok->setDefault(true);
  cancel = new QPushButton(QStringLiteral("Avbryt"), this);
  cancel->setObjectName(QString::fromLatin1(cancelName));
  // Enter on the focused "Avbryt" is Avbryt: an auto-default button becomes
  // the default while it has the focus, and OK is the default again as soon
  // as the focus is back in a field.
  cancel->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  top->addLayout(buttons);
  top->addWidget(statusBar);
}

bool TRecordDialog::event(QEvent* e) {
  // A dialog has no main window to take the hints, so it shows them itself,
  // over its message while the mouse is on a control; when the mouse leaves
  // (an empty hint) the message is back.
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (tip.isEmpty()) {
      statusBar->clearMessage();
    } else {
      statusBar->showMessage(tip);
    }
    return true;
  }
  return QDialog::event(e);
}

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

QLabel* EditLabel(const QLineEdit* edit) {
  // Only the parent's direct children are searched, which is where MakeLabeledEdit puts the label;
  // a null edit or one without a parent gives nullptr.
  if (edit == nullptr || edit->parentWidget() == nullptr) return nullptr;
  for (QLabel* l : edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (l->buddy() == edit) return l;
  }
  return nullptr;
}

void SetReadOnlyField(QLineEdit* edit) {
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::ClickFocus);
  QPalette p = edit->palette();
  const QColor tip = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
  // The same colour in all three groups keeps the background from changing when the window loses
  // focus or the field is disabled.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Base, tip);
  }
  edit->setPalette(p);
}

SingleLineValidator::SingleLineValidator(QObject* parent, const QString& pattern, int maxValue)
    : QValidator(parent),
      pattern_(QRegularExpression::anchoredPattern(pattern)),
      hasPattern_(!pattern.isEmpty()),
      maxValue_(maxValue) {}

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
  auto isBreak = [](QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  };
  QString out;
  out.reserve(input.size());
  int newPos = -1;
  // The loop copies the text, collapsing runs of breaks, and maps the cursor onto the copy. For
  // "ab\r\ncd" with the cursor at 4, the run 2..4 lies inside the text, so the copy is "ab cd" and
  // the cursor lands at 3, before "c".
  for (qsizetype i = 0; i < input.size();) {
    if (i == pos) newPos = static_cast<int>(out.size());
    if (!isBreak(input[i])) {
      out += input[i++];
      continue;
    }
    qsizetype j = i;
    while (j < input.size() && isBreak(input[j])) ++j;
    // A run at the start (i is 0) or at the end (j reaches the size) adds nothing, so only inner
    // runs become a blank.
    if (i > 0 && j < input.size()) out += QLatin1Char(' ');
    if (pos > i && pos <= j) newPos = static_cast<int>(out.size());
    i = j;
  }
  if (newPos < 0) newPos = static_cast<int>(out.size());
  input = out;
  pos = newPos;
  if (hasPattern_ && !pattern_.match(input).hasMatch()) return Invalid;
  // Only Invalid or Acceptable is answered, never Intermediate, so with kMaxCount as the limit a
  // keystroke making "32768" is refused outright. The empty text passes because it reads as no
  // number.
  if (maxValue_ >= 0 && !input.isEmpty()) {
    bool ok = false;
    const long long v = input.toLongLong(&ok);
    if (!ok || v < 0 || v > maxValue_) return Invalid;
  }
  return Acceptable;
}

void SetSingleLine(QLineEdit* edit) {
  edit->setValidator(new SingleLineValidator(edit));
}

void SetDigitsOnly(QLineEdit* edit) {
  edit->setValidator(new SingleLineValidator(edit, QStringLiteral("[0-9]*")));
}

void SetCountOnly(QLineEdit* edit) {
  edit->setValidator(new SingleLineValidator(edit, QStringLiteral("[0-9]*"), kMaxCount));
}

std::optional<std::int32_t> ParseCount(const QString& text) {
  const auto n = ParseInt32(text);
  // Reading through ParseInt32 lets blanks and a sign through: " +12 " gives 12 and "-0" gives 0,
  // while "-1" and "40000" give nothing.
  if (!n || *n < 0 || *n > kMaxCount) return std::nullopt;
  return n;
}

std::optional<std::int32_t> ParseInt32(const QString& text, bool* outOfRange) {
  if (outOfRange != nullptr) *outOfRange = false;
  // The whole-number form is checked first, so a failing toInt can only mean overflow:
  // "2147483648" sets outOfRange, while "12a" fails here and leaves it false.
  static const QRegularExpression kWhole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
  if (!kWhole.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  if (!ok) {
    if (outOfRange != nullptr) *outOfRange = true;
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<double> ParseReal(const QString& text) {
  static const QRegularExpression kReal(
      QStringLiteral("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
  if (!kReal.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // The form already excludes commas, "inf" and "nan"; this check refuses an exponent too large
  // for a double, such as "1e999".
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace registers
