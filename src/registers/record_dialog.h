// TRecordDialog: the base of the packing program's record dialogs, with its
// one-panel status line; and the small building blocks those dialogs share
// (labelled edits, read-only look, one-line and number fields, number reading).
#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <QString>
#include <QValidator>
#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QVBoxLayout;

namespace registers {

// A dialog of the packing program with a one-panel status line. The line
// holds the dialog's message (a refusal, a search's outcome, the totals)
// until the next message replaces it; the hint (status tip) of the control
// under the mouse is shown over it while the mouse is there, and the message
// is back when the mouse leaves.
class TRecordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRecordDialog(QWidget* owner);

  QStatusBar* statusBar = nullptr;
  QLabel* messageLabel = nullptr;  // the message, inside statusBar

  // The text the status line shows now: the hint under the mouse, if any,
  // otherwise the message.
  QString StatusText() const;
  // The message, whether or not a hint covers it now.
  QString StatusMessage() const;
  void ShowStatus(const QString& text);

 protected:
  bool event(QEvent* e) override;
  // The dialog's foot: the OK button (the default) and "Avbryt" at the right,
  // then the status line, added to `top`. The buttons get the given names.
  void AddButtonRow(QVBoxLayout* top, QPushButton*& ok, const char* okName, QPushButton*& cancel,
                    const char* cancelName);
};

// A line edit with a label above it (the label is the edit's buddy), added to
// `parent`'s layout by the caller through the returned pair's container.
struct LabeledEdit {
  QWidget* box;
  QLineEdit* edit;
  QLabel* label;
};
LabeledEdit MakeLabeledEdit(QWidget* parent, const QString& name, const QString& label,
                            const QString& hint);
// The label of a labelled edit made by MakeLabeledEdit (nullptr for another edit).
QLabel* EditLabel(const QLineEdit* edit);
// Read-only, reachable by mouse but not by Tab, on the tool-tip background.
void SetReadOnlyField(QLineEdit* edit);
// What a one-line field takes. Line breaks and tabs in typed or pasted text
// are taken out first: a run of them inside the text becomes one blank, at
// either end it is dropped (a pasted three-line name becomes one line). The
// rest must then match `pattern`, when one is given, and as a number lie in
// 0..`maxValue`, when that is not negative (an empty text is taken: it
// reads as no number).
class SingleLineValidator : public QValidator {
  Q_OBJECT

 public:
  explicit SingleLineValidator(QObject* parent, const QString& pattern = {}, int maxValue = -1);
  State validate(QString& input, int& pos) const override;

 private:
  QRegularExpression pattern_;
  bool hasPattern_ = false;
  int maxValue_ = -1;
};

// A free-text one-line field: line breaks and tabs are taken out.
void SetSingleLine(QLineEdit* edit);
// Accepts only the digits 0..9 (line breaks and tabs taken out).
void SetDigitsOnly(QLineEdit* edit);
// The largest count a shipment's list holds for one carton.
constexpr int kMaxCount = 32767;
// A count: digits only, 0..kMaxCount.
void SetCountOnly(QLineEdit* edit);
// A count text as the grid and the search read it: a whole number in
// 0..kMaxCount, otherwise nothing.
std::optional<std::int32_t> ParseCount(const QString& text);

// Reading a field's text as a whole number: blanks around it are ignored,
// a sign is allowed. `outOfRange` is set when the text is a well-formed
// number that does not fit in 32 bits (std::nullopt is answered then).
std::optional<std::int32_t> ParseInt32(const QString& text, bool* outOfRange = nullptr);
// The same for a real number with a point as decimal separator; only finite
// values parse.
std::optional<double> ParseReal(const QString& text);

}  // namespace registers
